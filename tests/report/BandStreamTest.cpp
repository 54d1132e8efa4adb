// The band stream: which band instance comes at each place, for rows with group keys, and
// resuming from any place, as the page descriptors do.
#include "platform/report/BandStream.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace plat::report;

namespace {

// "H1/4": header of group level 1 printing row 4; "F0/4" a footer, "D/4" a detail,
// "S/4" the summary.
QString name(const StreamBand& band) {
    switch (band.kind) {
    case Band::Kind::GroupHeader:
        return QStringLiteral("H%1/%2").arg(band.level).arg(band.row);
    case Band::Kind::GroupFooter:
        return QStringLiteral("F%1/%2").arg(band.level).arg(band.row);
    case Band::Kind::Detail:
        return QStringLiteral("D/%1").arg(band.row);
    case Band::Kind::Summary:
        return QStringLiteral("S/%1").arg(band.row);
    default:
        return QStringLiteral("?");
    }
}

// Rows whose group keys are one character per level, handed to the stream only as it asks
// for them, as a source whose rows are still arriving.
struct ArrivingRows {
    std::vector<std::string> keys;
    int read = 0;
    int highestAsked = -1;

    BandStream stream(int groupCount) {
        return BandStream(
            groupCount,
            [this](int row) {
                highestAsked = std::max(highestAsked, row);
                while (read <= row && read < int(keys.size()))
                    ++read;
                return row >= 0 && row < read;
            },
            [this](int row, int level) {
                EXPECT_GT(row, 0);
                EXPECT_LT(row, read) << "asked about a row not read yet";
                return keys[size_t(row)][size_t(level)] == keys[size_t(row - 1)][size_t(level)];
            });
    }
};

} // namespace

TEST(BandStream, BandsForRowsAndGroups) {
    struct Case {
        const char* what;
        int groups;
        std::vector<std::string> keys;
        const char* bands;
    } cases[] = {
        {"no rows", 0, {}, "S/-1"},
        {"no rows, groups print nothing", 2, {}, "S/-1"},
        {"one row", 0, {""}, "D/0 S/0"},
        {"one row opens and closes every group", 2, {"ax"}, "H0/0 H1/0 D/0 F1/0 F0/0 S/0"},
        {"rows without groups", 0, {"", "", ""}, "D/0 D/1 D/2 S/2"},
        {"no break", 2, {"ax", "ax", "ax"}, "H0/0 H1/0 D/0 D/1 D/2 F1/2 F0/2 S/2"},
        {"inner break", 2, {"ax", "ay"}, "H0/0 H1/0 D/0 F1/0 H1/1 D/1 F1/1 F0/1 S/1"},
        {"outer break closes the inner group with the same key",
         2,
         {"ax", "bx"},
         "H0/0 H1/0 D/0 F1/0 F0/0 H0/1 H1/1 D/1 F1/1 F0/1 S/1"},
        {"a break at each level, the last row closes all",
         3,
         {"abc", "abd", "aed", "fed"},
         "H0/0 H1/0 H2/0 D/0 F2/0 H2/1 D/1 F2/1 F1/1 H1/2 H2/2 D/2 "
         "F2/2 F1/2 F0/2 H0/3 H1/3 H2/3 D/3 F2/3 F1/3 F0/3 S/3"},
        {"a key that comes back opens a new group",
         1,
         {"a", "b", "a"},
         "H0/0 D/0 F0/0 H0/1 D/1 F0/1 H0/2 D/2 F0/2 S/2"},
        {"one-row groups between longer ones",
         1,
         {"a", "a", "b", "c", "c"},
         "H0/0 D/0 D/1 F0/1 H0/2 D/2 F0/2 H0/3 D/3 D/4 F0/4 S/4"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.what);
        ArrivingRows rows{example.keys};
        BandStream stream = rows.stream(example.groups);
        QStringList yielded;
        std::vector<StreamPosition> positions;
        for (StreamPosition at = stream.first(); !stream.atEnd(at); at = stream.next(at)) {
            const StreamBand band = stream.at(at);
            yielded << name(band);
            positions.push_back(at);
            // Rows are read as the stream reaches them, so a first page never waits for
            // the last row: a band needs at most the row after the one it prints.
            EXPECT_LE(rows.highestAsked, band.row + 1) << name(band).toStdString();
            ASSERT_LE(yielded.size(), 100) << "the stream does not end";
        }
        EXPECT_EQ(yielded.join(' ').toStdString(), example.bands);
        EXPECT_EQ(rows.read, int(example.keys.size()));

        // A page that starts at any of these places goes on with the same bands.
        for (size_t i = 0; i < positions.size(); ++i) {
            QStringList rest;
            for (StreamPosition at = positions[i]; !stream.atEnd(at); at = stream.next(at))
                rest << name(stream.at(at));
            EXPECT_EQ(rest, yielded.mid(qsizetype(i))) << "from band " << i;
        }
    }
}
