// A client loads a locked job on a station started by activation, where
// nobody can answer a window: the load does not wait for the job setup
// report, the setup taken is written to the black-box log, and the job runs.
#include "FileBytes.h"
#include "FullDisk.h"
#include "InProcessEngine.h"
#include "JobFile.h"
#include "OddFiles.h"
#include "PrivateBusTest.h"

#include "engine/QXPgmrControl.h"
#include "platform/Companion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>

namespace {

const QString kDevice = QStringLiteral("NV29F040");

// "save <pattern> <job>": loads the data pattern and saves the job, printing
// "saved" or the error's name.
// "save-only <job>": saves the job, printing "saved" or the error's name.
// "load <job>": loads the job (printing "loaded" or the error's name), then
// runs a job of two devices with a monitor and prints each passed device and
// the job's end.
// It follows the job client's start and signal printer (PrivateBusTest.h).
const char kClient[] = R"(
if sys.argv[1] == 'save-only':
    try:
        jc.SaveQxFile(sys.argv[2])
        print('saved')
    except dbus.DBusException as e:
        print('save', e.get_dbus_name().split('.')[-1])
    sys.exit(0)
if sys.argv[1] == 'save':
    try:
        jc.LoadPatternFile(sys.argv[2], 0)
        jc.SaveQxFile(sys.argv[3])
        print('saved')
    except dbus.DBusException as e:
        print('save', e.get_dbus_name().split('.')[-1])
    sys.exit(0)
try:
    jc.LoadQxFile(sys.argv[2], timeout=30)
    print('loaded')
except dbus.DBusException as e:
    print('load', e.get_dbus_name().split('.')[-1])
    sys.exit(0)
for sig, name in (('NotifySocketPassed', 'passed'), ('NotifyJobComplete', 'complete')):
    bus.add_signal_receiver(on(name), sig, 'com.corvane.Tarvo.CJobMonitor', path=monitor)
jc.BeginJob(2)
GLib.timeout_add_seconds(50, loop.quit)
loop.run()
sys.stdout.flush()
)";

class LockedJobBusTest : public PrivateBusTest
{
protected:
    // The Sealbook password of the engine the stations share (its settings
    // file in the engine's folder), set or changed as the engine does.
    static void ChangePassword(const QString& from, const QString& to)
    {
        QXPgmrControl engine;
        ASSERT_TRUE(AttachInProcessEngine(engine));
        ASSERT_TRUE(engine.ChangeSealbookPassword(from, to));
    }

    // Ends the station the bus started, as a termination signal does, and
    // waits until it has left the bus.
    void EndStation()
    {
        const qint64 pid = StationPid();
        ASSERT_GT(pid, 0);
        ::kill(pid_t(pid), SIGTERM);
        for (int i = 0; i < 200 && StationPid() != 0; ++i)
            QThread::msleep(50);
        ASSERT_EQ(StationPid(), 0);
    }

    ProcessResult Python(const QStringList& args)
    {
        return RunPython(QStringList{"-c", kJobClientPrelude + kSignalPrinter + QString::fromLatin1(kClient)} + args,
                         90000);
    }
    // The client's "load" of a job: every line it printed, the load's answer
    // first.
    QStringList ClientLoad(const QString& job)
    {
        const ProcessResult r = Python({"load", job});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), "loaded") << r.out.toStdString() << r.err.toStdString();
        return lines;
    }
    QString UiLog() const { return QString::fromUtf8(ReadAll(tempPath("ui.log"))); }
    // A job of the device with its data inside, saved by a client on a
    // station the bus starts (with no delays), read back for the test to
    // change.
    std::optional<JobFile> ClientSavedJob(const QString& job)
    {
        SelectDeviceAtStart(kDevice);
        const QString pattern = tempPath("pattern.bin");
        WriteAll(pattern, QByteArray(256, '\x5a'));
        QProcessEnvironment env = BusEnvironment();
        env.insert("TARVO_ENGINE_FAULTS", "delay=0");
        StartDaemon(env);
        const ProcessResult saved = Python({"save", pattern, job});
        if (saved.out.trimmed() != "saved") {
            ADD_FAILURE() << saved.out.toStdString() << saved.err.toStdString();
            return std::nullopt;
        }
        QString reason;
        std::optional<JobFile> read = JobFile::Read(job, reason);
        if (!read)
            ADD_FAILURE() << reason.toStdString();
        return read;
    }
};

TEST_F(LockedJobBusTest, AClientLoadsALockedJobWithoutWaitingAndRunsIt)
{
    SelectDeviceAtStart(kDevice);
    // The engine shows its errors and the job setup report, as on a floor.
    QSettings(EngineFolder() + "/engine.ini", QSettings::IniFormat).setValue("Engine/ShowErrorMessages", true);
    // A job with its data inside, saved by a station whose engine has a
    // Sealbook password: the job carries the lock.
    ChangePassword(QString(), QStringLiteral("super"));
    const QString pattern = tempPath("pattern.bin");
    WriteAll(pattern, QByteArray(256, '\x5a'));
    const QString job = tempPath("locked.qx");
    QProcessEnvironment env = BusEnvironment();
    env.insert("TARVO_ENGINE_FAULTS", "delay=0");
    StartDaemon(env);
    const ProcessResult saved = Python({"save", pattern, job});
    ASSERT_EQ(saved.out.trimmed(), "saved") << saved.err.toStdString();
    EndStation();
    // The next station is a fresh one, its engine without a password; the
    // client's call starts it.
    ChangePassword(QStringLiteral("super"), QString());
    QFile::remove(tempPath("ui.log"));

    const QStringList lines = ClientLoad(job);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.filter(QRegularExpression("^passed ")).size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().startsWith("complete 0")) << lines.join('\n').toStdString();

    // No report was shown; what was taken is in the black-box log.
    EXPECT_FALSE(UiLog().contains("Job Setup Verification")) << UiLog().toStdString();
    const QString log = BlackBox();
    EXPECT_TRUE(log.contains("Job setup accepted for an automation client (" + job + "): Buffer File Name: "))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Device Name: " + kDevice)) << log.toStdString();
}

// A client loads an older job whose backup is already there: the load does
// not ask whether to overwrite it, keeps the backup as it was, and says so in
// the black-box log.
TEST_F(LockedJobBusTest, AClientsLoadOfAnOlderJobKeepsAnExistingBackupWithoutAsking)
{
    const QString job = tempPath("older.qx");
    const QString backup = tempPath("older_Backup.qx");
    std::optional<JobFile> older = ClientSavedJob(job);
    ASSERT_TRUE(older);
    // The job as an older station wrote it, and a backup from before.
    older->version = JobFile::kOldVersion;
    const QByteArray kept("an earlier backup");
    WriteAll(job, older->Serialize());
    WriteAll(backup, kept);
    QFile::remove(tempPath("ui.log"));

    ClientLoad(job);

    EXPECT_EQ(ReadAll(backup), kept);
    EXPECT_FALSE(UiLog().contains("already exists")) << UiLog().toStdString();
    EXPECT_TRUE(BlackBox().contains(job + " backup already exists (" + backup
                                    + "): kept for an automation client's load, not overwritten."))
        << BlackBox().toStdString();
}

// A client loads an older job whose backup name stands for no regular file:
// that is no backup, so the job is not converted (nothing is converted
// without one), the black-box log says why, and what stands there, and any
// file it leads to, stay as they were.
TEST_F(LockedJobBusTest, AClientsLoadOfAnOlderJobWhoseBackupIsNoFileConvertsNothing)
{
    const QString job = tempPath("older.qx");
    const QString backup = tempPath("older_Backup.qx");
    std::optional<JobFile> older = ClientSavedJob(job);
    ASSERT_TRUE(older);
    older->version = JobFile::kOldVersion;
    const QByteArray olderBytes = older->Serialize();
    const QString other = tempPath("dotfiles/kept.qx");
    const OddFileCase cases[] = {
        {.name = "a FIFO", .make = MakeFifo, .kind = "a FIFO"},
        {.name = "a link to /dev/zero", .make = MakeDevZeroLink, .kind = "a symbolic link"},
        {.name = "a directory", .make = MakeDirectory, .kind = "a directory"},
        {.name = "a link to the user's other file",
         .make = [&](const QString& path) { MakeLinkToFile(path, other, "the user's own\n"); },
         .kind = "a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(tempPath("dotfiles"));
        WriteAll(job, olderBytes);
        ASSERT_NO_FATAL_FAILURE(c.make(backup));
        const QString before = KindOf(backup);

        ClientLoad(job);

        EXPECT_EQ(ReadAll(job), olderBytes);
        EXPECT_EQ(KindOf(backup), before);
        if (QFileInfo::exists(other)) {
            EXPECT_EQ(ReadAll(other), "the user's own\n");
        }
        const QString told = QStringLiteral("Could not back up older version of Sealbook! (automation client's load) "
                                            "The backup %1 of %2 could not be written: it is not a regular file "
                                            "(it is %3)")
                                 .arg(backup, job, QLatin1String(c.kind));
        EXPECT_TRUE(BlackBox().contains(told)) << BlackBox().toStdString();
        EXPECT_FALSE(BlackBox().contains("backup already exists")) << BlackBox().toStdString();
        QFile::remove(backup);
        QDir(backup).removeRecursively();
        QFile::remove(other);
    }
}

// A client's load of a job file the station refuses is refused to the client,
// and the black-box log of a station running unattended names the file in
// one line.
TEST_F(LockedJobBusTest, AClientsRefusedJobFileIsNamedOnceInTheBlackBoxLog)
{
    const QString good = tempPath("good.qx");
    ASSERT_TRUE(ClientSavedJob(good));
    const QByteArray bytes = ReadAll(good);
    const auto changed = [&](qsizetype at) {
        QByteArray b = bytes;
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    struct Case
    {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"a byte of the header", changed(2)},
        {"a byte of a value", changed(bytes.indexOf("NV29F040") + 1)},
        {"a byte of the seal", changed(bytes.size() - 3)},
        {"cut", bytes.left(bytes.size() / 2)},
        {"empty", QByteArray()},
        {"a HEX file", ":0400000001020304F2\n:00000001FF\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tempPath(QStringLiteral("bad%1.qx").arg(++n));
        WriteAll(file, c.content);
        const ProcessResult r = Python({"load", file});
        EXPECT_TRUE(r.out.startsWith("load ")) << r.out.toStdString() << r.err.toStdString();
        const QString log = BlackBox();
        EXPECT_EQ(log.count("Failed to load " + file + "."), 1) << log.toStdString();
        EXPECT_EQ(ReadAll(file), c.content);
    }
}

// A client's save that the station refuses (the buffer of a fresh station is
// in no file) tells the client and the black-box log, and shows no box.
TEST_F(LockedJobBusTest, AClientsRefusedSaveShowsNoBox)
{
    const QString job = tempPath("nodevice.qx");
    QProcessEnvironment env = BusEnvironment();
    env.insert("TARVO_ENGINE_FAULTS", "delay=0");
    StartDaemon(env);
    QFile::remove(tempPath("ui.log"));

    const ProcessResult r = Python({"save-only", job});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("save ")) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(job));
    EXPECT_FALSE(UiLog().contains("Please save the buffer")) << UiLog().toStdString();
    EXPECT_TRUE(BlackBox().contains("Automation client's save: Please save the buffer to a file and then save the job "
                                    "again."))
        << BlackBox().toStdString();
}

// A client saves a small job (a device of 8 KB), the disk fills, and the
// client saves the job again over another data pattern: the save is the
// client's save error and the job saved first is still there, byte for byte.
TEST_F(LockedJobBusTest, AClientsSaveOnAFullDiskIsTheSaveErrorAndKeepsTheJob)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    SelectDeviceAtStart(QStringLiteral("KS85T"));
    const QString patternA = tempPath("patA.bin");
    const QString patternB = tempPath("patB.bin");
    WriteAll(patternA, QByteArray(256, '\x5a'));
    WriteAll(patternB, QByteArray(256, '\xa5'));
    QProcessEnvironment env = BusEnvironment();
    env.insert("TARVO_ENGINE_FAULTS", "delay=0");
    StartDaemon(env);
    const QString job = disk.Path(QStringLiteral("small.qx"));
    const ProcessResult first = Python({"save", patternA, job});
    ASSERT_EQ(first.out.trimmed(), "saved") << first.err.toStdString();
    const QByteArray saved = ReadAll(job);
    ASSERT_FALSE(saved.isEmpty());

    ASSERT_TRUE(disk.Fill());
    const ProcessResult second = Python({"save", patternB, job});
    EXPECT_EQ(second.out.trimmed(), "save CJOBCONTROL_E_ERRORSAVINGFILE") << second.err.toStdString();
    EXPECT_EQ(ReadAll(job), saved);
}

// A client's job named by its file (CQxProgrammer.BeginJob) whose load meets
// what the station shows in a box (the save that follows the load refuses a
// device whose configuration a job cannot keep): the job waits on no box
// either; the text goes to the black-box log and the job runs to its end.
TEST_F(LockedJobBusTest, AClientsJobFileLoadShowsNoBox)
{
    const QString job = tempPath("special.qx");
    std::optional<JobFile> special = ClientSavedJob(job);
    ASSERT_TRUE(special);
    // The same job for a device with a special configuration.
    special->Set(QStringLiteral("Device"), QStringLiteral("Name"), QStringLiteral("NV30F1G08"));
    WriteAll(job, special->Serialize());
    QFile::remove(tempPath("ui.log"));

    // The session's handler program places and picks the device.
    const ProcessResult r = RunPython(
        {QStringLiteral(TARVO_SOURCE_DIR) + "/tests/automation/programmer_client.py",
         QString::fromUtf8(
             QJsonDocument(QJsonArray{QJsonObject{{"quantity", 1}, {"file", job}}}).toJson(QJsonDocument::Compact))},
        60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("complete 0\n")) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(UiLog().toStdString(), "");
    EXPECT_TRUE(BlackBox().contains("Cannot save the job. Special configure is not supported in Sealbook."))
        << BlackBox().toStdString();
}

} // namespace
