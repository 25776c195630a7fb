// The hive's files when they are not what their names usually stand for: a
// FIFO, a device, a folder or a socket in the place of a hive, of its spare
// or of its lock; a hive kept elsewhere behind a symbolic link; a folder
// snapshot whose files are hard links. The registry answers at once, keeps
// the user's other files byte for byte and never reads more than its bound.
#include "OddFiles.h"
#include "PeakMemory.h"
#include "TestEnv.h"

#include "platform/Registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace reg;

namespace {

// Encodes the text as UTF-8 and appends one NUL byte, the form REG_SZ data takes throughout these
// cases: Sz("1") is the two bytes 0x31 0x00.
QByteArray Sz(const QString& text)
{
    return text.toUtf8() + '\0';
}

// Reads the whole file. A file that cannot be opened gives an empty array, so a missing file and
// an empty one compare the same here.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the permission bits of the file that a path leads to. ::stat follows symbolic links, so
// for a link this is the target's mode. Any failure gives -1.
int ModeOf(const QString& path)
{
    struct stat st = {};
    // Masking with 07777 drops the file-type bits: a regular file of mode 0100640 gives 0640,
    // which the tests compare against.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Makes a symbolic link at path whose target lies in a "nowhere" folder next to it. The cases
// never create that folder, so following the link fails with "No such file or directory", the text
// the report must carry.
void MakeDanglingLink(const QString& path)
{
    ASSERT_TRUE(QFile::link(QFileInfo(path).path() + QStringLiteral("/nowhere/HKCU.reg"), path));
}

// Makes a link whose target is the link itself, so resolving it fails with "Too many levels of
// symbolic links" and never reaches any file.
void MakeLinkLoop(const QString& path)
{
    ASSERT_TRUE(QFile::link(path, path));
}

// 2 GiB that read as zeros and cost no disk.
void MakeHugeSparseHive(const QString& path)
{
    // qint64(2) << 30 is 2147483648, the size the report is expected to name. The shift is done in
    // 64 bits because 2 << 30 overflows a 32-bit int. Only the header line is written, and the
    // rest reads as zeros.
    MakeSparseFile(path, qint64(2) << 30, "Corvane registry hive 1\n");
}

// The machine-wide hive's path under a given folder. With TARVO_REGISTRY_DIR pointing at that
// folder, the HKLM cases put their odd file where the registry looks.
QString MachineHive(const QString& root)
{
    return root + QStringLiteral("/HKLM.reg");
}

class RegistryOddFilesTest : public TarvoTest
{
protected:
    // The reporters installed by the cases capture local lists by reference. Clearing the reporter
    // here keeps a report made after a case ends from writing into a finished stack frame.
    void TearDown() override
    {
        SetCorruptHiveReporter(nullptr);
        TarvoTest::TearDown();
    }

    QString hkcuFile() const { return registryRoot() + QStringLiteral("/HKCU.reg"); }

    // Creates or opens the key path, then writes one REG_SZ value, and returns the first code that
    // is not ERROR_SUCCESS. RegCloseKey is called even when creation failed and key is still 0.
    static long Set(HKEY root, const QString& path, const QString& name, const QByteArray& data)
    {
        HKEY key = 0;
        long rc = RegCreateKeyEx(root, path, &key);
        if (rc == ERROR_SUCCESS)
            rc = RegSetValueEx(key, name, REG_SZ, data);
        RegCloseKey(key);
        return rc;
    }
    // Returns the value's bytes, or "<error n>" with the failing code. A single EXPECT_EQ can then
    // check data and failure alike, and a failing check prints the code.
    static QByteArray Get(HKEY root, const QString& path, const QString& name)
    {
        HKEY key = 0;
        long rc = RegOpenKeyEx(root, path, &key);
        QByteArray data;
        if (rc == ERROR_SUCCESS)
            rc = RegQueryValueEx(key, name, nullptr, &data);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? data : "<error " + QByteArray::number(qlonglong(rc)) + ">";
    }

    // A fresh registry folder of its own for one case, every cached hive
    // left behind with the old one.
    QString freshRoot(const QString& name)
    {
        // Removing the folder first keeps files set aside by an earlier run from being counted by
        // the ".corrupt-*" match below.
        const QString root = tempPath(QStringLiteral("registry-") + name);
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        // The registry takes its folder from this variable, so every call after this one reads and
        // writes under root.
        qputenv("TARVO_REGISTRY_DIR", QFile::encodeName(root));
        return root;
    }
};

// The kinds of non-regular file that the hive, spare and lock tests place. "told" is the part of
// the report that must name the kind.
const struct OddKind
{
    const char* name;
    std::function<void(const QString&)> make;
    const char* told; // in the report
} kOddKinds[] = {
    {.name = "fifo", .make = MakeFifo, .told = "it is not a regular file (it is a FIFO)"},
    {.name = "devzero", .make = MakeDevZeroLink, .told = "it is not a regular file (it is a character device)"},
    {.name = "directory", .make = MakeDirectory, .told = "it is not a regular file (it is a directory)"},
    {.name = "socket", .make = MakeSocket, .told = "it is not a regular file (it is a socket)"},
};

// Every odd file in place of a hive must give a missing value within a second and without reading
// it into memory. It must be reported once and renamed aside untouched, and an empty hive must
// take its place.
TEST_F(RegistryOddFilesTest, AHiveThatCannotBeReadIsSetAsideAndAnEmptyHiveAnswersAtOnce)
{
    struct Case
    {
        std::string name;
        HKEY hive;
        std::function<void(const QString&)> make;
        QString told;
    };
    std::vector<Case> cases;
    // Each of the four kinds goes in for both hives, plus three cases of their own: a dangling
    // link, a link loop and an oversized sparse file. That makes 2 × 7 = 14 cases, each in a fresh
    // folder.
    for (const HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const std::string prefix = hive == HKEY_CURRENT_USER ? "HKCU " : "HKLM ";
        for (const OddKind& kind : kOddKinds)
            cases.push_back({prefix + kind.name, hive, kind.make, QString::fromLatin1(kind.told)});
        cases.push_back({prefix + "dangling link", hive, MakeDanglingLink,
                         QStringLiteral("which cannot be followed (No such file or directory)")});
        cases.push_back({prefix + "link loop", hive, MakeLinkLoop,
                         QStringLiteral("which cannot be followed (Too many levels of symbolic links)")});
        cases.push_back({prefix + "2 GiB sparse", hive, MakeHugeSparseHive,
                         QStringLiteral("it is larger (2147483648 bytes) than the")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spaces become dashes, so "HKCU link loop" gets the folder "registry-HKCU-link-loop".
        const QString root = freshRoot(QString::fromStdString(c.name).replace(' ', '-'));
        const QString path = c.hive == HKEY_CURRENT_USER ? root + "/HKCU.reg" : MachineHive(root);
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        // The kind is noted before the registry touches the path, so the entry set aside can be
        // shown to be the same object renamed, not something read and written anew.
        const QString before = KindOf(path);
        QStringList reports;
        SetCorruptHiveReporter([&reports](const QString& message) { reports << message; });

        QElapsedTimer clock;
        clock.start();
        QByteArray read;
        // SelfPeakRiseKiB measures the rise of the process's peak memory during the read. The 100
        // × 1024 KiB bound means the 2 GiB file was never read whole, and the 1000 ms bound means
        // a FIFO with no writer did not block the open.
        const qint64 rise = SelfPeakRiseKiB(
            [&] { read = Get(c.hive, QStringLiteral("Software\\Corvane\\Tarvo"), QStringLiteral("Device")); });
        EXPECT_LT(clock.elapsed(), 1000);
        // The unreadable hive is treated as empty, so the read ends as a value that is not there
        // rather than as a file error.
        EXPECT_EQ(read, "<error " + QByteArray::number(ERROR_FILE_NOT_FOUND) + ">");
        EXPECT_LT(rise, 100 * 1024) << "KiB";

        ASSERT_EQ(reports.size(), 1);
        // The quote before " cannot be read (" checks that the full path is quoted and ends where
        // the explanation starts.
        EXPECT_TRUE(reports.at(0).contains(path + "\" cannot be read (")) << reports.at(0).toStdString();
        EXPECT_TRUE(reports.at(0).contains(c.told)) << reports.at(0).toStdString();
        // Set aside under its own kind, nothing of it read or changed.
        const QStringList aside = QDir(root).entryList({QFileInfo(path).fileName() + ".corrupt-*"},
                                                       QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(KindOf(root + '/' + aside.at(0)), before);
        EXPECT_TRUE(reports.at(0).contains(aside.at(0)));

        // The empty hive in its place keeps what is written.
        EXPECT_EQ(Set(c.hive, QStringLiteral("Software\\Corvane\\Tarvo"), QStringLiteral("Device"), Sz("AM27C512")),
                  ERROR_SUCCESS);
        // KindOf describes a regular file as "file of N bytes", so matching it against the file's
        // own size shows the path now holds a regular file.
        EXPECT_EQ(KindOf(path), QStringLiteral("file of %1 bytes").arg(QFileInfo(path).size()));
        EXPECT_TRUE(FileBytes(path).contains("AM27C512"));
        // Still one report, so creating the replacement hive raised no further report.
        EXPECT_EQ(reports.size(), 1);
    }
}

TEST_F(RegistryOddFilesTest, AHiveInAFolderThatCannotBeWrittenReadsAsEmptyAndIsToldOnce)
{
    // The machine-wide hive outside a registry folder of the user's is
    // never moved: a FIFO there reads as an empty hive and is left alone.
    const QString root = freshRoot(QStringLiteral("readonly"));
    // Mode 0500 leaves the folder readable but not writable, so the FIFO cannot be renamed out of
    // the way.
    MakeFifo(MachineHive(root));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0500), 0);
    QStringList reports;
    SetCorruptHiveReporter([&reports](const QString& message) { reports << message; });
    // The three reads check that the unreadable hive answers each time yet is reported only once.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Corvane\\Tarvo"), QStringLiteral("Log")),
                  "<error " + QByteArray::number(ERROR_FILE_NOT_FOUND) + ">");
    ::chmod(QFile::encodeName(root).constData(), 0700);
    // A process running as root ignores the folder's mode and could rename the FIFO, so the checks
    // that follow would not hold.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes a folder of mode 0500";
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.at(0).contains("it is a FIFO")) << reports.at(0).toStdString();
    // The FIFO is still at its place: the hive was only read as empty.
    EXPECT_EQ(KindOf(MachineHive(root)), "fifo");
}

// A spare or lock file that is no regular file must not stop a write. It is reported once as "not
// used", renamed aside as it was, and a link to a user's file is moved without its target being
// touched.
TEST_F(RegistryOddFilesTest, ASpareOrLockThatIsNoRegularFileIsSetAsideAndTheWriteGoesOn)
{
    // A user's file outside the registry folder, used as the target of the last kind of spare or
    // lock.
    const QString users = tempPath(QStringLiteral("users-notes.txt"));
    {
        QFile notes(users);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("the user's own notes\n");
    }
    for (const char* file : {"HKCU.reg.spare", "HKCU.reg.lock"}) {
        std::vector<std::pair<std::string, std::function<void(const QString&)>>> kinds;
        for (const OddKind& kind : kOddKinds)
            kinds.emplace_back(kind.name, kind.make);
        kinds.emplace_back("link to a user's file",
                           [&users](const QString& path) { ASSERT_TRUE(QFile::link(users, path)); });
        for (const auto& [name, make] : kinds) {
            SCOPED_TRACE(std::string(file) + " as " + name);
            // left(6) shortens the kind in the folder name, so "link to a user's file" becomes
            // "link t" and "directory" becomes "direct".
            const QString root = freshRoot(QString::fromLatin1(file) + '-' + QString::fromStdString(name).left(6));
            // The first write creates the hive, and any spare, before the odd file is put in
            // place.
            ASSERT_EQ(Set(HKEY_CURRENT_USER, QStringLiteral("Software\\Corvane\\Tarvo"), QStringLiteral("A"), Sz("1")),
                      ERROR_SUCCESS);
            const QString path = root + '/' + QString::fromLatin1(file);
            // A first write may already have left a regular file at this name, so it is removed
            // before the odd one is made there.
            QFile::remove(path);
            ASSERT_NO_FATAL_FAILURE(make(path));
            const QString before = KindOf(path);
            QStringList reports;
            SetCorruptHiveReporter([&reports](const QString& message) { reports << message; });

            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(Set(HKEY_CURRENT_USER, QStringLiteral("Software\\Corvane\\Tarvo"), QStringLiteral("B"), Sz("2")),
                      ERROR_SUCCESS);
            EXPECT_LT(clock.elapsed(), 1000);
            // The write reached the hive despite the odd spare or lock.
            EXPECT_TRUE(FileBytes(root + "/HKCU.reg").contains("\"B\"=sz:\"2\""));
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports.at(0).contains(path + "\" is not used (")) << reports.at(0).toStdString();
            const QStringList aside = QDir(root).entryList({QString::fromLatin1(file) + ".corrupt-*"},
                                                           QDir::AllEntries | QDir::System | QDir::Hidden);
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(KindOf(root + '/' + aside.at(0)), before);
            // The user's file behind the link keeps every byte, so setting the link aside renamed
            // the link and did not write through it.
            EXPECT_EQ(FileBytes(users), "the user's own notes\n");
        }
    }
}

TEST_F(RegistryOddFilesTest, AHiveBehindALinkIsWrittenThroughItAndTheLinkStays)
{
    const QString dotfiles = tempPath(QStringLiteral("dotfiles"));
    QDir().mkpath(dotfiles);
    const QString kept = dotfiles + QStringLiteral("/tarvo-settings.reg");
    // The hive is a link to a file in another folder, as with settings kept elsewhere. Its mode is
    // set to 0640 so the writes can be checked to leave the rights alone.
    ASSERT_NO_FATAL_FAILURE(MakeLinkToFile(hkcuFile(), kept, "Corvane registry hive 1\n[Software]\n\"v\"=sz:\"0\"\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);

    EXPECT_EQ(Get(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("v")), Sz("0"));
    // Three writes, each of which has to end with the link still in place and the new text in its
    // target.
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(Set(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("v"), Sz(QString::number(i))),
                  ERROR_SUCCESS);
    EXPECT_EQ(KindOf(hkcuFile()), "link -> " + kept);
    EXPECT_TRUE(FileBytes(kept).contains("\"v\"=sz:\"3\"")) << FileBytes(kept).toStdString();
    // The file keeps its own rights.
    EXPECT_EQ(ModeOf(kept), 0640);
    // Nothing but the file itself in the user's folder.
    EXPECT_EQ(QDir(dotfiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"tarvo-settings.reg"});
    // No spare was left next to the link either, so writes through a link leave no second file in
    // the registry folder.
    EXPECT_FALSE(QFileInfo::exists(hkcuFile() + ".spare"));
}

TEST_F(RegistryOddFilesTest, ASnapshotOfTheFolderMadeWithHardLinksIsNeverWritten)
{
    // Two writes, so that a spare file exists and is part of the snapshot, as the assertion after
    // them requires.
    ASSERT_EQ(Set(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("v"), Sz("before")), ERROR_SUCCESS);
    ASSERT_EQ(Set(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("w"), Sz("before")), ERROR_SUCCESS);
    ASSERT_TRUE(QFileInfo::exists(hkcuFile() + ".spare"));
    // cp -al: every file of the folder a second name in the snapshot.
    const QString snapshot = tempPath(QStringLiteral("snapshot"));
    QDir().mkpath(snapshot);
    QMap<QString, QByteArray> saved;
    for (const QString& name : QDir(registryRoot()).entryList(QDir::Files)) {
        // ::link gives the same inode a second name, as cp -al does. Writing into any of the
        // registry's files in place would therefore also change the snapshot.
        ASSERT_EQ(::link(QFile::encodeName(registryRoot() + '/' + name).constData(),
                         QFile::encodeName(snapshot + '/' + name).constData()),
                  0);
        saved.insert(name, FileBytes(snapshot + '/' + name));
    }
    ASSERT_TRUE(saved.contains("HKCU.reg.spare"));
    // The snapshot's copy of the machine-wide rights of another file.
    ASSERT_EQ(::chmod(QFile::encodeName(snapshot + "/HKCU.reg.spare").constData(), 0644), 0);

    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Set(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("v"), Sz(QString::number(i))),
                  ERROR_SUCCESS);
    // Every snapshot file still holds its saved bytes. The four writes must have replaced the hive
    // and spare with new files rather than writing into the shared inodes.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(FileBytes(snapshot + '/' + it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(FileBytes(hkcuFile()).contains("\"v\"=sz:\"3\""));
    // The hive written anew has mode 0600 of its own and did not take the 0644 of the shared
    // spare.
    EXPECT_EQ(ModeOf(hkcuFile()), 0600);
}

// A hive at the bound (16 MiB: one key of over 200,000 values) reads within
// a second.
TEST_F(RegistryOddFilesTest, AHiveAtItsBoundIsReadWithinASecond)
{
    QByteArray hive = "Corvane registry hive 1\n[Software\\Big]\n";
    const qint64 bound = 16 * 1024 * 1024;
    // Each line is about 60 bytes (quote, "value", the number, "=sz:", 40 'x', newline), so the
    // loop writes some 280,000 values. It stops 64 bytes short so the file stays under the bound.
    for (int i = 0; hive.size() < bound - 64; ++i)
        hive += "\"value" + QByteArray::number(i) + "\"=sz:\"" + QByteArray(40, 'x') + "\"\n";
    {
        QFile file(hkcuFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(hive);
    }
    QElapsedTimer clock;
    clock.start();
    // Reading the first value means parsing the whole file, so the time covers the full 16 MiB.
    EXPECT_EQ(Get(HKEY_CURRENT_USER, QStringLiteral("Software\\Big"), QStringLiteral("value0")), Sz(QString(40, 'x')));
    const qint64 ms = clock.elapsed();
    std::printf("a hive of %lld bytes read in %lld ms\n", qlonglong(hive.size()), qlonglong(ms));
    // The one-second bound is multiplied by kTimeBoundScale, so the same test can run under builds
    // that are slower.
    EXPECT_LT(ms, 1000 * kTimeBoundScale);
}

} // namespace
