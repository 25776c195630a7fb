// A locked job in operator mode, as a client on a private bus meets it: the
// client may load the job and run it, but every member that would change it
// (its parameters, its data pattern, its configuration, a save) is refused
// with the mode error and a status line, and the job's file, data and rows
// stay as they were. A job in supervisor mode takes the same calls as before.
#include "InProcessEngine.h"
#include "PrivateBusTest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kDevice = QStringLiteral("NV29F040");
const QString kRefusal = QStringLiteral("CJobControl Error: This method requires Tarvo to be in Supervisor mode.");

// "<job> <pattern>": loads the job (printing "loaded"), calls each member
// of the table, printing "<member> ok" or "<member> <error name> <code>",
// tells whether the job file is as the load left it, then loads the job
// again and runs a job of two devices with a monitor and prints its end.
// It follows the job client's start and signal printer (PrivateBusTest.h).
const char kClient[] = R"(
import hashlib
job, pattern = sys.argv[1], sys.argv[2]
def digest():
    with open(job, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()
jc.LoadQxFile(job, timeout=30)
print('loaded')
loaded = digest()
calls = [
    ('SetJobParameter', lambda: jc.SetJobParameter('DeviceOptions.Blank Check', 'DISABLE')),
    ('SetJobParameter-custom', lambda: jc.SetJobParameter('DeviceCustomOptions.Blank Check', 'DISABLE')),
    ('SetJobParameter-empty-custom', lambda: jc.SetJobParameter('DeviceCustomOptions.', 'ENABLE')),
    ('SetJobParameter-config', lambda: jc.SetJobParameter('DeviceConfig.Erase', 'ON')),
    ('LoadPatternFile', lambda: jc.LoadPatternFile(pattern, 0, timeout=30)),
    ('SaveQxFile', lambda: jc.SaveQxFile(job, timeout=30)),
    ('SetDefaultConfiguration', lambda: jc.SetDefaultConfiguration(timeout=30)),
]
for name, call in calls:
    try:
        call()
        print(name, 'ok')
    except dbus.DBusException as e:
        print(name, e.get_dbus_name().split('.')[-1], e.get_dbus_message().split(' ')[0])
print('job file', 'unchanged' if digest() == loaded else 'changed')
jc.LoadQxFile(job, timeout=30)
print('loaded')
bus.add_signal_receiver(on('complete'), 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
jc.BeginJob(2)
GLib.timeout_add_seconds(50, loop.quit)
loop.run()
sys.stdout.flush()
)";

class OperatorModeBusTest : public PrivateBusTest
{
protected:
    void SetUp() override
    {
        PrivateBusTest::SetUp();
        SelectDeviceAtStart(kDevice);
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A job on kDevice holding the data of pattern, locked with "super",
    // saved by the engine in this process in the given mode. The engine's
    // own settings are then removed: the station starts as a fresh one.
    void MakeJob(const QString& job, const QString& pattern, bool operatorMode)
    {
        ASSERT_NO_FATAL_FAILURE(SaveInProcessJob(job,
                                                 {.device = kDevice,
                                                  .pattern = pattern,
                                                  .password = QStringLiteral("super"),
                                                  .operatorMode = operatorMode,
                                                  .dataFileName = QStringLiteral("a.bin")}));
        QFile::remove(EngineFolder() + "/engine.ini");
    }

    ProcessResult Client(const QString& job, const QString& pattern)
    {
        return RunPython({"-c", kJobClientPrelude + kSignalPrinter + QString::fromLatin1(kClient), job, pattern},
                         120000);
    }

    // The job summaries the black-box log holds so far: for each, its job
    // name, mode, data pattern name, checksum and operations.
    QList<QStringList> Summaries()
    {
        QList<QStringList> out;
        const QStringList lines = BlackBox().split(QStringLiteral("\r\n"));
        QString heading;
        QMap<QString, QString> fields;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line == QLatin1String("Job:") || line == QLatin1String("Data Pattern File:")
                || line == QLatin1String("Device:"))
                heading = line;
            const QString label = line.section('\t', 0, 0).trimmed();
            const QString value = lines[i].section('\t', -1).trimmed();
            if (label == QLatin1String("Operations:")) {
                QStringList operations{value};
                while (i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("\t\t\t")))
                    operations << lines[++i].trimmed();
                out << QStringList{fields.value("Job:Name:"), fields.value("Job:Operating Mode:"),
                                   fields.value("Data Pattern File:Name:"), fields.value("Data Pattern File:CSUM:"),
                                   operations.join(QStringLiteral(", "))};
                fields.clear();
            } else if (label.endsWith(':') && label != line) {
                fields.insert(heading + label, value);
            }
        }
        return out;
    }
    QList<QStringList> WaitForSummaries(qsizetype count)
    {
        QList<QStringList> summaries = Summaries();
        for (int i = 0; i < 200 && summaries.size() < count; ++i) {
            QThread::msleep(50);
            summaries = Summaries();
        }
        return summaries;
    }
};

TEST_F(OperatorModeBusTest, AJobInOperatorModeIsLoadedAndRunButNotChangedAndInSupervisorModeAsBefore)
{
    const QString pattern = tempPath("a.bin");
    WriteFile(pattern, QByteArray(256, '\x5a'));
    const QString other = tempPath("b.bin");
    WriteFile(other, QByteArray(256, '\x3c'));
    const QString supervisorJob = tempPath("S.qx");
    const QString operatorJob = tempPath("L.qx");
    MakeJob(supervisorJob, pattern, false);
    MakeJob(operatorJob, pattern, true);
    QProcessEnvironment env = BusEnvironment();
    env.insert("TARVO_ENGINE_FAULTS", "delay=0");
    StartDaemon(env);

    // Each member, and what it answers in supervisor mode (as before) and
    // in operator mode.
    const struct
    {
        const char* member;
        const char* supervisor;
        const char* operatorMode;
    } cases[] = {
        {"SetJobParameter", "ok", "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED 0x80040226"},
        {"SetJobParameter-custom", "ok", "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED 0x80040226"},
        // No option name is a bad name in either mode.
        {"SetJobParameter-empty-custom", "CJOBCONTROL_E_INVALIDPARAMNAME 0x80040221",
         "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED 0x80040226"},
        {"SetJobParameter-config", "CJOBCONTROL_E_UNSUPPORTEDPARAMNAME 0x80040223",
         "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED 0x80040226"},
        {"LoadPatternFile", "ok", "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED 0x80040226"},
        {"SaveQxFile", "ok", "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED 0x80040226"},
        {"SetDefaultConfiguration", "ok", "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED 0x80040226"},
    };
    QStringList supervisorLines{"loaded"}, operatorLines{"loaded"};
    for (const auto& c : cases) {
        supervisorLines << QString::fromLatin1(c.member) + ' ' + QLatin1String(c.supervisor);
        operatorLines << QString::fromLatin1(c.member) + ' ' + QLatin1String(c.operatorMode);
    }
    supervisorLines << "job file changed"
                    << "loaded"
                    << "complete 0";
    operatorLines << "job file unchanged"
                  << "loaded"
                  << "complete 0";

    // Supervisor mode: every change is taken, as before.
    const ProcessResult supervisor = Client(supervisorJob, other);
    ASSERT_EQ(supervisor.exitCode, 0) << supervisor.err.toStdString();
    EXPECT_EQ(supervisor.out.split('\n', Qt::SkipEmptyParts), supervisorLines) << supervisor.out.toStdString();
    EXPECT_FALSE(BlackBox().contains(kRefusal)) << BlackBox().toStdString();
    const QList<QStringList> first = WaitForSummaries(1);
    ASSERT_EQ(first.size(), 1) << BlackBox().toStdString();
    // The job saved took the client's pattern and parameters.
    EXPECT_EQ(first[0].value(0), supervisorJob) << first[0].join('|').toStdString();
    EXPECT_EQ(first[0].value(1), "Supervisor Mode") << first[0].join('|').toStdString();
    EXPECT_EQ(first[0].value(2), "b.bin") << first[0].join('|').toStdString();
    EXPECT_FALSE(first[0].value(4).contains("Blank Check")) << first[0].join('|').toStdString();

    // The same station takes the job in operator mode: the job runs as its
    // file has it.
    const ProcessResult locked = Client(operatorJob, other);
    ASSERT_EQ(locked.exitCode, 0) << locked.err.toStdString();
    EXPECT_EQ(locked.out.split('\n', Qt::SkipEmptyParts), operatorLines) << locked.out.toStdString();
    const QList<QStringList> summaries = WaitForSummaries(2);
    ASSERT_EQ(summaries.size(), 2) << BlackBox().toStdString();
    const QStringList& run = summaries[1];
    ASSERT_EQ(run.size(), 5) << run.join('|').toStdString();
    EXPECT_EQ(run[0], operatorJob);
    EXPECT_EQ(run[1], "Operator Mode");
    EXPECT_EQ(run[2], "a.bin") << run.join('|').toStdString();
    EXPECT_TRUE(run[4].contains("Blank Check")) << run.join('|').toStdString();
    // The checksum of the data the job's file holds, as its load logged it.
    const QRegularExpressionMatch taken =
        QRegularExpression("Job setup accepted for an automation client \\(" + QRegularExpression::escape(operatorJob)
                           + "\\): [^\\r]*Checksum: (\\w+);")
            .match(BlackBox());
    ASSERT_TRUE(taken.hasMatch()) << BlackBox().toStdString();
    EXPECT_EQ(run[3], taken.captured(1)) << run.join('|').toStdString();
    EXPECT_NE(first[0].value(3), taken.captured(1)) << first[0].join('|').toStdString();
    // Each refusal was a status line (which the black-box log keeps); no
    // box was shown.
    EXPECT_EQ(BlackBox().count(kRefusal), 7) << BlackBox().toStdString();
    EXPECT_FALSE(QString::fromUtf8(ReadFile(tempPath("ui.log"))).contains("Supervisor"));
}

// A client's parameter set for one job does not reach the locked job it
// loads right after it: the settings refresh still waiting when the locked
// job is taken is dropped, and no refresh changes a job operator mode keeps.
// The locked job runs as its file has it.
const char kParameterThenLockedJob[] = R"(
import time
plain, locked = sys.argv[1], sys.argv[2]
jc.LoadQxFile(plain, timeout=30)
jc.SetJobParameter('DeviceOptions.Blank Check', 'DISABLE')
jc.LoadQxFile(locked, timeout=30)
print('loaded')
time.sleep(1)
bus.add_signal_receiver(on('complete'), 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
jc.BeginJob(2)
GLib.timeout_add_seconds(50, loop.quit)
loop.run()
sys.stdout.flush()
)";

TEST_F(OperatorModeBusTest, AParameterSetForTheJobBeforeDoesNotReachTheLockedJobLoadedAfterIt)
{
    const QString pattern = tempPath("a.bin");
    WriteFile(pattern, QByteArray(256, '\x5a'));
    const QString plainJob = tempPath("S.qx");
    const QString lockedJob = tempPath("L.qx");
    MakeJob(plainJob, pattern, false);
    MakeJob(lockedJob, pattern, true);
    QProcessEnvironment env = BusEnvironment();
    env.insert("TARVO_ENGINE_FAULTS", "delay=0");
    StartDaemon(env);

    const ProcessResult r = RunPython(
        {"-c", kJobClientPrelude + kSignalPrinter + QString::fromLatin1(kParameterThenLockedJob), plainJob, lockedJob},
        120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts), (QStringList{"loaded", "complete 0"})) << r.out.toStdString();
    const QList<QStringList> summaries = WaitForSummaries(1);
    ASSERT_EQ(summaries.size(), 1) << BlackBox().toStdString();
    const QStringList& run = summaries[0];
    ASSERT_EQ(run.size(), 5) << run.join('|').toStdString();
    EXPECT_EQ(run[0], lockedJob);
    EXPECT_EQ(run[1], "Operator Mode");
    EXPECT_TRUE(run[4].contains("Blank Check")) << run.join('|').toStdString();
}

} // namespace
