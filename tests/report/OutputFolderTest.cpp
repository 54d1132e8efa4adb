// The month's folder and its files on a real disk: links never followed nor deleted through,
// the user's umask and a shared folder's group honoured, a full disk named.
#include "platform/report/OutputFolder.h"
#include "platform/app/Exceptions.h"
#include "platform/report/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plat::report;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Another user's folder that the month's folder must never reach: it still holds its file.
struct Victim {
    QTemporaryDir dir;
    Victim() { writeFile(dir.filePath(QStringLiteral("livro.txt")), "livro fiscal"); }
    QString path() const { return dir.path(); }
    bool intact() const {
        QFile f(dir.filePath(QStringLiteral("livro.txt")));
        return f.open(QIODevice::ReadOnly) && f.readAll() == "livro fiscal";
    }
};

bool isLink(const QString& path) {
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool makeLink(const QString& to, const QString& at) {
    return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A file system of its own, small, mounted for the test; empty when mounting is not allowed.
class SmallDisk {
public:
    explicit SmallDisk(const char* options) {
        const QByteArray at = QFile::encodeName(m_dir.path());
        m_mounted = ::mount("tmpfs", at.constData(), "tmpfs", 0, options) == 0;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

// A link at the target's name or at a hidden folder's name is refused with its name, before
// or after the run has built its folder; the folder it points to keeps its files and the link
// stays where it was.
TEST(OutputFolder, ALinkInPlaceOfAFolderIsRefusedAndNeverFollowed) {
    struct Case {
        const char* what;
        const char* link; // where the link is put in the root; null: the run's hidden folder
        bool afterCreate; // put there while the run builds its folder
        bool replace;
    } cases[] = {
        {"target, with replace", "2026-08", false, true},
        {"target, without replace", "2026-08", false, false},
        {"target, made while the run builds", "2026-08", true, true},
        {"a hidden folder's name", ".2026-08.parcial-Ab12cd", false, true},
        {"the run's hidden folder, swapped while it builds", nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root, aside;
        Victim victim;
        QString link = c.link ? root.filePath(QString::fromLatin1(c.link)) : QString();
        if (!c.afterCreate) {
            ASSERT_TRUE(makeLink(victim.path(), link));
        }
        QString message;
        {
            OutputFolder month(root.filePath(QStringLiteral("2026-08")));
            try {
                month.createOrRaise();
                writeFile(QDir(month.path()).filePath(QStringLiteral("resumo.csv")), "novo");
                if (link.isEmpty()) {
                    link = month.path();
                    ASSERT_TRUE(QDir().rename(link, aside.filePath(QStringLiteral("pasta"))));
                }
                if (c.afterCreate) {
                    ASSERT_TRUE(makeLink(victim.path(), link));
                }
                month.commitOrRaise(c.replace);
            } catch (const plat::Exception& e) {
                message = e.message();
            }
        }
        EXPECT_TRUE(message.contains(QStringLiteral("\"%1\" é um link simbólico").arg(link)))
            << message.toStdString();
        EXPECT_TRUE(victim.intact());
        EXPECT_EQ(entries(victim.path()), QStringList{QStringLiteral("livro.txt")});
        EXPECT_TRUE(isLink(link));
        EXPECT_EQ(entries(root.path()), QStringList{QFileInfo(link).fileName()});
    }
}

// A link met inside a folder being removed goes as a link, whichever way the folder goes:
// the unfinished folder, one reverted, the earlier folder replaced, a killed run's folder.
TEST(OutputFolder, ALinkInsideGoesAsALink) {
    const std::vector<std::pair<const char*, std::function<void(const QString&, Victim&)>>> ways{
        {"unfinished",
         [](const QString& target, Victim& victim) {
             OutputFolder month(target);
             month.createOrRaise();
             ASSERT_TRUE(makeLink(victim.path(), month.path() + QStringLiteral("/grupo")));
         }},
        {"reverted",
         [](const QString& target, Victim& victim) {
             OutputFolder month(target);
             month.createOrRaise();
             ASSERT_TRUE(QDir().mkpath(month.path() + QStringLiteral("/grupo")));
             ASSERT_TRUE(makeLink(victim.path(), month.path() + QStringLiteral("/grupo/dados")));
             month.commitOrRaise(false);
             month.revert();
         }},
        {"earlier folder replaced",
         [](const QString& target, Victim& victim) {
             ASSERT_TRUE(QDir().mkpath(target));
             ASSERT_TRUE(makeLink(victim.path(), target + QStringLiteral("/antigo")));
             OutputFolder month(target);
             month.createOrRaise();
             month.commitOrRaise(true);
         }},
        {"killed run's folder",
         [](const QString& target, Victim& victim) {
             const QString hidden =
                 QFileInfo(target).path() + QStringLiteral("/.2026-08.parcial-Kx91zQ");
             ASSERT_TRUE(QDir().mkpath(hidden));
             ASSERT_TRUE(makeLink(victim.path(), hidden + QStringLiteral("/grupo")));
             OutputFolder month(target);
             month.createOrRaise();
         }},
    };
    for (const auto& [way, run] : ways) {
        SCOPED_TRACE(way);
        QTemporaryDir root;
        Victim victim;
        const QString target = root.filePath(QStringLiteral("2026-08"));
        run(target, victim);
        EXPECT_TRUE(victim.intact());
        EXPECT_EQ(entries(victim.path()), QStringList{QStringLiteral("livro.txt")});
        // only the committed month is left, holding nothing of the removed folder
        for (const QString& name : entries(root.path()))
            EXPECT_EQ(name, QStringLiteral("2026-08"));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/antigo")));
    }
}

// The committed folder has 0777 less the umask, so the group reads what the user allows; in a
// setgid shared folder it keeps the folder's group and passes it on.
TEST(OutputFolder, TheFolderTakesTheUmaskAndTheSharedGroup) {
    struct Case {
        mode_t umask;
        mode_t mode;
        bool setgidParent;
    } cases[] = {{022, 0755, false}, {027, 0750, false}, {002, 0775, false}, {027, 02750, true}};
    const mode_t before = ::umask(022);
    const auto restore = qScopeGuard([&] { ::umask(before); });
    const gid_t sharedGroup = 4242;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        QTemporaryDir root;
        const QString shared = root.filePath(QStringLiteral("fiscal"));
        ASSERT_TRUE(QDir().mkpath(shared));
        const QByteArray sharedName = QFile::encodeName(shared);
        if (c.setgidParent) {
            if (::chown(sharedName.constData(), uid_t(-1), sharedGroup) != 0)
                GTEST_SKIP() << "cannot give the folder another group here (needs root)";
            ASSERT_EQ(::chmod(sharedName.constData(), 02775), 0);
        }
        ::umask(c.umask);
        OutputFolder month(shared + QStringLiteral("/2026-08"));
        month.createOrRaise();
        month.commitOrRaise(false);
        ::umask(022);
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(month.target()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
        if (c.setgidParent) {
            EXPECT_EQ(st.st_gid, sharedGroup);
        }
    }
}

// A full disk says so and names the file system's mount point and what was being written,
// for a file written into the month's folder and for the folders themselves.
TEST(OutputFolder, AFullDiskNamesTheDiskAndTheFile) {
    struct Case {
        const char* what;
        const char* options;
        const char* named; // what the message names, under the disk (a pattern)
        std::function<void(const QString& disk)> write;
    } cases[] = {
        {"a file larger than the disk", "size=1m", R"(/\.2026-08\.parcial-\w{6}/resumo\.pdf)",
         [](const QString& disk) {
             OutputFolder month(disk + QStringLiteral("/2026-08"));
             month.createOrRaise();
             OutputFile out(month.path() + QStringLiteral("/resumo.pdf"));
             out.openOrRaise();
             const QByteArray block(64 * 1024, 'x');
             for (int i = 0; i < 32; ++i)
                 out.write(block);
             out.commitOrRaise();
         }},
        // a disk holds as many files and folders as it has inodes, less its root
        {"the month's hidden folder", "size=1m,nr_inodes=2", R"(/fiscal/\.2026-08\.parcial-\w{6})",
         [](const QString& disk) {
             OutputFolder month(disk + QStringLiteral("/fiscal/2026-08"));
             month.createOrRaise();
         }},
        {"the root folder", "size=1m,nr_inodes=1", "/fiscal",
         [](const QString& disk) {
             OutputFolder month(disk + QStringLiteral("/fiscal/2026-08"));
             month.createOrRaise();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(c.options);
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        const QString mount = QFileInfo(disk.path()).canonicalFilePath();
        QString message;
        try {
            c.write(disk.path());
        } catch (const plat::Exception& e) {
            message = e.message();
        }
        const QRegularExpression full(
            QStringLiteral("o disco de %1 está cheio \\(sem espaço ao gravar %2%3\\)")
                .arg(QRegularExpression::escape(mount), QRegularExpression::escape(disk.path()),
                     QString::fromLatin1(c.named)));
        EXPECT_TRUE(full.match(message).hasMatch()) << message.toStdString();
        // nothing half-written is left behind
        EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A folder a run left hidden is put in the target's place only when it is the one asked for:
// a link or a file of the hidden naming is passed over (never followed), an earlier folder at
// the target goes to the hidden name, and a hidden folder a live run holds is refused.
TEST(OutputFolder, AHiddenFolderIsAdoptedOnlyWhenItBelongs) {
    QTemporaryDir root;
    Victim victim;
    const QString target = root.filePath(QStringLiteral("2026-03"));
    const QString hidden = root.filePath(QStringLiteral(".2026-03.parcial-AAAAAA"));
    const QString other = root.filePath(QStringLiteral(".2026-03.parcial-BBBBBB"));
    ASSERT_TRUE(makeLink(victim.path(), root.filePath(QStringLiteral(".2026-03.parcial-LLLLLL"))));
    writeFile(root.filePath(QStringLiteral(".2026-03.parcial-FFFFFF")), "x");
    ASSERT_TRUE(QDir().mkpath(hidden));
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(hidden + QStringLiteral("/marca"), "1");
    writeFile(other + QStringLiteral("/marca"), "2");
    const auto marked = [](const QByteArray& mark) {
        return [mark](const QString& folder) {
            QFile f(folder + QStringLiteral("/marca"));
            return f.open(QIODevice::ReadOnly) && f.readAll() == mark;
        };
    };
    QStringList asked;
    EXPECT_FALSE(plat::report::OutputFolder::adoptHidden(target, [&](const QString& folder) {
        asked << QFileInfo(folder).fileName();
        return false;
    }));
    asked.sort();
    EXPECT_EQ(asked, (QStringList{QStringLiteral(".2026-03.parcial-AAAAAA"),
                                  QStringLiteral(".2026-03.parcial-BBBBBB")}));

    ASSERT_TRUE(plat::report::OutputFolder::adoptHidden(target, marked("1")));
    EXPECT_TRUE(marked("1")(target));
    EXPECT_FALSE(QFileInfo::exists(hidden));
    // With a folder in place, the one adopted changes places with it.
    ASSERT_TRUE(plat::report::OutputFolder::adoptHidden(target, marked("2")));
    EXPECT_TRUE(marked("2")(target));
    EXPECT_TRUE(marked("1")(other));
    EXPECT_TRUE(victim.intact());
    EXPECT_TRUE(isLink(root.filePath(QStringLiteral(".2026-03.parcial-LLLLLL"))));

    // Held by a live run: refused, nothing moved.
    const int fd = ::open(QFile::encodeName(other).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_THROW(plat::report::OutputFolder::adoptHidden(target, marked("1")),
                 plat::report::OutputFolder::Busy);
    ::close(fd);
    EXPECT_TRUE(marked("2")(target));

    // A link at the target's name is refused, and so is a file.
    const QString linked = root.filePath(QStringLiteral("2026-04"));
    ASSERT_TRUE(makeLink(victim.path(), linked));
    EXPECT_THROW(plat::report::OutputFolder::refuseNonFolder(linked), plat::Exception);
    EXPECT_THROW(plat::report::OutputFolder::refuseNonFolder(
                     root.filePath(QStringLiteral(".2026-03.parcial-FFFFFF"))),
                 plat::Exception);
    EXPECT_NO_THROW(plat::report::OutputFolder::refuseNonFolder(target));
    EXPECT_NO_THROW(plat::report::OutputFolder::refuseNonFolder(root.filePath("nada/2026-05")));
}
