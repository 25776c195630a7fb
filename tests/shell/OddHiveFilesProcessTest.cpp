// The station started over the bus, as a client starts it, with one of its
// settings files replaced by something that is no regular file; and started
// by a user whose settings file is a link into a dotfiles folder, or whose
// registry folder was copied with hard links. The station answers the
// client as it would with a sound file, its memory stays where it was, and
// the user's other files stay byte for byte.
#include "OddFiles.h"
#include "PeakMemory.h"
#include "PrivateBusTest.h"

#include <QElapsedTimer>
#include <functional>
#include <signal.h>
#include <unistd.h>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OddHiveFilesProcessTest : public PrivateBusTest
{
protected:
    struct Answer
    {
        qint64 ms = 0;
        qint64 peakKiB = 0;
        QString out;
    };

    // Starts the station by a client's first call and ends it again: how
    // long the call took, and the station's peak memory after it.
    Answer firstCall()
    {
        StartDaemon(BusEnvironment());
        QElapsedTimer clock;
        clock.start();
        const ProcessResult r = Call("/com/corvane/Tarvo", "com.corvane.Tarvo.Server.Create", {"CJobMonitor", "false"});
        Answer answer{clock.elapsed(), 0, r.out + r.err};
        const qint64 pid = StationPid();
        answer.peakKiB = PeakKiB(pid);
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
        return answer;
    }

    void emptyRegistryFolder()
    {
        QDir(registryRoot()).removeRecursively();
        QDir().mkpath(registryRoot());
    }

    ProcessResult runStation(const QStringList& args = {})
    {
        QProcessEnvironment env = childEnvironment();
        env.insert("TARVO_UI_SCRIPT", "/dev/null");
        env.insert("TARVO_TEST_CLOSE_AFTER_MS", "0");
        return RunProgram(BinDir() + "/tarvo", args, env, 30000);
    }
};

TEST_F(OddHiveFilesProcessTest, ASettingsFileThatIsNoRegularFileStopsNoStart)
{
    emptyRegistryFolder();
    const Answer sound = firstCall();
    ASSERT_TRUE(sound.out.contains("/com/corvane/Tarvo/")) << sound.out.toStdString();
    std::printf("a sound registry folder: first call %lld ms, peak %lld KiB\n", sound.ms, sound.peakKiB);

    const QString users = tempPath("users-notes.txt");
    const struct
    {
        const char* name;
        std::function<void(const QString&)> make;
    } kinds[] = {
        {.name = "a FIFO", .make = MakeFifo},
        {.name = "a link to /dev/zero", .make = MakeDevZeroLink},
        {.name = "a directory", .make = MakeDirectory},
        {.name = "a socket", .make = MakeSocket},
        {.name = "a dangling link",
         .make = [](const QString& path) { ASSERT_TRUE(QFile::link(path + "-gone", path)); }},
        {.name = "a link to a user's file",
         .make = [&users](const QString& path) { MakeLinkToFile(path, users, "the user's own notes\n"); }},
    };
    for (const char* file : {"HKCU.reg", "HKLM.reg", "HKCU.reg.spare"}) {
        for (const auto& kind : kinds) {
            // A link to a regular file as the hive is followed by design.
            if (QLatin1String(kind.name) == "a link to a user's file" && QLatin1String(file) != "HKCU.reg.spare")
                continue;
            SCOPED_TRACE(std::string(file) + " as " + kind.name);
            emptyRegistryFolder();
            QFile::remove(users);
            const QString path = registryRoot() + '/' + QLatin1String(file);
            ASSERT_NO_FATAL_FAILURE(kind.make(path));
            const QString before = KindOf(path);

            const Answer odd = firstCall();
            EXPECT_TRUE(odd.out.contains("/com/corvane/Tarvo/")) << odd.out.toStdString();
            EXPECT_LT(odd.ms, sound.ms + 1000);
            EXPECT_LT(odd.peakKiB, sound.peakKiB + 100 * 1024) << "KiB";
            // Set aside as it was; the settings went on in a file of their own.
            const QStringList aside =
                QDir(registryRoot())
                    .entryList({QLatin1String(file) + ".corrupt-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
            ASSERT_EQ(aside.size(), 1) << QDir(registryRoot()).entryList().join(' ').toStdString();
            EXPECT_EQ(KindOf(registryRoot() + '/' + aside.at(0)), before);
            EXPECT_TRUE(FileBytes(registryRoot() + "/HKCU.reg").contains("Classes"));
            if (QFile::exists(users)) {
                EXPECT_EQ(FileBytes(users), "the user's own notes\n");
            }
            EXPECT_TRUE(BlackBox().contains(aside.at(0))) << BlackBox().right(2000).toStdString();
        }
    }
}

TEST_F(OddHiveFilesProcessTest, ASettingsFileKeptInADotfilesFolderStaysALinkAndKeepsTheDevice)
{
    const QString dotfiles = tempPath("dotfiles");
    QDir().mkpath(dotfiles);
    const QString kept = dotfiles + "/tarvo.reg";
    const QString hive = registryRoot() + "/HKCU.reg";
    ASSERT_NO_FATAL_FAILURE(MakeLinkToFile(hive, kept, "Corvane registry hive 1\n"));

    // Started, the device changed, started again.
    ASSERT_EQ(runStation().exitCode, 0);
    EXPECT_EQ(KindOf(hive), "link -> " + kept);
    const ProcessResult first = runStation({"-device", "KS24C256"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(KindOf(hive), "link -> " + kept);
    EXPECT_TRUE(FileBytes(kept).contains("\"SelectedDeviceName\"=sz:\"KS24C256")) << FileBytes(kept).toStdString();

    const ProcessResult second = runStation();
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(KindOf(hive), "link -> " + kept);
    EXPECT_TRUE(FileBytes(kept).contains("\"SelectedDeviceName\"=sz:\"KS24C256")) << FileBytes(kept).toStdString();
    EXPECT_EQ(QDir(dotfiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"tarvo.reg"});
}

TEST_F(OddHiveFilesProcessTest, ASnapshotOfTheRegistryFolderMadeWithHardLinksIsLeftAsItWas)
{
    // Two starts leave the hive, its spare and its lock.
    ASSERT_EQ(runStation({"-device", "AM27C512"}).exitCode, 0);
    ASSERT_EQ(runStation().exitCode, 0);
    ASSERT_TRUE(QFile::exists(registryRoot() + "/HKCU.reg.spare"));
    const QString snapshot = tempPath("snapshot");
    ASSERT_EQ(RunProgram("cp", {"-al", registryRoot(), snapshot}, childEnvironment(), 10000).exitCode, 0);
    QMap<QString, QByteArray> saved;
    for (const QString& name : QDir(snapshot).entryList(QDir::Files))
        saved.insert(name, FileBytes(snapshot + '/' + name));

    for (const char* device : {"KS24C256", "AM27C512", "KS24C256"})
        ASSERT_EQ(runStation({"-device", device}).exitCode, 0);
    EXPECT_EQ(QDir(snapshot).entryList(QDir::Files), saved.keys());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(FileBytes(snapshot + '/' + it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(FileBytes(registryRoot() + "/HKCU.reg").contains("\"SelectedDeviceName\"=sz:\"KS24C256"))
        << FileBytes(registryRoot() + "/HKCU.reg").toStdString();
}

// A settings file the user may not read: the start fails as before, and its
// box names the file and the cause instead of leaving the operator a class
// that "can't be created". (Root reads any file: it runs without that right.)
TEST_F(OddHiveFilesProcessTest, ASettingsFileThatCannotBeReadIsNamedWithItsCause)
{
    const QString hive = registryRoot() + "/HKCU.reg";
    {
        QFile file(hive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\n");
    }
    ASSERT_TRUE(QFile::setPermissions(hive, QFileDevice::Permissions()));
    QProcessEnvironment env = childEnvironment();
    env.insert("TARVO_UI_SCRIPT", "/dev/null");
    env.insert("TARVO_UI_LOG", tempPath("ui.log"));
    env.insert("TARVO_TEST_CLOSE_AFTER_MS", "0");
    QString program = BinDir() + "/tarvo";
    QStringList args;
    if (::geteuid() == 0) {
        args = {"--bounding-set=-dac_override,-dac_read_search", "--inh-caps=-dac_override,-dac_read_search", program};
        program = "setpriv";
    }
    const ProcessResult r = RunProgram(program, args, env, 30000);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString boxes = QString::fromUtf8(FileBytes(tempPath("ui.log")));
    EXPECT_TRUE(
        boxes.contains("The settings file \"" + hive + "\" cannot be read: it cannot be opened (Permission denied)."))
        << boxes.toStdString() << r.err.toStdString();
}

} // namespace
