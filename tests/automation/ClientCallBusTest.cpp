// A client's calls over a private bus, with nobody at the station's screen
// (real boxes, offscreen): a call that would show a box is answered at once
// with its error and shows none, and a client that leaves while its call
// waits in a box (a station whose client work shows the operator's boxes)
// frees nothing that call still uses.
#include "ChildRole.h"
#include "PeakMemory.h"
#include "PrivateBusTest.h"

#include "automation/CJobControlImpl.h"
#include "mainwindow/frmMain.h"
#include "platform/AppInfo.h"
#include "settings/SettingsStore.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

const QString kServer = QStringLiteral("/com/corvane/Tarvo");

// Calls each [class, member, arguments] of argv[1] (JSON) on objects of its
// own, and prints the member, "ok" or the error's last name, and the
// seconds the answer took.
const char kCaller[] = R"(
import sys, time, json, dbus
bus = dbus.SessionBus()
server = dbus.Interface(bus.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
objects = {}
def of(cls):
    if cls not in objects:
        path = server.Create(cls, False)
        objects[cls] = dbus.Interface(bus.get_object('com.corvane.Tarvo', path), 'com.corvane.Tarvo.' + cls)
    return objects[cls]
for cls, member, args in json.loads(sys.argv[1]):
    o = of(cls)
    t = time.monotonic()
    try:
        getattr(o, member)(*args, timeout=float(sys.argv[2]))
        out = 'ok'
    except dbus.DBusException as e:
        out = e.get_dbus_name().split('.')[-1]
    print('%s %s %.2f' % (member, out, time.monotonic() - t), flush=True)
)";

// The operator at the station (a child of this test program, the station's
// real entry and loop): opens Sealbook > Change Password and types a new
// password; a client's job then runs inside that dialog's loop. Once the
// job, seen waiting in its "Insert next device" box, has ended, it prints
// whether the dialog is still open and its text, and ends the station.
class PasswordTypist : public QObject
{
public:
    PasswordTypist()
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start();
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        switch (m_step) {
        case 0:
            if (LastStartUpOutcome() != StartUpOutcome::Started || !gMainForm || !gMainForm->isVisible()
                || QThread::currentThread()->loopLevel() != 1)
                return;
            m_step = 1;
            QTimer::singleShot(0, gMainForm, [] { gMainForm->mnuJobChangePassword->trigger(); });
            return;
        case 1:
            if (!modal || modal->objectName() != QLatin1String("frmSKPwd"))
                return;
            m_dialog = qobject_cast<QDialog*>(modal);
            m_dialog->findChild<QLineEdit*>(QStringLiteral("txtNewSKPwd"))->setText(QStringLiteral("newpass1"));
            m_step = 2;
            Say("dialog open");
            return;
        case 2:
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->text().contains("Insert next device"))
                m_step = 3;
            return;
        case 3:
            if (CJobControlImpl::Instance().ClientJob())
                return;
            m_step = 4;
            // Whatever the job's end still closes has had its time.
            QTimer::singleShot(500, this, [this] {
                const bool open = m_dialog && m_dialog->isVisible();
                Say(QStringLiteral("dialog %1 text %2")
                        .arg(open ? "open" : "gone",
                             m_dialog ? m_dialog->findChild<QLineEdit*>(QStringLiteral("txtNewSKPwd"))->text()
                                      : QString()));
                if (open)
                    m_dialog->reject();
                QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            });
            return;
        default: return;
        }
    }
    static void Say(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    QTimer m_poll;
    int m_step = 0;
    QPointer<QDialog> m_dialog;
};

const ChildRole kTypist("station-with-the-operators-dialog", [](const QStringList&) {
    appinfo::SetApplicationTitleForTests(QStringLiteral("Tarvo"));
    SetComponentFolder(BinDir());
    SetRawCommandLineText(QStringLiteral("-device AM27C512"));
    PasswordTypist typist;
    return Main();
});

class ClientCallBusTest : public PrivateBusTest
{
protected:
    QString UiLog() const
    {
        QFile log(tempPath("ui.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(tempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }
    // The environment of a station nobody answers: real boxes (they would
    // wait), each logged once it is answered.
    // The station this test starts itself is the one on the bus: a call
    // before it holds the name must not start another.
    void NoActivation()
    {
        QFile::remove(childEnvironment().value("XDG_DATA_HOME") + "/dbus-1/services/com.corvane.Tarvo.service");
    }
    QProcessEnvironment UnattendedEnvironment()
    {
        QProcessEnvironment env = BusEnvironment();
        env.remove("TARVO_UI_SCRIPT");
        env.insert("TARVO_ENGINE_FAULTS", "delay=0");
        return env;
    }
};

// A malformed Intel HEX file: a record that says 16 bytes, and a cut line.
const QByteArray kMalformedHex(":10000000FFFFFFFF\n:1000");
// Eight bytes at address 0, and eight at 0x20000, past the end of a 64 KiB
// device's buffer.
const QByteArray kEightBytesHex(":080000000102030405060708D4\n:00000001FF\n");
const QByteArray kPastTheDeviceHex(":020000040002F8\n:080000000102030405060708D4\n:00000001FF\n");

TEST_F(ClientCallBusTest, ACallThatWouldShowABoxIsAnsweredAtOnceWithItsErrorAndShowsNone)
{
    const QString malformed = WriteFile("malformed.hex", kMalformedHex);
    const QString eightBytes = WriteFile("eight.hex", kEightBytesHex);
    const QString pastTheDevice = WriteFile("past.hex", kPastTheDeviceHex);
    const QString longTopic(100000, QLatin1Char('t'));
    struct Row
    {
        const char* cls;
        const char* member;
        QJsonArray args;
        const char* answer; // "ok" or the error's name
        const char* logged; // the box's text, in the black-box log instead; none when no box would show
    };
    const char* const kLoadError = "CJOBCONTROL_E_ERRORLOADINGFILE";
    const char* const kFileLoading = "Error loading the file!";

    // With none selected first (a fresh station: the load has no buffer),
    // then with a device.
    for (const bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "no device");
        // Each box the engine's refusal of a pattern file would show is the
        // "File Loading" box. The rows run in turn in one client on one
        // station: the STAPL row, whose refusal also sets the default
        // configuration (the device is dropped), goes last.
        const char* const soundLoad = device ? "ok" : kLoadError;
        const Row rows[] = {
            {"CJobControl", "LoadPatternFile", {malformed, 1}, kLoadError, kFileLoading},
            // A format this engine does not read (POF).
            {"CJobControl", "LoadPatternFile", {eightBytes, 4}, kLoadError, kFileLoading},
            {"CJobControl", "LoadPatternFile", {pastTheDevice, 1}, kLoadError, kFileLoading},
            // A sound file loads when there is a buffer to take it.
            {"CJobControl", "LoadPatternFile", {eightBytes, 1}, soundLoad, device ? nullptr : kFileLoading},
            // No help viewer under the offscreen platform: the SysInfo box.
            {"CQxProgrammer", "LaunchHelp", {longTopic}, "ok", "Help cannot be displayed because no viewer"},
            {"CJobControl", "LoadPatternFile", {malformed, 16}, kLoadError, kFileLoading},
        };
        QJsonArray calls;
        for (const Row& row : rows)
            calls.append(QJsonArray{row.cls, row.member, row.args});
        const QString callsText = QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact));

        if (device)
            SelectDeviceAtStart("AM27C512");
        else
            SaveSettingValue("Tarvo", "Device", "DevSelected", false);
        QDir().mkpath(EngineFolder());
        QFile::remove(EngineFolder() + "/DATALOG/BlackBox.log");
        StartDaemon(UnattendedEnvironment());
        const ProcessResult r = RunPython({"-c", kCaller, callsText, "5"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList answers = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(answers.size(), qsizetype(std::size(rows))) << r.out.toStdString();
        const QString log = BlackBox();
        // Each row's text is logged after the texts of the rows before it:
        // one row's line does not stand for another's.
        qsizetype logged = 0;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const QStringList words = answers[i].split(' ');
            EXPECT_EQ((words.value(0) + " " + words.value(1)).toStdString(),
                      std::string(rows[i].member) + " " + rows[i].answer);
            EXPECT_LT(words.value(2).toDouble(), 1.0) << answers[i].toStdString();
            if (!rows[i].logged)
                continue;
            const qsizetype at = log.indexOf(QLatin1String(rows[i].logged), logged);
            EXPECT_GE(at, 0) << "row " << i << ": " << rows[i].logged;
            if (at >= 0)
                logged = at + 1;
        }
        EXPECT_EQ(UiLog(), QString());
        // The topic is cut in its line of the log.
        EXPECT_TRUE(log.contains("Help topic \"" + longTopic.left(200) + "... (100000 characters)\" not opened"))
            << log.right(2000).toStdString();
        for (const QString& line : log.split('\n'))
            EXPECT_LT(line.size(), 1000) << line.left(100).toStdString();
        // The next station on the same bus.
        if (const qint64 pid = StationPid(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        for (int i = 0; i < 200 && StationPid() != 0; ++i)
            QThread::msleep(50);
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
    }
}

// A client's pattern file of 1 GiB on a 64 KiB device, as text and as
// binary: refused within a second, and the station's peak memory stays
// where it was.
TEST_F(ClientCallBusTest, AHugePatternFileIsRefusedAtOnceAndTheStationStaysSmall)
{
    const QString eightBytes = WriteFile("eight.hex", kEightBytesHex);
    const QString hugeHex = WriteFile("huge.hex", kEightBytesHex);
    const QString hugeBin = WriteFile("huge.bin", QByteArray());
    for (const QString& path : {hugeHex, hugeBin}) {
        QFile file(path);
        ASSERT_TRUE(file.resize(qint64(1) << 30)); // a hole: no disk
    }
    SelectDeviceAtStart("AM27C512");
    StartDaemon(UnattendedEnvironment());
    // The station the first call starts, its peak memory once it stands.
    // Each [class, member, arguments] a load of the file as the format.
    const auto calls = [](const QList<QPair<QString, int>>& loads) {
        QJsonArray list;
        for (const auto& [path, type] : loads)
            list.append(QJsonArray{"CJobControl", "LoadPatternFile", QJsonArray{path, type}});
        return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    };
    const ProcessResult first = RunPython({"-c", kCaller, calls({{eightBytes, 1}}), "30"});
    ASSERT_EQ(first.out.split(' ').value(1), "ok") << first.out.toStdString() << first.err.toStdString();
    const qint64 pid = StationPid();
    ASSERT_GT(pid, 0);
    const qint64 before = PeakKiB(pid);

    const ProcessResult r = RunPython({"-c", kCaller, calls({{hugeHex, 1}, {hugeHex, 255}, {hugeBin, 0}}), "30"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList answers = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(answers.size(), 3) << r.out.toStdString();
    for (const QString& answer : answers) {
        EXPECT_EQ(answer.split(' ').value(1), "CJOBCONTROL_E_ERRORLOADINGFILE") << answer.toStdString();
        EXPECT_LT(answer.split(' ').value(2).toDouble(), 1.0) << answer.toStdString();
    }
    const QString log = BlackBox();
    EXPECT_TRUE(log.contains(hugeHex + ": cannot be read (it is larger (1073741824 bytes)"))
        << log.right(2000).toStdString();
    EXPECT_TRUE(log.contains(hugeBin + ": the data for address 0x10000 lies past the end of the buffer"))
        << log.right(2000).toStdString();
    const qint64 after = PeakKiB(pid);
    std::printf("station peak memory: %lld KiB before the huge files, %lld KiB after\n", before, after);
    EXPECT_LT(after - before, 100 * 1024) << "KiB";
}

TEST_F(ClientCallBusTest, AClientLeavingDuringItsCallFreesNothingTheCallUses)
{
    // The station shows the client's boxes; its one client loads a
    // malformed file, and leaves while the "File Loading" box is open.
    SetSilentClientJobs(false);
    SelectDeviceAtStart("AM27C512");
    const QString malformed = WriteFile("garbage.hex", "garbage");
    NoActivation();
    QProcessEnvironment env = UnattendedEnvironment();
    env.insert("TARVO_REPORT_SHOWN", "1");
    StartDaemon(env);
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
    QProcess station;
    station.setProcessEnvironment(env);
    station.start(BinDir() + "/tarvo", {"-device", "AM27C512"});
    ASSERT_TRUE(station.waitForStarted());
    QString stationOut;
    const auto waitForOut = [&](const QString& text) {
        QElapsedTimer clock;
        clock.start();
        while (!stationOut.contains(text) && clock.elapsed() < 60000 && station.state() == QProcess::Running) {
            station.waitForReadyRead(100);
            stationOut += QString::fromUtf8(station.readAllStandardOutput());
        }
        return stationOut.contains(text);
    };
    // The station is on the bus once it holds the name.
    for (int i = 0; i < 600 && StationPid() != station.processId(); ++i)
        QThread::msleep(100);
    ASSERT_EQ(StationPid(), station.processId());

    QProcess client;
    QProcessEnvironment clientEnv = childEnvironment();
    clientEnv.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
    client.setProcessEnvironment(clientEnv);
    client.start("/usr/bin/python3",
                 {"-c", kCaller, QString(R"([["CJobControl", "LoadPatternFile", ["%1", 1]]])").arg(malformed), "60"});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(waitForOut("box open: File Loading")) << stationOut.toStdString();
    client.kill();
    client.waitForFinished();

    // Its call ended with it: the box took its cancel answer, not at the end.
    QElapsedTimer clock;
    clock.start();
    while (!UiLog().contains("File Loading") && clock.elapsed() < 30000)
        QThread::msleep(50);
    EXPECT_TRUE(UiLog().contains("File Loading\t    Error loading the file!     \t16\t1")) << UiLog().toStdString();

    // A second client's job of one runs to its end.
    const char kSecond[] = R"(
for sig in ('NotifyJobComplete',):
    bus.add_signal_receiver(on('complete'), sig, 'com.corvane.Tarvo.CJobControl', path=control)
jc.BeginJob(1)
print('begun', flush=True)
GLib.timeout_add_seconds(30, loop.quit)
loop.run()
)";
    const ProcessResult second = RunPython({"-c", kJobClientPrelude + kSignalPrinter + QString::fromLatin1(kSecond)});
    EXPECT_EQ(second.out, "begun\ncomplete 0\n") << second.err.toStdString();

    // The station ends as told, cleanly.
    station.terminate();
    ASSERT_TRUE(station.waitForFinished(60000));
    stationOut += QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0) << QString::fromUtf8(station.readAllStandardError()).toStdString();
}

TEST_F(ClientCallBusTest, AClientsAbortOrLeavingCancelsItsJobsBoxAndKeepsTheOperatorsDialog)
{
    // The station shows the client's boxes: its job of twenty waits at
    // "Insert next device", inside the operator's open dialog.
    SetSilentClientJobs(false);
    SelectDeviceAtStart("AM27C512");
    NoActivation();
    for (const char* how : {"abort", "leave"}) {
        SCOPED_TRACE(how);
        QFile::remove(tempPath("ui.log"));
        QProcessEnvironment env = UnattendedEnvironment();
        env.insert("TARVO_ENGINE_FAULTS", "delay=100");
        StartDaemon(env);
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        QProcess station;
        ASSERT_TRUE(StartChildRole(station, env, "station-with-the-operators-dialog"));
        QString stationOut;
        QElapsedTimer clock;
        clock.start();
        while (!stationOut.contains("dialog open") && clock.elapsed() < 60000 && station.state() == QProcess::Running) {
            station.waitForReadyRead(100);
            stationOut += QString::fromUtf8(station.readAllStandardOutput());
        }
        ASSERT_TRUE(stationOut.contains("dialog open")) << stationOut.toStdString();
        for (int i = 0; i < 600 && StationPid() != station.processId(); ++i)
            QThread::msleep(100);

        // Half a second after its first device passed, the client aborts
        // its job or leaves; its monitor on another connection hears the end.
        const ProcessResult r =
            RunSessionClients("held", QJsonObject{{"quantity", 20}, {"how", how}, {"after", "passed"}});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("B monitor complete -1005")) << r.out.toStdString();

        ASSERT_TRUE(station.waitForFinished(60000));
        stationOut += QString::fromUtf8(station.readAllStandardOutput());
        EXPECT_TRUE(stationOut.contains("dialog open text newpass1")) << stationOut.toStdString();
        EXPECT_EQ(station.exitCode(), 0);
        // The job's box took its Cancel answer.
        EXPECT_TRUE(UiLog().contains("\tInsert next device\t1\t2")) << UiLog().toStdString();
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
    }
}

} // namespace
