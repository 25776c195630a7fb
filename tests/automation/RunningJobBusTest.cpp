// A running job is not changed by another client (private bus, the station
// started by activation on the eight-site "RG-1080/8", slowed so that a job
// of eight takes seconds): while it runs, the members that would change the
// job are refused at once with their error and a status line (a job
// parameter as the engine refuses it during a run), the job runs to its end
// on its own data and its summary names that data; once it has ended the
// same members are taken again. The same holds while the
// operator's own run goes. A save is held too, and the window the run greyed
// stays so, its title and summary with the run's job; a client's Abort stops
// any run, and a run it did not begin is told naming it.
#include "ChildRole.h"
#include "IntelHexText.h"
#include "PrivateBusTest.h"

#include "mainwindow/Station.h"
#include "mainwindow/frmMain.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "settings/ProgrammerClass.h"
#include "settings/SettingsStore.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

// "<mode> <patA> <patB> <jobB> <aqx>". Client B (a connection of its own,
// with a job control and a programmer) calls each member of its table once a
// job runs, printing "during <member> <ok or the error's last name>", and
// again once the job has completed ("after ..."). The job is client A's
// (mode "client": A first saves jobB with patB, then loads patA and begins a
// job of eight) or the operator's (mode "operator": the engine presses
// Action once the station is up). A's monitor counts the sockets that passed
// and failed and prints them with the job's end. B's programmer job after
// the run asks for more devices than a job takes: taken, it ends at once.
const char kClients[] = R"(
import os
mode, patA, patB, jobB, aqx = sys.argv[1:6]
other = dbus.bus.BusConnection(os.environ['DBUS_SESSION_BUS_ADDRESS'])
serverB = dbus.Interface(other.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
def of_b(cls):
    path = serverB.Create(cls, False)
    return dbus.Interface(other.get_object('com.corvane.Tarvo', path), 'com.corvane.Tarvo.' + cls), path
jcB, _ = of_b('CJobControl')
qxB, qxPath = of_b('CQxProgrammer')
calls = [
    ('SetDefaultConfiguration', lambda: jcB.SetDefaultConfiguration(timeout=30)),
    ('LoadQxFile', lambda: jcB.LoadQxFile(jobB, timeout=30)),
    ('LoadPatternFile', lambda: jcB.LoadPatternFile(patB, 1, timeout=30)),
    ('SetJobParameter', lambda: jcB.SetJobParameter('DeviceOptions.Operation', 'Program', timeout=30)),
    ('SetJobParameter-custom', lambda: jcB.SetJobParameter('DeviceCustomOptions.Blank Check', 'ENABLE', timeout=30)),
    ('LoadAqxFile', lambda: jcB.LoadAqxFile(aqx, timeout=30)),
    ('BeginJob', lambda: qxB.BeginJob(65536, jobB, timeout=30)),
]
def call_all(when):
    for name, call in calls:
        try:
            call()
            out = 'ok'
        except dbus.DBusException as e:
            out = e.get_dbus_name().split('.')[-1]
        print(when, name, out, flush=True)
count = {'passed': 0, 'failed': 0, 'during': False}
def socket(kind):
    def handler(*args):
        count[kind] = count.get(kind, 0) + 1
        # The first device has passed: the job runs, the next one in progress.
        if kind == 'passed' and not count['during']:
            count['during'] = True
            call_all('during')
    return handler
def complete(result):
    print('complete %d passed %d failed %d' % (result, count['passed'], count['failed']), flush=True)
    call_all('after')
def b_complete(result):
    print('B complete %d' % result, flush=True)
    loop.quit()
bus.add_signal_receiver(socket('passed'), 'NotifySocketPassed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(socket('failed'), 'NotifySocketFailed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(complete, 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
other.add_signal_receiver(b_complete, 'NotifyJobComplete', 'com.corvane.Tarvo.CQxProgrammer', path=qxPath)
if mode == 'client':
    jc.LoadPatternFile(patB, 1, timeout=30)
    jc.SaveQxFile(jobB, timeout=30)
    jc.LoadPatternFile(patA, 1, timeout=30)
    jc.BeginJob(8)
GLib.timeout_add_seconds(90, loop.quit)
loop.run()
)";

// 256 bytes at address 0 in Intel HEX, each of them value.
QByteArray IntelHex(quint8 value)
{
    return IntelHexText({{0, QByteArray(256, char(value))}});
}

// The station on the bus (a child of this test program, the station's real
// entry and loop) watches its own window through a run: once the run has
// greyed every watched control (the menu titles, the Device, Data Pattern
// and Options buttons, the Action button and the option lists), it notes
// each one found enabled until the run ends. Then it prints them, the title
// the run began with and the title after the run, and ends.
class RunWindowWatcher : public QObject
{
public:
    RunWindowWatcher()
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start();
    }

private:
    static QStringList Enabled()
    {
        QStringList names;
        for (QAction* title : gMainForm->menuBar()->actions()) {
            if (title->isEnabled())
                names << "menu " + title->text();
        }
        frmProgram& window = *gMainForm->frmP;
        const std::pair<const char*, QWidget*> buttons[] = {
            {"Device", window.DeviceButton},
            {"Data Pattern", window.FileButton},
            {"Options", window.OptionsButton},
            {"Action", window.btnAction},
        };
        for (const auto& [name, button] : buttons) {
            if (button->isEnabled())
                names << name;
        }
        // The rows in use (the others are never shown).
        const qsizetype rows = std::min<qsizetype>(gMainForm->station().pgmrData().GetMaximumNumberOfOptions(),
                                                   window.cboOperation.size());
        for (qsizetype row = 0; row < rows; ++row) {
            if (window.cboOperation[row]->isEnabled())
                names << QStringLiteral("option list %1").arg(row);
        }
        return names;
    }
    void Poll()
    {
        if (LastStartUpOutcome() != StartUpOutcome::Started || !gMainForm || !gMainForm->frmP)
            return;
        const bool running = gMainForm->station().RunInProgress();
        if (m_step == 0) {
            if (running && Enabled().isEmpty()) {
                m_step = 1;
                m_title = gMainForm->frmP->windowTitle();
            }
            return;
        }
        if (m_step != 1)
            return;
        if (running) {
            for (const QString& name : Enabled()) {
                if (!m_seen.contains(name))
                    m_seen << name;
            }
            return;
        }
        m_step = 2;
        Say("enabled during the run: " + (m_seen.isEmpty() ? QStringLiteral("none") : m_seen.join(", ")));
        Say("title at the start: " + m_title);
        // The title the run's end left.
        QTimer::singleShot(500, this, [] {
            Say("title after: " + gMainForm->frmP->windowTitle());
            ::raise(SIGTERM);
        });
    }
    static void Say(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    QTimer m_poll;
    int m_step = 0;
    QString m_title;
    QStringList m_seen;
};

const ChildRole kWatcher("station-watching-its-window-through-a-run", [](const QStringList&) {
    appinfo::SetApplicationTitleForTests(QStringLiteral("Tarvo"));
    SetComponentFolder(BinDir());
    SetRawCommandLineText(QStringLiteral("-device AM27C512"));
    RunWindowWatcher watcher;
    return Main();
});

// "<pattern> <job> <renamed>": client A loads the pattern, saves the job and
// begins a job of sixteen; at the first device passed, client B (a
// connection of its own) saves the job under another name and as a
// handler's job file, printing "B <member> <ok or the error's last name>".
// A's monitor prints the job's end with its counts.
const char kSaveDuringRun[] = R"(
import os
pattern, job, renamed = sys.argv[1:4]
other = dbus.bus.BusConnection(os.environ['DBUS_SESSION_BUS_ADDRESS'])
serverB = dbus.Interface(other.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
jcB = dbus.Interface(other.get_object('com.corvane.Tarvo', serverB.Create('CJobControl', False)),
                     'com.corvane.Tarvo.CJobControl')
count = {'passed': 0, 'failed': 0}
def b_call(name, call):
    try:
        call()
        out = 'ok'
    except dbus.DBusException as e:
        out = e.get_dbus_name().split('.')[-1]
    print('B', name, out, flush=True)
def passed(*args):
    count['passed'] += 1
    if count['passed'] == 1:
        b_call('SaveQxFile', lambda: jcB.SaveQxFile(renamed, timeout=30))
        b_call('SaveAqxFile', lambda: jcB.SaveAqxFile(renamed + '.aqx', timeout=30))
def failed(*args):
    count['failed'] += 1
def complete(result):
    print('complete %d passed %d failed %d' % (result, count['passed'], count['failed']), flush=True)
    loop.quit()
bus.add_signal_receiver(passed, 'NotifySocketPassed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(failed, 'NotifySocketFailed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(complete, 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
jc.LoadPatternFile(pattern, 1, timeout=30)
jc.SaveQxFile(job, timeout=30)
jc.BeginJob(16)
GLib.timeout_add_seconds(110, loop.quit)
loop.run()
)";

// "<mode> <stopper>": a job of eight runs (mode "client": client A's; mode
// "operator": the operator's, begun by the engine's start key); at its
// first device passed the stopper aborts it: "own" A's job control,
// "other-jc" or "other-qx" a job control or a programmer of client B (a
// connection of its own). Prints both clients' bus names and the end.
const char kStopOfAnothersRun[] = R"(
import os
mode, stopper = sys.argv[1:3]
other = dbus.bus.BusConnection(os.environ['DBUS_SESSION_BUS_ADDRESS'])
serverB = dbus.Interface(other.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
def of_b(cls):
    return dbus.Interface(other.get_object('com.corvane.Tarvo', serverB.Create(cls, False)), 'com.corvane.Tarvo.' + cls)
stop = {'own': lambda: jc.Abort(), 'other-jc': of_b('CJobControl').Abort, 'other-qx': of_b('CQxProgrammer').Abort}[stopper]
print('A', bus.get_unique_name(), flush=True)
print('B', other.get_unique_name(), flush=True)
stopped = [False]
def passed(*args):
    if not stopped[0]:
        stopped[0] = True
        stop()
def complete(result):
    print('complete %d' % result, flush=True)
    loop.quit()
bus.add_signal_receiver(passed, 'NotifySocketPassed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(complete, 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
if mode == 'client':
    jc.BeginJob(8)
GLib.timeout_add_seconds(90, loop.quit)
loop.run()
)";

class RunningJobBusTest : public PrivateBusTest
{
protected:
    void SetUp() override
    {
        PrivateBusTest::SetUp();
        SelectDeviceAtStart("AM27C512");
        QDir().mkpath(JobLogs());
    }

    void StartBus(const QString& faults)
    {
        QProcessEnvironment env = BusEnvironment();
        env.insert("TARVO_ENGINE_MODEL", "RG-1080/8");
        env.insert("TARVO_ENGINE_FAULTS", faults);
        env.insert("QXELOG", JobLogs());
        env.insert("USER", "station");
        StartDaemon(env);
    }
    // Ends the station and its bus: the next one starts afresh.
    void EndBus()
    {
        if (const qint64 pid = StationPid(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
    }

    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(tempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }
    QString JobLogs() const { return tempPath("joblogs"); }

    // The job summaries the black-box log holds: for each, its data pattern
    // file's name and checksum and its count of successful operations.
    QList<QStringList> Summaries() const
    {
        QList<QStringList> out;
        QString heading;
        QStringList pattern;
        for (const QString& line : BlackBox().split(QStringLiteral("\r\n"))) {
            const QString trimmed = line.trimmed();
            if (trimmed.endsWith(':') && !trimmed.contains('\t'))
                heading = trimmed;
            const QString label = trimmed.section('\t', 0, 0).trimmed();
            const QString value = line.section('\t', -1).trimmed();
            if (heading == QLatin1String("Data Pattern File:")
                && (label == QLatin1String("Name:") || label == QLatin1String("CSUM:")))
                pattern << value;
            if (label == QLatin1String("Successful operations:"))
                out << (std::exchange(pattern, {}) << value);
        }
        return out;
    }
};

std::string Text(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

TEST_F(RunningJobBusTest, ARunningJobIsNotChangedByAnotherClientAndTheMembersAreTakenOnceItEnds)
{
    const QString patA = WriteFile("patA.hex", IntelHex(0x5a));
    const QString patB = WriteFile("patB.hex", IntelHex(0xa5));
    const QString jobB = tempPath("jobB.qx");
    const QString aqx = WriteFile("handler.aqx", "[Handler]\n");

    // Each member B calls: its answer while the job runs, and once it has
    // ended (on a station in Manual mode: the handler's job file is the
    // mode error, as it always is there).
    const struct
    {
        const char* member;
        const char* during;
        const char* after;
    } members[] = {
        {"SetDefaultConfiguration", "JobRunning", "ok"},
        {"LoadQxFile", "JobRunning", "ok"},
        {"LoadPatternFile", "JobRunning", "ok"},
        // As the engine answers a parameter during its run, whichever
        // family it is of (an option row's is not the engine's).
        {"SetJobParameter", "CJOBCONTROL_E_UNSUPPORTEDPARAMNAME", "ok"},
        {"SetJobParameter-custom", "CJOBCONTROL_E_UNSUPPORTEDPARAMNAME", "ok"},
        {"LoadAqxFile", "JobRunning", "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED"},
        {"BeginJob", "JobRunning", "ok"},
    };
    const struct
    {
        const char* mode;
        const char* faults;
    } runs[] = {
        {.mode = "client", .faults = "delay=100"},
        // The operator's run of eight, begun by the engine's start key.
        {.mode = "operator", .faults = "delay=100;start=300:1"},
    };
    SaveSettingValue("Tarvo", "Device", "NumDevices", "8");
    for (const auto& run : runs) {
        SCOPED_TRACE(run.mode);
        QFile::remove(EngineFolder() + "/DATALOG/BlackBox.log");
        QFile::remove(JobLogs() + "/JobSum.log");
        StartBus(run.faults);
        const ProcessResult r = RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kClients),
                                           QString::fromLatin1(run.mode), patA, patB, jobB, aqx},
                                          120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList expected;
        for (const auto& m : members)
            expected << QStringLiteral("during %1 %2").arg(m.member, m.during);
        expected << "complete 0 passed 8 failed 0";
        for (const auto& m : members)
            expected << QStringLiteral("after %1 %2").arg(m.member, m.after);
        // Taken: the job of too many devices ends at once.
        expected << "B complete 154";
        EXPECT_EQ(Text(r.out.split('\n', Qt::SkipEmptyParts)), Text(expected));

        // Each refusal was a status line (the black-box log keeps them).
        const QString log = BlackBox();
        EXPECT_EQ(log.count("CJobControl Error: A job is already running."), 4) << log.toStdString();
        EXPECT_EQ(log.count("CQxProgrammer Error: A job is already running."), 1) << log.toStdString();
        // The run's summary and record are its own: all eight passed, the
        // client's job on the data it began with (0x5a in 256 bytes).
        const QList<QStringList> summaries = Summaries();
        ASSERT_FALSE(summaries.isEmpty()) << log.toStdString();
        const QStringList& summary = summaries.first();
        EXPECT_EQ(summary.last(), "8") << summary.join('|').toStdString();
        if (QLatin1String(run.mode) == QLatin1String("client")) {
            EXPECT_EQ(summary.join('|'), "patA.hex|00005A00|8");
        }
        const QStringList rows = JobRecordRows(JobLogs());
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(rows.first().contains(",8,0,0,0,0,0,0,0,0,0,0,0,0,100.00%,")) << rows.first().toStdString();
        EndBus();
    }
}

// A save is held while a run goes, as the other members that would change
// the job are: another client's save during client A's job of sixteen is
// refused with JobRunning, and nothing during the run enables a control of
// the window; the title and the run's summary keep the job the run began
// with, and no file of the other name is written.
TEST_F(RunningJobBusTest, AnotherClientsSaveDuringARunIsRefusedAndTheWindowStaysGreyed)
{
    const QString pattern = WriteFile("pat.hex", IntelHex(0x5a));
    const QString job = tempPath("job1.qx");
    const QString renamed = tempPath("run2.qx");
    // The station this test starts itself is the one on the bus.
    QFile::remove(childEnvironment().value("XDG_DATA_HOME") + "/dbus-1/services/com.corvane.Tarvo.service");
    QProcessEnvironment env = BusEnvironment();
    env.insert("TARVO_ENGINE_MODEL", "RG-1080/8");
    env.insert("TARVO_ENGINE_FAULTS", "delay=400");
    env.insert("QXELOG", JobLogs());
    env.insert("USER", "station");
    StartDaemon(env);
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
    QProcess station;
    ASSERT_TRUE(StartChildRole(station, env, "station-watching-its-window-through-a-run"));
    for (int i = 0; i < 600 && StationPid() != station.processId(); ++i)
        QThread::msleep(100);
    ASSERT_EQ(StationPid(), station.processId());

    const ProcessResult r =
        RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kSaveDuringRun), pattern, job, renamed}, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "B SaveQxFile JobRunning\nB SaveAqxFile JobRunning\n"
              "complete 0 passed 16 failed 0\n");

    ASSERT_TRUE(station.waitForFinished(60000));
    const QString out = QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_TRUE(out.contains("enabled during the run: none\n")) << out.toStdString();
    const QString jobTitle = "[Job - " + job + "]";
    EXPECT_TRUE(out.contains(QRegularExpression("title at the start: [^\n]*" + QRegularExpression::escape(jobTitle))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("title after: [^\n]*" + QRegularExpression::escape(jobTitle))))
        << out.toStdString();
    EXPECT_FALSE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(renamed + ".aqx"));
    // The run's summary names its job.
    const QStringList lines = BlackBox().split(QStringLiteral("\r\n"));
    QStringList names;
    QString heading;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.endsWith(':') && !trimmed.contains('\t'))
            heading = trimmed;
        if (heading == QLatin1String("Job:") && trimmed.section('\t', 0, 0).trimmed() == QLatin1String("Name:"))
            names << line.section('\t', -1).trimmed();
    }
    EXPECT_EQ(names.join('|').toStdString(), job.toStdString()) << BlackBox().right(3000).toStdString();
}

// Abort stops the run whoever began it, and a stop of a run the client did
// not begin is told in a status line (and so the black-box log) naming the
// client that stopped it and whose run it was; a client stopping its own
// job is not named there.
TEST_F(RunningJobBusTest, AStopOfAnotherClientsJobOrTheOperatorsRunNamesTheClientThatStoppedIt)
{
    SaveSettingValue("Tarvo", "Device", "NumDevices", "8");
    const struct
    {
        const char* mode;
        const char* stopper;
        const char* faults;
        const char* told; // %1 client A's name, %2 client B's; none when nothing is told
    } cases[] = {
        {"client", "other-jc", "delay=100",
         "The automation client %2 stopped the job of the automation client %1 (CJobControl.Abort)."},
        {"operator", "other-qx", "delay=100;start=300:1",
         "The automation client %2 stopped the operator's run (CQxProgrammer.Abort)."},
        {"client", "own", "delay=100", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.stopper);
        QFile::remove(EngineFolder() + "/DATALOG/BlackBox.log");
        StartBus(c.faults);
        const ProcessResult r = RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kStopOfAnothersRun),
                                           QString::fromLatin1(c.mode), QString::fromLatin1(c.stopper)},
                                          120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList out = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(out.size(), 3) << r.out.toStdString();
        EXPECT_EQ(out[2], "complete -1005");
        const QString a = out[0].section(' ', 1);
        const QString b = out[1].section(' ', 1);
        const QString log = BlackBox();
        if (c.told) {
            const QString told = QString::fromLatin1(c.told).replace("%1", a).replace("%2", b);
            EXPECT_EQ(log.count(told), 1) << told.toStdString() << "\n" << log.right(3000).toStdString();
        }
        EXPECT_EQ(log.count(" stopped the "), c.told ? 1 : 0) << log.right(3000).toStdString();
        EndBus();
    }
}

} // namespace
