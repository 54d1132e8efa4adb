// The compact row store keeps every value type it is given, and shares repeated values.
#include "platform/report/RowStore.h"

#include "platform/app/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plat::report;

TEST(RowStore, KeepsValuesOfEveryType) {
    RowStore store;
    store.reset({"texto", "inteiro", "real", "data_hora", "data", "nulo", "bytes", "logico"});
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    const std::vector<QVariant> row = {QStringLiteral("MARÇO    "),
                                       qlonglong(-42),
                                       2.5,
                                       dt,
                                       QDate(1999, 12, 31),
                                       QVariant(),
                                       QByteArray("\x00\x01", 2),
                                       true};
    store.append(row);
    store.append({QStringLiteral("1"), 1, QVariant(), QVariant(), QVariant(), QVariant(),
                  QVariant(), false});
    ASSERT_EQ(store.rowCount(), 2);
    EXPECT_EQ(store.columnIndex("DATA_HORA"), 3);
    EXPECT_EQ(store.columnIndex("Texto"), 0);
    EXPECT_EQ(store.columnIndex("outro"), -1);
    for (int c = 0; c < store.columnCount(); ++c) {
        if (c == 3)
            continue;
        EXPECT_EQ(store.value(0, c), row[size_t(c)]) << c;
    }
    // a date and time comes back as it reads on the wall, whatever zone it was made in
    const QDateTime lida = store.value(0, 3).toDateTime();
    EXPECT_EQ(lida.date(), dt.date());
    EXPECT_EQ(lida.time(), dt.time());
    EXPECT_TRUE(store.isNull(0, 5));
    EXPECT_TRUE(store.isNull(1, 2));

    EXPECT_TRUE(store.sameValue(0, 1, 5));  // null and null
    EXPECT_FALSE(store.sameValue(0, 1, 2)); // 2.5 and null
    EXPECT_FALSE(store.sameValue(0, 1, 0));

    Decimal d;
    EXPECT_TRUE(store.decimal(0, 1, d));
    EXPECT_EQ(d.toString(), QStringLiteral("-42"));
    EXPECT_TRUE(store.decimal(0, 2, d));
    EXPECT_EQ(d.toString(), QStringLiteral("2.5"));
    EXPECT_TRUE(store.decimal(1, 2, d)); // null sums as zero
    EXPECT_TRUE(d.isZero());
    EXPECT_FALSE(store.decimal(0, 0, d));
    EXPECT_TRUE(store.decimal(1, 0, d));
    EXPECT_EQ(d.toString(), QStringLiteral("1"));
}

TEST(RowStore, RepeatedValuesShareTheirBytes) {
    RowStore store;
    store.reset({"tipo", "descricao", "valor"});
    const QString tipo[] = {QStringLiteral("ICMS - INSUMOS Escriturado"),
                            QStringLiteral("FATURAMENTO - Saídas Beneficiadas")};
    const int rows = 50000;
    for (int r = 0; r < rows; ++r)
        store.append({tipo[(r / 7) % 2],
                      QStringLiteral("Produto de descrição longa número %1").arg(r / 3),
                      QStringLiteral("%1.%2").arg(r).arg(r % 100, 2, 10, QLatin1Char('0'))});
    // Three offsets per row, a description per three rows, an amount per row.
    EXPECT_LT(store.memoryBytes(), size_t(rows) * 60); // a QVariant per cell would be ~170
    EXPECT_EQ(store.value(rows - 1, 0).toString(), tipo[((rows - 1) / 7) % 2]);
    EXPECT_EQ(store.value(rows - 1, 2).toString(), QStringLiteral("49999.99"));
    EXPECT_TRUE(store.sameValue(0, 7 * 2, 0));
    EXPECT_FALSE(store.sameValue(0, 7, 0));
}

namespace {

const QStringList spillColumns = {"codigo", "nome", "quantidade", "sequencia", "valor", "emissao",
                                  "data",   "hora", "ativo",      "bytes",     "longo", "vazio"};

// The value of a cell of the spill tests' rows: every type, nulls, runs of equal neighbours,
// a few values repeated all over (the dictionary), and text across chunk boundaries.
QVariant spillValue(int row, int column) {
    const int r = row;
    switch (column) {
    case 0:
        return r % 11 == 0 ? QVariant() : QVariant(QStringLiteral("CFOP%1").arg((r / 5) % 9));
    case 1:
        return QStringLiteral("Produção %1 ç").arg(r % 17);
    case 2:
        return qlonglong(r % 3 == 0 ? r / 3 : -r);
    case 3:
        return QVariant::fromValue(quint64(r) * 4000000000ull);
    case 4:
        return r % 4 == 0 ? QVariant(double(r) / 8) : QVariant(QStringLiteral("%1.05").arg(r / 2));
    case 5:
        return QDateTime(QDate(2026, 1 + r % 12, 1 + r % 28), QTime(r % 24, 0, 1), Qt::UTC);
    case 6:
        return r % 7 == 0 ? QVariant() : QVariant(QDate(2026, 3, 1 + (r / 6) % 28));
    case 7:
        return QTime(r % 24, r % 60);
    case 8:
        return r % 5 == 0;
    case 9:
        return QByteArray(r % 4, char(r));
    case 10:
        return QString(150 + r % 40, QChar(u'a' + r % 26)); // past a chunk, past 128 chars
    default:
        return QString();
    }
}

struct SpillCase {
    const char* name;
    RowStore::Spill spill;
};

// Tiny chunks and blocks cross every boundary many times with a few hundred rows; a single
// cached chunk or block makes every other read go to the file.
std::vector<SpillCase> spillCases(const QString& folder) {
    auto spill = [&](size_t after, size_t chunk, int rows, int chunks, int blocks) {
        RowStore::Spill s;
        s.afterBytes = after;
        s.chunkBytes = chunk;
        s.blockRows = rows;
        s.cachedChunks = chunks;
        s.cachedBlocks = blocks;
        s.folder = folder;
        return s;
    };
    return {{"every row, 7-byte chunks", spill(0, 7, 1, 1, 1)},
            {"every row, 64-byte chunks, 3-row blocks", spill(0, 64, 3, 2, 1)},
            {"past 2 KB, 256-byte chunks, 16-row blocks", spill(2048, 256, 16, 4, 2)},
            {"past 8 KB, 4 KB chunks, 64-row blocks", spill(8192, 4096, 64, 64, 8)}};
}

// Every reading of every cell of `store` against the in-memory reference, in a shuffled order,
// and sameValue between neighbours and between rows far apart.
void expectSameAs(const RowStore& store, const RowStore& reference, const char* name) {
    ASSERT_EQ(store.rowCount(), reference.rowCount()) << name;
    std::vector<int> rows(size_t(reference.rowCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int((i * 7919) % rows.size());
    for (int r : rows)
        for (int c = 0; c < reference.columnCount(); ++c) {
            ASSERT_EQ(store.isLoaded(r, c), reference.isLoaded(r, c))
                << name << " " << r << ":" << c;
            EXPECT_EQ(store.isNull(r, c), reference.isNull(r, c)) << name << " " << r << ":" << c;
            EXPECT_EQ(store.value(r, c), reference.value(r, c)) << name << " " << r << ":" << c;
            Decimal a, b;
            EXPECT_EQ(store.decimal(r, c, a), reference.decimal(r, c, b)) << name << " " << r;
            EXPECT_EQ(a.toString(), b.toString()) << name << " " << r << ":" << c;
            for (int other : {r - 1, r + 1, rows[size_t(r)], 0})
                if (other >= 0 && other < reference.rowCount()) {
                    EXPECT_EQ(store.sameValue(r, other, c), reference.sameValue(r, other, c))
                        << name << " " << r << "/" << other << ":" << c;
                }
        }
}

std::vector<QVariant> spillRow(int r) {
    std::vector<QVariant> values;
    for (int c = 0; c < spillColumns.size(); ++c)
        values.push_back(spillValue(r, c));
    return values;
}

} // namespace

// Rows appended past the limit go to the temporary file and read back as they went in.
TEST(RowStore, SpilledRowsReadAsStored) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int rows = 600;
    RowStore reference;
    reference.reset(spillColumns);
    for (int r = 0; r < rows; ++r)
        reference.append(spillRow(r));
    ASSERT_FALSE(reference.spilled());
    for (const SpillCase& c : spillCases(dir.path())) {
        RowStore store(c.spill);
        store.reset(spillColumns);
        for (int r = 0; r < rows; ++r) {
            store.append(spillRow(r));
            // the row just appended reads back at once, the first ones too
            ASSERT_EQ(store.value(r, 10), reference.value(r, 10)) << c.name << " " << r;
            ASSERT_EQ(store.value(0, 1), reference.value(0, 1)) << c.name << " " << r;
        }
        EXPECT_TRUE(store.spilled()) << c.name;
        expectSameAs(store, reference, c.name);
        // nothing shows in the folder
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
            << c.name;
    }
}

// A store of a known number of rows is filled column by column and cell by cell, some cells
// never: cells already in the file are set, and unloaded ones stay unloaded.
TEST(RowStore, SpilledRowsSetInAnyOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int rows = 300;
    for (const SpillCase& c : spillCases(dir.path())) {
        RowStore reference, store(c.spill);
        for (RowStore* s : {&reference, &store}) {
            s->reset(spillColumns, rows);
            for (int col : {2, 0, 5})
                for (int r = 0; r < rows; ++r)
                    s->set(r, col, spillValue(r, col));
            for (int i = 0; i < rows; ++i) {
                const int r = (i * 37) % rows;
                if (r % 3 == 0)
                    continue; // stays unloaded
                for (int col = 0; col < spillColumns.size(); ++col)
                    if (!s->isLoaded(r, col))
                        s->set(r, col, spillValue(r, col));
            }
            // set again over a value already there
            s->set(rows - 1, 2, QStringLiteral("outro"));
            s->set(1, 0, QVariant());
        }
        ASSERT_FALSE(reference.spilled());
        EXPECT_TRUE(store.spilled()) << c.name;
        expectSameAs(store, reference, c.name);
    }
}

// The file is unnamed and 0600: nothing is left in the folder, even by a killed process, and
// no other user reads the rows.
TEST(RowStore, SpillFileIsPrivateAndUnnamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RowStore store(spillCases(dir.path())[0].spill);
    store.reset(spillColumns);
    for (int r = 0; r < 50; ++r)
        store.append(spillRow(r));
    ASSERT_TRUE(store.spilled());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    int found = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = 0;
        if (!QFile::decodeName(target).startsWith(dir.path() + '/'))
            continue;
        struct stat st = {};
        ASSERT_EQ(::stat(link.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << target;
        EXPECT_EQ(st.st_nlink, 0u) << target;
        ++found;
    }
    EXPECT_EQ(found, 1);
}

// A real full disk (a small file system of its own): the spill raises the clear error naming
// the folder instead of killing the process, and the rows kept so far still read.
TEST(RowStore, FullDiskRaisesNamingTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const auto unmount = qScopeGuard([&] { ::umount2(folder.constData(), MNT_DETACH); });
    RowStore::Spill spill;
    spill.afterBytes = 4096;
    spill.folder = dir.path();
    RowStore store(spill), reference;
    store.reset(spillColumns);
    reference.reset(spillColumns);
    QString message;
    int rows = 0;
    try {
        for (; rows < 100000; ++rows) {
            reference.append(spillRow(rows));
            store.append(spillRow(rows));
        }
    } catch (const plat::Exception& e) {
        message = e.message();
        ++rows;
    }
    ASSERT_FALSE(message.isEmpty()) << "64 KB took every row";
    EXPECT_TRUE(message.contains(QStringLiteral("Não foi possível gravar")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(dir.path())) << message.toStdString();
    EXPECT_TRUE(message.contains(
        QStringLiteral("o disco de %1 está cheio").arg(QFileInfo(dir.path()).canonicalFilePath())))
        << message.toStdString();
    EXPECT_TRUE(store.spilled());
    expectSameAs(store, reference, "full disk");
}
