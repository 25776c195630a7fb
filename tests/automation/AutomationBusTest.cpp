// The automation server as clients reach it: a private bus daemon of the
// test's own (its services folder holds the build's activation file), the
// station started by activation, gdbus and python3-dbus as the clients.
#include "FullDisk.h"
#include "PrivateBusTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

const QString kServer = QStringLiteral("/com/corvane/Tarvo");

class AutomationBusTest : public PrivateBusTest
{
protected:
    // Starts the bus; the station it activates gets this environment.
    void StartBus(const QString& faults = {})
    {
        QProcessEnvironment env = BusEnvironment();
        if (!faults.isEmpty())
            env.insert("TARVO_ENGINE_FAULTS", faults);
        StartDaemon(env);
    }

    // Creates an instance that stays after gdbus ends; its path.
    QString Create(const QString& cls)
    {
        const ProcessResult r = Call(kServer, "com.corvane.Tarvo.Server.Create", {cls, "true"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QRegularExpression("'(/[^']*)'").match(r.out).captured(1);
    }
    ProcessResult Python(const QString& script) { return RunPython({"-c", script}); }
    static QString BlackBox(const QString& engineFolder)
    {
        QFile log(engineFolder + "/DATALOG/BlackBox.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    using PrivateBusTest::BlackBox;
};

TEST_F(AutomationBusTest, CreateActivatesOneStationThatLaterCreatesReach)
{
    StartBus();
    const QString control = Create("CJobControl");
    EXPECT_EQ(control, "/com/corvane/Tarvo/CJobControl/1");
    const qint64 pid = StationPid();
    ASSERT_GT(pid, 0);

    // By identifier, in the same station.
    EXPECT_EQ(Create("{0a85cd13-b372-4dfa-8a23-0ec52816d341}"), "/com/corvane/Tarvo/CJobMonitor/2");
    EXPECT_EQ(StationPid(), pid);
    const ProcessResult list = Call(kServer, "com.corvane.Tarvo.Server.Instances");
    EXPECT_TRUE(list.out.contains("objectpath '/com/corvane/Tarvo/CJobControl/1', 'CJobControl'"))
        << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("'/com/corvane/Tarvo/CJobMonitor/2', 'CJobMonitor'"));

    // An instance carries only its own class's interface.
    const ProcessResult wrong = Call(control, "com.corvane.Tarvo.CJobMonitor.GetSystemInfo");
    EXPECT_NE(wrong.exitCode, 0);

    const ProcessResult unknown = Call(kServer, "com.corvane.Tarvo.Server.Create", {"CNothing", "true"});
    EXPECT_TRUE(unknown.err.contains("com.corvane.Tarvo.Error.UnknownClass")) << unknown.err.toStdString();

    // Kept instances are anyone's to release.
    EXPECT_EQ(Call(kServer, "com.corvane.Tarvo.Server.Release", {control}).exitCode, 0);
    const ProcessResult after = Call(kServer, "com.corvane.Tarvo.Server.Instances");
    EXPECT_FALSE(after.out.contains("CJobControl/1"));
    EXPECT_TRUE(after.out.contains("CJobMonitor/2"));
}

TEST_F(AutomationBusTest, JobControlErrorsCarryNameCodeAndText)
{
    StartBus();
    const QString control = Create("CJobControl");
    ASSERT_FALSE(control.isEmpty());
    const QString missing = tempPath("no such.qx");
    struct Case
    {
        QString method;
        QStringList args;
        QString error;
        QString message;
    };
    const QList<Case> cases{
        {"LoadQxFile",
         {missing},
         "CJOBCONTROL_E_FILENOTFOUND",
         "0x80040227 CJobControl: The file " + missing + " could not be accessed."},
        {"LoadPatternFile",
         {missing, "1"},
         "CJOBCONTROL_E_FILENOTFOUND",
         "0x80040227 CJobControl: The file " + missing + " could not be accessed."},
        // A type code that names no format is refused before the load.
        {"LoadPatternFile",
         {BinDir() + "/dbus-1/services/com.corvane.Tarvo.service", "18"},
         "CJOBCONTROL_E_ERRORLOADINGFILE",
         "0x80040228 CJobControl: There was a problem loading the pattern file."},
        {"SetJobParameter",
         {"DeviceCustomOptions.Blank Check", "enable"},
         "CJOBCONTROL_E_INVALIDPARAMVALUE",
         "0x80040222 CJobControl: The parameter value is invalid."},
        {"SaveAqxFile",
         {missing},
         "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED",
         "0x80040226 CJobControl: This method requires Tarvo to be in Autohandler mode."},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Call(control, "com.corvane.Tarvo.CJobControl." + c.method, c.args);
        EXPECT_NE(r.exitCode, 0) << c.method.toStdString();
        EXPECT_TRUE(r.err.contains("com.corvane.Tarvo.Error." + c.error)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // Each refusal was a status line of the station as well.
    QFile log(childEnvironment().value("XDG_DATA_HOME") + "/Corvane/QXEngine/DATALOG/BlackBox.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("CJobControl Error: The file " + missing + " could not be accessed."));
    EXPECT_TRUE(text.contains("CJobControl Error: This method requires Tarvo to be in Autohandler mode."));
}

TEST_F(AutomationBusTest, IntrospectionMatchesTheTypeLibrary)
{
    StartBus();
    for (const QString cls : {"CQxProgrammer", "CJobControl", "CJobMonitor"}) {
        const QString path = Create(cls);
        ASSERT_FALSE(path.isEmpty());
        const ProcessResult r = Gdbus({"introspect", "--xml", "--dest", kName, "--object-path", path});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Members with their argument signatures, from either side.
        const auto members = [&](const QString& xml) {
            QStringList out;
            QXmlStreamReader reader(xml);
            QString iface;
            QString current;
            while (!reader.atEnd()) {
                reader.readNext();
                if (!reader.isStartElement())
                    continue;
                const auto name = reader.attributes().value("name").toString();
                if (reader.name() == QLatin1String("interface"))
                    iface = name;
                else if (iface == "com.corvane.Tarvo." + cls
                         && (reader.name() == QLatin1String("method") || reader.name() == QLatin1String("signal")))
                    out << (current = reader.name().toString() + " " + name);
                else if (iface == "com.corvane.Tarvo." + cls && reader.name() == QLatin1String("arg"))
                    out.last() += " " + reader.attributes().value("direction").toString() + ":"
                        + reader.attributes().value("type").toString();
            }
            return out;
        };
        QFile xml(SourceDir() + "/src/automation/com.corvane.Tarvo." + cls + ".xml");
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        const QStringList expected = members(QString::fromUtf8(xml.readAll()));
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(members(r.out), expected) << cls.toStdString();
    }
}

TEST_F(AutomationBusTest, AClientsInstancesGoWithItUnlessKept)
{
    StartBus();
    ASSERT_FALSE(Create("CJobMonitor").isEmpty());
    // A Python client creates an instance of its own and ends without
    // releasing it (as a killed client would).
    const ProcessResult py = Python(R"(
import dbus
bus = dbus.SessionBus()
server = dbus.Interface(bus.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
path = server.Create('CQxProgrammer', False)
programmer = dbus.Interface(bus.get_object('com.corvane.Tarvo', path), 'com.corvane.Tarvo.CQxProgrammer')
print(path)
print(programmer.GetErrorMessage(0) is not None)
try:
    server.Release('/com/corvane/Tarvo/CJobMonitor/1')
    print('released')
except dbus.DBusException as e:
    print(e.get_dbus_name())
)");
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QStringList lines = py.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << py.out.toStdString();
    EXPECT_EQ(lines[0], "/com/corvane/Tarvo/CQxProgrammer/2");
    EXPECT_EQ(lines[1], "True");
    // The kept monitor could be released by anyone; it is gone now.
    EXPECT_EQ(lines[2], "released");

    QString list;
    for (int i = 0; i < 100; ++i) {
        list = Call(kServer, "com.corvane.Tarvo.Server.Instances").out;
        if (!list.contains("CQxProgrammer"))
            break;
        QThread::msleep(50);
    }
    EXPECT_FALSE(list.contains("CQxProgrammer")) << list.toStdString();
}

// A client that keeps an instance per job and never releases them: what one
// client holds, and what the station keeps of instances created to be kept,
// is bounded, each Create past it refused at once with its reason.
TEST_F(AutomationBusTest, WhatAClientHoldsAndWhatTheStationKeepsIsBounded)
{
    StartBus();
    const ProcessResult py = Python(R"(
import dbus, os, time
def server(bus):
    return dbus.Interface(bus.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
def create(srv, count):
    made, refused, said = 0, 0, ''
    for i in range(count):
        try:
            srv.Create('CJobMonitor', True)
            made += 1
        except dbus.DBusException as e:
            refused += 1
            said = e.get_dbus_name() + ': ' + e.get_dbus_message()
    return made, refused, said
start = time.monotonic()
made, refused, said = create(server(dbus.SessionBus()), 5000)
print(made, refused, said)
print(time.monotonic() - start < 60)
address = os.environ['DBUS_SESSION_BUS_ADDRESS']
for i in range(4):
    made, refused, said = create(server(dbus.bus.BusConnection(address)), 70)
    print(made, refused, said)
start = time.monotonic()
print(len(server(dbus.SessionBus()).Instances()), time.monotonic() - start < 1)
)");
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QString client = "com.corvane.Tarvo.Error.TooManyInstances: A client holds at most 64 instances; release "
                           "one first.";
    const QString station = "com.corvane.Tarvo.Error.TooManyInstances: The station keeps at most 256 instances "
                            "created to be kept; release one first.";
    EXPECT_EQ(py.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"64 4936 " + client, "True", "64 6 " + client, "64 6 " + client, "64 6 " + client,
                           "0 70 " + station, "256 True"}));
}

// The file names a client gives: only a full path the system can take. A
// name past the system's bounds is refused at once, as such, and goes into
// no status line or log whole; a relative name is refused rather than
// resolved against the station's working folder; a line end in a name
// writes no line of its own into the black-box log.
TEST_F(AutomationBusTest, AClientsFileNamesAreFullPathsTheSystemTakes)
{
    StartBus();
    ASSERT_FALSE(Create("CJobMonitor").isEmpty());
    const qint64 pid = StationPid();
    ASSERT_GT(pid, 0);
    const QString stationFolder = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
    ASSERT_FALSE(stationFolder.isEmpty());
    const qint64 logBefore = BlackBox().size();
    const ProcessResult py = Python(R"(
import dbus, time
bus = dbus.SessionBus()
server = dbus.Interface(bus.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
path = server.Create('CJobControl', False)
control = dbus.Interface(bus.get_object('com.corvane.Tarvo', path), 'com.corvane.Tarvo.CJobControl')
cases = [
    ('LoadQxFile', ['/tmp/' + 'a' * (1 << 20)]),
    ('LoadPatternFile', ['/tmp/' + 'b' * 300 + '/x.hex', dbus.Int32(1)]),
    ('SaveQxFile', ['../../client.qx']),
    ('SaveQxFile', ['~/client.qx']),
    ('LoadQxFile', ['relative.qx']),
    ('LoadQxFile', ['/tmp/none\r\n2026-01-01 00:00:00  forged.qx']),
]
for method, args in cases:
    start = time.monotonic()
    try:
        getattr(control, method)(*args)
        print(method, 'taken')
    except dbus.DBusException as e:
        print(method, e.get_dbus_name().split('.')[-1], len(e.get_dbus_message()) < 1000,
              time.monotonic() - start < 2, e.get_dbus_message()[-90:])
server.Release(path)
)");
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QStringList lines = py.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << py.out.toStdString();
    const struct
    {
        const char* start;
        const char* end;
    } expected[] = {
        {"LoadQxFile CJOBCONTROL_E_FILENOTFOUND True True",
         "is longer (1048581 bytes) than the system takes (4095 bytes)."},
        {"LoadPatternFile CJOBCONTROL_E_FILENOTFOUND True True",
         "has a part longer (300 bytes) than the system takes (255 bytes)."},
        {"SaveQxFile CJOBCONTROL_E_ERRORSAVINGFILE True True",
         "the station takes only full paths (beginning with \"/\") from a client."},
        {"SaveQxFile CJOBCONTROL_E_ERRORSAVINGFILE True True",
         "the station takes only full paths (beginning with \"/\") from a client."},
        {"LoadQxFile CJOBCONTROL_E_FILENOTFOUND True True",
         "the station takes only full paths (beginning with \"/\") from a client."},
        {"LoadQxFile CJOBCONTROL_E_FILENOTFOUND True True",
         "/tmp/none\\r\\n2026-01-01 00:00:00  forged.qx could not be accessed."},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QLatin1String(expected[i].start))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(QLatin1String(expected[i].end))) << lines[i].toStdString();
    }
    // Nothing written where a relative name would have led.
    EXPECT_FALSE(QFileInfo::exists(stationFolder + "/../../client.qx"));
    EXPECT_FALSE(QFileInfo::exists(stationFolder + "/~"));
    // The log took the refusals, each one line, none of the long name whole.
    const QString log = BlackBox();
    EXPECT_LT(log.size() - logBefore, 20000);
    EXPECT_FALSE(log.contains("\n2026-01-01 00:00:00  forged.qx")) << log.toStdString();
    EXPECT_TRUE(log.contains("none\\r\\n2026-01-01 00:00:00  forged.qx could not be accessed.")) << log.toStdString();
}

// A file that is there, whose name carries a line end: the station tries
// it, and every line naming it stays one line (no forged, time-stamped
// log line).
TEST_F(AutomationBusTest, AFileNameWithALineEndStaysOneLineInTheLog)
{
    StartBus();
    ASSERT_FALSE(Create("CJobMonitor").isEmpty());
    const QString file = tempPath("job\r\n2026-01-01 00:00:00  forged.qx");
    {
        QFile notAJob(file);
        ASSERT_TRUE(notAJob.open(QIODevice::WriteOnly));
        notAJob.write("not a job\n");
    }
    const ProcessResult py = RunPython({"-c", R"(
import dbus, sys
bus = dbus.SessionBus()
server = dbus.Interface(bus.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
path = server.Create('CJobControl', False)
control = dbus.Interface(bus.get_object('com.corvane.Tarvo', path), 'com.corvane.Tarvo.CJobControl')
try:
    control.LoadQxFile(sys.argv[1])
    print('taken')
except dbus.DBusException as e:
    print(e.get_dbus_name().split('.')[-1])
server.Release(path)
)",
                                        file});
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    EXPECT_EQ(py.out.trimmed(), "CJOBCONTROL_E_ERRORLOADINGFILE") << py.out.toStdString();
    const QString log = BlackBox();
    EXPECT_FALSE(log.contains("\n2026-01-01 00:00:00  forged.qx")) << log.toStdString();
    EXPECT_TRUE(log.contains("job\\r\\n2026-01-01 00:00:00  forged.qx")) << log.toStdString();
}

TEST_F(AutomationBusTest, AnotherClientsInstanceCannotBeReleased)
{
    StartBus();
    // gdbus is a second client: it may not release the Python client's instance.
    const ProcessResult direct = Python(R"(
import dbus, os, subprocess
bus = dbus.SessionBus()
server = dbus.Interface(bus.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
path = server.Create('CJobControl', False)
r = subprocess.run(['gdbus', 'call', '--session', '--dest', 'com.corvane.Tarvo', '--object-path',
                    '/com/corvane/Tarvo', '--method', 'com.corvane.Tarvo.Server.Release', path],
                   capture_output=True, text=True)
print('AccessDenied' in r.stderr)
server.Release(path)
print(len(server.Instances()))
)");
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    EXPECT_EQ(direct.out.split('\n', Qt::SkipEmptyParts), (QStringList{"True", "0"}));
}

TEST_F(AutomationBusTest, AFailedStartUpAnswersStartupFailedAndLeavesNoProcess)
{
    StartBus("load=126");
    const ProcessResult r = Call(kServer, "com.corvane.Tarvo.Server.Create", {"CJobControl", "true"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("com.corvane.Tarvo.Error.StartupFailed")) << r.err.toStdString();
    qint64 pid = 1;
    for (int i = 0; i < 100 && pid > 0; ++i) {
        pid = StationPid();
        QThread::msleep(50);
    }
    EXPECT_EQ(pid, 0);
}

TEST_F(AutomationBusTest, AKilledStationIsStartedAgainByTheNextCall)
{
    StartBus();
    ASSERT_FALSE(Create("CJobMonitor").isEmpty());
    const qint64 first = StationPid();
    ASSERT_GT(first, 0);
    ::kill(pid_t(first), SIGKILL);
    for (int i = 0; i < 100 && StationPid() == first; ++i)
        QThread::msleep(50);
    EXPECT_EQ(Create("CJobMonitor"), "/com/corvane/Tarvo/CJobMonitor/1");
    const qint64 second = StationPid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
}

TEST_F(AutomationBusTest, AStationTheUserStartedServesTheBusAndKeepsActivationOut)
{
    StartBus();
    QProcessEnvironment env = m_daemon.processEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
    env.insert("TARVO_TEST_CLOSE_AFTER_MS", "20000");
    env.insert("TARVO_REPORT_SHOWN", "1");
    QProcess station;
    station.setProcessEnvironment(env);
    station.start(BinDir() + "/tarvo", {});
    ASSERT_TRUE(station.waitForStarted());
    QString owner;
    for (int i = 0; i < 300 && owner.isEmpty(); ++i) {
        if (StationPid() == station.processId())
            owner = "station";
        else
            QThread::msleep(50);
    }
    ASSERT_EQ(owner, "station");
    EXPECT_EQ(Create("CJobMonitor"), "/com/corvane/Tarvo/CJobMonitor/1");
    EXPECT_EQ(StationPid(), station.processId());

    // A start by activation while it runs: one line, exit 1, the name stays.
    const ProcessResult second = RunProgram(BinDir() + "/tarvo", {"-Embedding"}, env, 20000);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err.trimmed().split('\n').filter("tarvo:").size(), 1) << second.err.toStdString();
    EXPECT_EQ(StationPid(), station.processId());

    station.kill();
    station.waitForFinished();
}

// A station started by the bus where it cannot stand ends at once with one
// line on stderr (the bus daemon's, which the started station shares), and
// the client's Create fails at once instead of waiting out its 25 s: with no
// display to open or one named that does not open (no crash), and beside a
// station of another session on the same engine folder (no "Instance Error"
// box that nobody answers; the running station's black-box log says why,
// and is otherwise left as it was).
TEST_F(AutomationBusTest, ABusStartThatCannotStandEndsAtOnceWithOneLine)
{
    struct Case
    {
        const char* what;
        const char* line;
    };
    for (const Case& c : {Case{"no display", "tarvo: no display to open"},
                          Case{"no X server", "tarvo: no display to open (the X display \":987\" does not open)"},
                          Case{"engine folder held", "tarvo: a station is already running on the engine folder"}}) {
        SCOPED_TRACE(c.what);
        const bool engineFolderHeld = QByteArray(c.what) == "engine folder held";
        // The bus's session: boxes are real (none is answered by a script).
        QProcessEnvironment env = childEnvironment();
        env.insert("TARVO_UI_LOG", tempPath("ui.log"));
        QProcess other;
        QString heldLogBefore;
        if (!engineFolderHeld) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                env.remove(name);
            if (QByteArray(c.what) == "no X server")
                env.insert("DISPLAY", ":987");
        } else {
            // The other session's station, on the same engine folder, with a
            // runtime folder (per-session lock) of its own.
            QProcessEnvironment otherEnv = childEnvironment();
            otherEnv.insert("XDG_RUNTIME_DIR", tempPath("other-runtime"));
            otherEnv.insert("TARVO_REPORT_SHOWN", "1");
            otherEnv.insert("TARVO_UI_SCRIPT", "/dev/null");
            QDir().mkpath(tempPath("other-runtime"));
            other.setProcessEnvironment(otherEnv);
            other.start(BinDir() + "/tarvo", {});
            ASSERT_TRUE(other.waitForStarted());
            QByteArray shown;
            for (QDeadlineTimer deadline(60000); !shown.contains("shown\n") && !deadline.hasExpired();) {
                other.waitForReadyRead(100);
                shown += other.readAllStandardOutput();
            }
            ASSERT_TRUE(shown.contains("shown\n")) << shown.constData();
            heldLogBefore = BlackBox();
        }
        StartDaemon(env);

        QElapsedTimer clock;
        clock.start();
        const ProcessResult r = Call(kServer, "com.corvane.Tarvo.Server.Create", {"CJobMonitor", "true"});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_LT(clock.elapsed(), 15000) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Timeout")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("ChildSignaled")) << r.err.toStdString();
        // The started station has ended, and said why in one line.
        for (QDeadlineTimer deadline(10000); StationPid() != 0 && !deadline.hasExpired();)
            QThread::msleep(50);
        EXPECT_EQ(StationPid(), 0);
        // gdbus asks for the object's description before its call: each of
        // the two may start a station, and each start says one line.
        QString daemonErr;
        const auto starts = [&] { return daemonErr.count("Activating service name='com.corvane.Tarvo'"); };
        for (QDeadlineTimer deadline(10000);
             (starts() == 0 || daemonErr.count("tarvo:") < starts()) && !deadline.hasExpired();) {
            m_daemon.waitForReadyRead(100);
            daemonErr += QString::fromUtf8(m_daemon.readAllStandardError());
        }
        const QStringList lines = daemonErr.split('\n').filter("tarvo:");
        ASSERT_GE(lines.size(), 1) << daemonErr.toStdString();
        EXPECT_EQ(lines.size(), starts()) << daemonErr.toStdString();
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(c.line)) << line.toStdString();
        if (engineFolderHeld) {
            // One line for each start, after what the running station wrote.
            const QString log = BlackBox();
            ASSERT_TRUE(log.startsWith(heldLogBefore)) << log.toStdString();
            const QStringList added = log.mid(heldLogBefore.size()).split("\r\n", Qt::SkipEmptyParts);
            EXPECT_EQ(added.size(), starts()) << log.toStdString();
            for (const QString& line : added)
                EXPECT_TRUE(line.endsWith("  A station started by automation was refused: this station runs on the "
                                          "engine folder "
                                          + EngineFolder() + "."))
                    << line.toStdString();
        }
        QFile ui(tempPath("ui.log"));
        EXPECT_FALSE(ui.exists()) << (ui.open(QIODevice::ReadOnly) ? ui.readAll().constData() : "");

        if (other.state() != QProcess::NotRunning) {
            EXPECT_EQ(other.state(), QProcess::Running);
            ::kill(pid_t(other.processId()), SIGTERM);
            EXPECT_TRUE(other.waitForFinished(30000));
            EXPECT_EQ(other.exitCode(), 0);
        }
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
    }
}

// A station the bus starts waits on no box (nobody is there to answer one):
// an engine folder that cannot be written (full, with another device than the
// station's; engine.ini immutable) or a log folder that cannot be made
// (DATALOG a plain file). The client's Create is answered within seconds, and
// what a box would have said is on stderr (the bus daemon's) or in the log.
TEST_F(AutomationBusTest, ABusStartWaitsOnNoBox)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    enum class Fault { FullFolder, ImmutableIni, DatalogAFile };
    struct Case
    {
        const char* what;
        Fault fault;
        const char* told;
    };
    const Case cases[] = {
        {.what = "engine folder full", .fault = Fault::FullFolder, .told = "The engine settings cannot be saved"},
        {.what = "engine.ini not replaceable",
         .fault = Fault::ImmutableIni,
         .told = "The engine settings cannot be saved"},
        {.what = "DATALOG a file", .fault = Fault::DatalogAFile, .told = "Cannot create BlackBox log file."},
    };
    SelectDeviceAtStart("AM27C512");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bus's session: boxes are real (none is answered by a script),
        // and the engine shows its messages.
        QProcessEnvironment env = childEnvironment();
        const QString data = c.fault == Fault::FullFolder ? disk.Path("data") : tempPath(QString("data%1").arg(++n));
        env.insert("XDG_DATA_HOME", data);
        ASSERT_TRUE(QDir().mkpath(data + "/dbus-1/services"));
        ASSERT_TRUE(QFile::copy(BinDir() + "/dbus-1/services/com.corvane.Tarvo.service",
                                data + "/dbus-1/services/com.corvane.Tarvo.service"));
        const QString engine = data + "/Corvane/QXEngine";
        ASSERT_TRUE(QDir().mkpath(engine));
        QFile ini(engine + "/engine.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Engine]\nShowErrorMessages=true\n\n[Station]\nModelIndex=0\nPort=1\nMasterSite=1\n"
                  "Device=AT28C256\nSiteCount=1\n");
        ini.close();
        if (c.fault == Fault::DatalogAFile) {
            QFile datalog(engine + "/DATALOG");
            ASSERT_TRUE(datalog.open(QIODevice::WriteOnly));
        }
        const auto mutableAgain = qScopeGuard([&] { QProcess::execute("chattr", {"-i", ini.fileName()}); });
        if (c.fault == Fault::ImmutableIni) {
            ASSERT_EQ(QProcess::execute("chattr", {"+i", ini.fileName()}), 0);
        }
        if (c.fault == Fault::FullFolder) {
            ASSERT_TRUE(disk.Fill());
        }
        StartDaemon(env);

        QElapsedTimer clock;
        clock.start();
        const ProcessResult r = Call(kServer, "com.corvane.Tarvo.Server.Create", {"CJobMonitor", "true"});
        EXPECT_LT(clock.elapsed(), 5000) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Timeout")) << r.err.toStdString();
        QString daemonErr;
        for (QDeadlineTimer deadline(5000);
             !daemonErr.contains(c.told) && !BlackBox(engine).contains(c.told) && !deadline.hasExpired();) {
            m_daemon.waitForReadyRead(100);
            daemonErr += QString::fromUtf8(m_daemon.readAllStandardError());
        }
        EXPECT_TRUE(daemonErr.contains(c.told) || BlackBox(engine).contains(c.told)) << daemonErr.toStdString();
        if (const qint64 pid = StationPid(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
    }
}

// A station the bus started lives as long as its bus: a client creates and
// releases an instance and ends, then the bus goes (its session ended). The
// station closes as when it is told to, and the engine folder is free for
// the next session's station.
TEST_F(AutomationBusTest, AStationTheBusStartedClosesWhenItsBusIsGone)
{
    // The station is the bus daemon's child: once the daemon has gone, this
    // test takes it over, and so learns how it ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    StartBus();
    const QString control = Create("CJobControl");
    ASSERT_FALSE(control.isEmpty());
    EXPECT_EQ(Call(kServer, "com.corvane.Tarvo.Server.Release", {control}).exitCode, 0);
    const pid_t station = pid_t(StationPid());
    ASSERT_GT(station, 0);

    m_daemon.terminate();
    ASSERT_TRUE(m_daemon.waitForFinished());
    m_address.clear();
    QElapsedTimer sinceBusGone;
    sinceBusGone.start();
    int status = 0;
    pid_t ended = 0;
    // Until the daemon's end is seen the station is not this test's child.
    while (ended != station && sinceBusGone.elapsed() < 15000) {
        ended = ::waitpid(station, &status, WNOHANG);
        if (ended != station)
            QThread::msleep(20);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (ended != station) {
        ::kill(station, SIGKILL);
        ::waitpid(station, nullptr, 0);
    }
    ASSERT_EQ(ended, station) << "the station outlives its bus";
    EXPECT_LT(sinceBusGone.elapsed(), 5000);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const QString log = BlackBox();
    EXPECT_TRUE(log.contains("The automation bus is gone; the station closes.")) << log.toStdString();
    EXPECT_EQ(log.count("Application Tarvo is being shut down!"), 1) << log.toStdString();
    EXPECT_TRUE(log.endsWith("System has been shut down successfully!\r\n")) << log.toStdString();

    StartBus();
    EXPECT_EQ(Create("CJobMonitor"), "/com/corvane/Tarvo/CJobMonitor/1");
}

TEST_F(AutomationBusTest, AMonitorInAnotherProcessFollowsAControlledJob)
{
    StartBus();
    const ProcessResult job = Python(kJobClientPrelude + R"(
events = []
def on(name):
    def handler(*args):
        events.append(name + '(' + ','.join(str(int(x)) for x in args) + ')')
        if sum(e.split('(')[0].endswith('NotifyJobComplete') for e in events) == 2:
            loop.quit()
    return handler
for sig in ('NotifySocketActive', 'NotifySocketPassed', 'NotifySocketFailed', 'NotifyJobComplete'):
    bus.add_signal_receiver(on('monitor.' + sig), sig, 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(on('control.NotifyJobComplete'), 'NotifyJobComplete', 'com.corvane.Tarvo.CJobControl',
                        path=control)
jc.BeginJob(2)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
print('\n'.join(events))
)");
    ASSERT_EQ(job.exitCode, 0) << job.err.toStdString();
    // A fresh station has no device: the job ends at once with -1003, and
    // each side hears it once.
    EXPECT_EQ(job.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"control.NotifyJobComplete(-1003)", "monitor.NotifyJobComplete(-1003)"}));
}

} // namespace
