// A window the operator opened before a client's call, confirmed while the
// client's job runs or after the client loaded a locked job: the write of
// the job is refused at the engine's door and told once, and the job keeps
// what it had (a real station on a private bus, real windows offscreen, a
// python3 client).
#include "ChildRole.h"
#include "InProcessEngine.h"
#include "IntelHexText.h"
#include "PrivateBusTest.h"

#include "automation/CJobControlImpl.h"
#include "mainwindow/frmMain.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "settings/ProgrammerClass.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

const QString kDevice = QStringLiteral("AM27C512");

// 256 bytes at address 0 in Intel HEX, each of them value.
QByteArray IntelHex(quint8 value)
{
    return IntelHexText({{0, QByteArray(256, char(value))}});
}

// The operator at the station: opens the window ("range": Device > Range,
// Highest typed as 255; "clear": the Data Pattern window), waits for the
// client ("run": its job going; "load": the locked job loaded in operator
// mode), then confirms (OK, or Clear) and answers every box that follows.
// Once the client's job has ended it prints what the job holds and ends.
class WindowOperator : public QObject
{
public:
    WindowOperator(QString window, QString across)
        : m_window(std::move(window)),
          m_across(std::move(across))
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start();
    }

private:
    bool Range() const { return m_window == QLatin1String("range"); }
    QXPgmrControl& Engine() const { return gMainForm->QXProgrammer; }

    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Every box after the confirmation is answered, and counted.
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && m_step >= 3 && box != m_lastBox) {
            m_lastBox = box;
            m_told << box->text();
            QTimer::singleShot(0, box, [box] {
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
            });
            return;
        }
        switch (m_step) {
        case 0:
            if (LastStartUpOutcome() != StartUpOutcome::Started || !gMainForm || !gMainForm->isVisible()
                || QThread::currentThread()->loopLevel() != 1)
                return;
            m_step = 1;
            Say(QStringLiteral("started, the window's command open: %1")
                    .arg(Range() ? gMainForm->mnuDeviceRange->isEnabled() : gMainForm->frmP->FileButton->isEnabled()));
            if (Range())
                QTimer::singleShot(0, gMainForm, [] { gMainForm->mnuDeviceRange->trigger(); });
            else
                QTimer::singleShot(0, gMainForm, [] { gMainForm->frmP->FileButton->click(); });
            return;
        case 1:
            if (modal && modal->objectName() != m_seen) {
                m_seen = modal->objectName();
                Say(QStringLiteral("modal: ") + m_seen);
            }
            if (!modal || modal->objectName() != QLatin1String(Range() ? "frmDeviceRange" : "frmBufferCmd"))
                return;
            m_dialog = qobject_cast<QDialog*>(modal);
            if (Range())
                m_dialog->findChild<QLineEdit*>(QStringLiteral("txtHighAddr"))->setText(QStringLiteral("255"));
            m_step = 2;
            Say("dialog open");
            return;
        case 2: {
            const bool ready = m_across == QLatin1String("run")
                ? CJobControlImpl::Instance().ClientJob() && gMainForm->station().RunGoing()
                : gMainForm->pgmrData().bStartInOperatorMode;
            if (!ready)
                return;
            m_before = State();
            m_step = 3;
            auto* button = m_dialog->findChild<QPushButton*>(QLatin1String(Range() ? "OKButton" : "Clear"));
            // The click returns once its boxes are answered.
            QTimer::singleShot(0, button, [this, button] {
                button->click();
                m_clicked = true;
            });
            return;
        }
        case 3:
            if (!m_clicked || CJobControlImpl::Instance().ClientJob() || qobject_cast<QMessageBox*>(modal))
                return;
            m_step = 4;
            // Whatever the job's end still shows has had its time.
            QTimer::singleShot(500, this, [this] {
                Say(QStringLiteral("told %1: %2").arg(m_told.size()).arg(m_told.join(QLatin1Char('|'))));
                Say(QStringLiteral("job kept %1")
                        .arg(State() == m_before ? "yes" : "no: " + m_before + " -> " + State()));
                Say(QStringLiteral("window at the end: %1").arg(m_dialog && m_dialog->isVisible() ? "open" : "gone"));
                if (m_dialog)
                    m_dialog->reject();
                QTimer::singleShot(200, [] { ::raise(SIGTERM); });
            });
            return;
        default: return;
        }
    }
    // What the window would change: the range and the buffer.
    QString State() const
    {
        return QStringLiteral("range %1-%2 checksum %3")
            .arg(Engine().WordRangeLow())
            .arg(Engine().WordRangeHigh())
            .arg(Engine().ChecksumText());
    }
    static void Say(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    QString m_window, m_across;
    QTimer m_poll;
    int m_step = 0;
    QPointer<QDialog> m_dialog;
    QMessageBox* m_lastBox = nullptr;
    bool m_clicked = false;
    QStringList m_told;
    QString m_before;
    QString m_seen;
};

const ChildRole kStation("station-with-a-window-across-a-client-call", [](const QStringList& args) {
    appinfo::SetApplicationTitleForTests(QStringLiteral("Tarvo"));
    SetComponentFolder(BinDir());
    SetRawCommandLineText(QStringLiteral("-device AM27C512"));
    WindowOperator op(args.value(0), args.value(1));
    return Main();
});

// "<run|load> <pattern> <locked job>": a job of sixteen on the pattern, its
// end printed; or the locked job loaded.
const char kClient[] = R"(
across, pattern, locked = sys.argv[1:4]
count = {'passed': 0}
def passed(*args):
    count['passed'] += 1
def complete(result):
    print('complete %d passed %d' % (result, count['passed']), flush=True)
    loop.quit()
bus.add_signal_receiver(passed, 'NotifySocketPassed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(complete, 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
jc.LoadPatternFile(pattern, 1, timeout=30)
if across == 'run':
    jc.BeginJob(16)
    GLib.timeout_add_seconds(110, loop.quit)
    loop.run()
else:
    jc.LoadQxFile(locked, timeout=30)
    print('loaded', flush=True)
)";

class WindowAcrossClientCallBusTest : public PrivateBusTest
{
protected:
    // A job on kDevice holding the pattern, locked to start in operator
    // mode; the engine's own settings are then removed.
    void MakeLockedJob(const QString& job, const QString& pattern)
    {
        {
            QXPgmrControl engine;
            ASSERT_NO_FATAL_FAILURE(StartInProcessEngine(engine, kDevice));
            QString file = pattern;
            qint32 type = 0;
            ASSERT_EQ(engine.LoadDataFileAs(file, type), 0);
            bool operatorMode = true, markInput = false;
            engine.SealbookConfigure210(operatorMode, QStringLiteral("pw"), markInput);
            JobSaveAnswers answers(engine, QFileInfo(pattern).fileName());
            engine.Control()->SetEventSink(&answers);
            ASSERT_EQ(engine.SaveJobFile(job), 0);
            engine.Control()->SetEventSink(nullptr);
        }
        QFile::remove(EngineFolder() + "/engine.ini");
    }
};

TEST_F(WindowAcrossClientCallBusTest, AWindowConfirmedAcrossAClientsRunOrLockedLoadWritesNothingAndSaysSoOnce)
{
    const struct
    {
        const char* window;
        const char* across;
        const char* told;
    } cases[] = {
        {"range", "run", "Device Range OK refused: the job cannot be changed while a job is running."},
        {"clear", "run", "Clear Data Pattern refused: the job cannot be changed while a job is running."},
        {"range", "load", "Device Range OK refused: the job cannot be changed in operator mode."},
        {"clear", "load", "Clear Data Pattern refused: the job cannot be changed in operator mode."},
    };
    const QString pattern = tempPath("a.hex");
    {
        QFile f(pattern);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(IntelHex(0x5a));
    }
    const QString locked = tempPath("locked.qx");
    ASSERT_NO_FATAL_FAILURE(MakeLockedJob(locked, pattern));
    QFile::remove(childEnvironment().value("XDG_DATA_HOME") + "/dbus-1/services/com.corvane.Tarvo.service");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " across a client's " + c.across);
        // Each station starts afresh in supervisor mode.
        SelectDeviceAtStart(kDevice);
        SaveSettingValue("Tarvo", "Sealbook", "Default Mode", false);
        QFile::remove(EngineFolder() + "/engine.ini");
        QFile::remove(EngineFolder() + "/DATALOG/BlackBox.log");
        QProcessEnvironment env = BusEnvironment();
        // Nobody's script: the operator's window and boxes stay until
        // answered.
        env.remove("TARVO_UI_SCRIPT");
        env.insert("TARVO_ENGINE_MODEL", "RG-1080/8");
        env.insert("TARVO_ENGINE_FAULTS", "delay=300");
        StartDaemon(env);
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        QProcess station;
        ASSERT_TRUE(StartChildRole(station, env, "station-with-a-window-across-a-client-call",
                                   {QString::fromLatin1(c.window), QString::fromLatin1(c.across)}));
        QString out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("dialog open") && clock.elapsed() < 60000 && station.state() == QProcess::Running) {
            station.waitForReadyRead(100);
            out += QString::fromUtf8(station.readAllStandardOutput());
        }
        ASSERT_TRUE(out.contains("dialog open")) << out.toStdString() << station.readAllStandardError().toStdString();
        for (int i = 0; i < 600 && StationPid() != station.processId(); ++i)
            QThread::msleep(100);

        const ProcessResult r =
            RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kClient), c.across, pattern, locked}, 120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The run did all it began with.
        EXPECT_EQ(r.out.trimmed().toStdString(),
                  QLatin1String(c.across) == QLatin1String("run") ? "complete 0 passed 16" : "loaded");

        ASSERT_TRUE(station.waitForFinished(60000));
        out += QString::fromUtf8(station.readAllStandardOutput());
        // Told once, in one line: the refusal's box, shown to the operator,
        // or (the station being unattended for a client's job) left unshown
        // and written to the black-box log in its place.
        const QString told = QString::fromLatin1(c.told);
        const int shown = out.contains("told 1: " + told + '\n') ? 1 : out.contains("told 0: \n") ? 0 : 2;
        const QString log = BlackBox();
        EXPECT_EQ(shown + log.count(told), 1) << out.toStdString();
        EXPECT_EQ(shown + log.count(QLatin1String("refused: the job cannot be changed")), 1);
        EXPECT_TRUE(out.contains("job kept yes\n")) << out.toStdString();
        // The window stays for the operator to cancel.
        EXPECT_TRUE(out.contains("window at the end: open\n")) << out.toStdString();
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
    }
}

} // namespace
