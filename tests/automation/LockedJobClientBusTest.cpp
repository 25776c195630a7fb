// A locked job taken at start ("-SK"), as a client on a private bus meets it
// while the operator watches: the station is a child of this test program
// (its real entry, loop and windows, offscreen) and is the one on the bus;
// the operator, played by a timer, answers what the station shows. A
// client's job on the Read tab runs nothing and leaves the data pattern as
// it was; a client's load of a job without a password does not lift the
// lock: leaving operator mode still takes the password in force.
#include "ChildRole.h"
#include "InProcessEngine.h"
#include "PrivateBusTest.h"
#include "StationOperator.h"

#include "mainwindow/frmMain.h"
#include "operation/TabStrip.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "records/frmOperatorPwd.h"
#include "records/frmSKReport.h"
#include "settings/ProgrammerClass.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kDevice = QStringLiteral("AM27C512");
const QString kPassword = QStringLiteral("super");

// What the operator sees of the job: the data pattern line (its name and
// checksum), the job's file name and the mode.
QString JobState()
{
    const ProgrammerClass& data = gMainForm->pgmrData();
    return QStringList{gMainForm->frmP->txtFile->text(), QFileInfo(data.strJobName).fileName(),
                       data.bStartInOperatorMode ? QStringLiteral("operator") : QStringLiteral("supervisor")}
        .join('\t');
}

// "read <marker>": prints the tab showing and whether its Action button is
// enabled, then "ready"; once the marker file exists, prints the tab again
// and the status lines, and closes. "leave <job>": once a client has loaded <job>, enters
// supervisor mode through the Sealbook menu twice, the password prompt
// answered first with a wrong password, then with the right one; closes once
// the mode is left or after the second try. Each change of the job's state
// is printed as a "state" line.
class Operator : public StationOperator
{
public:
    Operator(QString what, QString arg)
        : m_what(std::move(what)),
          m_arg(std::move(arg))
    {
    }

private:
    void Act() override
    {
        if (const QString state = JobState(); state != m_state) {
            m_state = state;
            PrintLine(QStringLiteral("state\t") + state);
        }
        if (m_what == QLatin1String("read"))
            ActOnRead();
        else
            ActOnLeave();
    }
    void ActOnRead()
    {
        frmProgram& window = *gMainForm->frmP;
        const auto printTab = [&window] {
            PrintLine(QStringLiteral("tab\t") + window.tabOperation->Caption(window.tabOperation->SelectedIndex())
                      + QStringLiteral("\t")
                      + (window.btnAction->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")));
        };
        if (!m_ready) {
            m_ready = true;
            printTab();
            PrintLine(QStringLiteral("ready"));
        }
        if (!QFile::exists(m_arg))
            return;
        printTab();
        for (int i = 0; i < window.cboStatus->count(); ++i)
            PrintLine(QStringLiteral("status\t") + window.cboStatus->item(i)->text());
        CloseStation();
    }
    void ActOnLeave()
    {
        if (m_pending || QFileInfo(gMainForm->pgmrData().strJobName).fileName() != QFileInfo(m_arg).fileName())
            return;
        if (m_tries == 2 || !gMainForm->pgmrData().bStartInOperatorMode) {
            CloseStation();
            return;
        }
        m_pending = true;
        QTimer::singleShot(0, gMainForm->mnuEnterNewMode, [this] {
            ++m_tries;
            m_pending = false;
            gMainForm->mnuEnterNewMode->trigger();
        });
    }
    void Answer(QWidget* modal) override
    {
        if (auto* report = qobject_cast<frmSKReport*>(modal)) {
            report->cmdOK->click();
            return;
        }
        if (auto* prompt = qobject_cast<frmOperatorPwd*>(modal)) {
            const QString typed = m_tries <= 1 ? QStringLiteral("guess") : kPassword;
            PrintLine(QStringLiteral("prompt\t") + typed);
            prompt->txtPwd->setText(typed);
            prompt->cmdOK->click();
            return;
        }
        AnswerAnyOther(modal);
    }

    QString m_what;
    QString m_arg;
    QString m_state;
    bool m_ready = false;
    bool m_pending = false;
    int m_tries = 0;
};

// "<job> <what> <arg>": the station started with "-SK <job>" and the
// operator of <what>.
const ChildRole kStation("locked-job-station-on-the-bus", [](const QStringList& args) {
    if (args.size() != 3)
        return 2;
    appinfo::SetApplicationTitleForTests(QStringLiteral("Tarvo"));
    SetComponentFolder(BinDir());
    SetRawCommandLineText(QStringLiteral("-SK ") + args[0]);
    Operator op(args[1], args[2]);
    return Main();
});

// The job save's answers, and the tab the job shows when loaded.
class JobWithTab : public JobSaveAnswers
{
public:
    JobWithTab(QXPgmrControl& engine, QString tab)
        : JobSaveAnswers(engine, QStringLiteral("a.bin")),
          m_engine(engine),
          m_tab(std::move(tab))
    {
    }
    void Fire(const QString& name, QVariantList& args) override
    {
        JobSaveAnswers::Fire(name, args);
        if (name == QLatin1String("SealbookExport") && !m_tab.isEmpty()) {
            qint32 status = 0;
            m_engine.WriteSealbookValue(QStringLiteral("JobInfo"), QStringLiteral("ActiveTab"), QString(), m_tab,
                                        JobTabSettings::kFlagKind, status);
        }
    }

private:
    QXPgmrControl& m_engine;
    QString m_tab;
};

class LockedJobClientBusTest : public PrivateBusTest
{
protected:
    // A job on kDevice holding the data of pattern, locked with the
    // password (none when empty) to start in operator mode, showing tab
    // when loaded. The engine's own settings are then removed: the station
    // starts as a fresh one.
    void MakeJob(const QString& job, const QString& pattern, const QString& password, const QString& tab = {})
    {
        {
            QXPgmrControl engine;
            ASSERT_NO_FATAL_FAILURE(StartInProcessEngine(engine, kDevice));
            QString file = pattern;
            qint32 type = 0;
            ASSERT_EQ(engine.LoadDataFileAs(file, type), 0);
            bool operatorMode = !password.isEmpty(), markInput = false;
            engine.SealbookConfigure210(operatorMode, password, markInput);
            JobWithTab answers(engine, tab);
            engine.Control()->SetEventSink(&answers);
            ASSERT_EQ(engine.SaveJobFile(job), 0);
            engine.Control()->SetEventSink(nullptr);
        }
        QFile::remove(EngineFolder() + "/engine.ini");
    }

    QString WritePattern()
    {
        const QString pattern = tempPath("a.bin");
        QFile f(pattern);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(256, '\x5a'));
        return pattern;
    }

    // The bus, and the station on it started with "-SK <job>" (not the
    // one the bus would start) and the operator of what; waits until the
    // station has the bus name and its operator says it is ready (when
    // waitFor is given).
    void StartStation(QProcess& station, const QString& job, const QString& what, const QString& arg,
                      const QString& waitFor = {})
    {
        QFile::remove(childEnvironment().value("XDG_DATA_HOME") + "/dbus-1/services/com.corvane.Tarvo.service");
        QDir().mkpath(EngineFolder());
        QProcessEnvironment env = childEnvironment();
        StartDaemon(env);
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        env.insert("TARVO_ENGINE_FAULTS", "delay=0");
        ASSERT_TRUE(StartChildRole(station, env, "locked-job-station-on-the-bus", {job, what, arg}));
        for (int i = 0; i < 600 && StationPid() != station.processId(); ++i)
            QThread::msleep(100);
        ASSERT_EQ(StationPid(), station.processId()) << station.readAllStandardError().toStdString();
        while (!waitFor.isEmpty() && !m_out.contains(waitFor + '\n')) {
            ASSERT_TRUE(station.waitForReadyRead(30000)) << m_out.toStdString();
            m_out += QString::fromUtf8(station.readAllStandardOutput());
        }
    }
    QString Finish(QProcess& station)
    {
        EXPECT_TRUE(station.waitForFinished(60000));
        m_out += QString::fromUtf8(station.readAllStandardOutput());
        return m_out;
    }

    QString m_out;
};

// A client's job (CJobControl.BeginJob) on a locked job whose Read tab shows:
// refused with the documented result and a status line; the data pattern
// (name and checksum) stays as the job loaded it.
TEST_F(LockedJobClientBusTest, AClientsJobOnTheReadTabInOperatorModeRunsNothing)
{
    const QString job = tempPath("L.qx");
    ASSERT_NO_FATAL_FAILURE(MakeJob(job, WritePattern(), kPassword, QStringLiteral("&Read")));
    const QString marker = tempPath("client.done");
    QProcess station;
    ASSERT_NO_FATAL_FAILURE(StartStation(station, job, "read", marker, "ready"));

    const ProcessResult client = RunPython({"-c", kJobClientPrelude + kSignalPrinter + QStringLiteral(R"(
bus.add_signal_receiver(on('complete'), 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
jc.BeginJob(1)
GLib.timeout_add_seconds(30, loop.quit)
loop.run()
)")},
                                           60000);
    QFile(marker).open(QIODevice::WriteOnly);
    const QString out = Finish(station);
    ASSERT_EQ(client.exitCode, 0) << client.err.toStdString();
    EXPECT_EQ(client.out.toStdString(), "complete -1010\n");

    // The Read tab shows, its Action button closed, before and after.
    EXPECT_EQ(ChildLines(out, "tab"), (QList<QStringList>{{"&Read", "disabled"}, {"&Read", "disabled"}}))
        << out.toStdString();
    // One state throughout: the job's data pattern, in operator mode.
    const QList<QStringList> states = ChildLines(out, "state");
    ASSERT_EQ(states.size(), 1) << out.toStdString();
    EXPECT_TRUE(states[0].value(0).contains("a.bin")) << out.toStdString();
    EXPECT_EQ(states[0].mid(1), (QStringList{"L.qx", "operator"})) << out.toStdString();
    EXPECT_EQ(ChildLines(out, "status").count({"Read refused: the operation cannot run in operator mode."}), 1)
        << out.toStdString();
}

// In operator mode a client loads a job without a password: the mode and
// its password stay. Sealbook > Enter Supervisor Mode asks for it; a wrong
// one keeps the mode, the locked job's own opens it.
TEST_F(LockedJobClientBusTest, AClientsLoadOfAnUnlockedJobDoesNotLiftTheLock)
{
    const QString pattern = WritePattern();
    const QString locked = tempPath("L.qx");
    const QString unlocked = tempPath("U.qx");
    ASSERT_NO_FATAL_FAILURE(MakeJob(locked, pattern, kPassword));
    ASSERT_NO_FATAL_FAILURE(MakeJob(unlocked, pattern, QString()));
    QProcess station;
    ASSERT_NO_FATAL_FAILURE(StartStation(station, locked, "leave", unlocked));

    const ProcessResult client = RunPython({"-c", kJobClientPrelude + QStringLiteral(R"(
jc.LoadQxFile(sys.argv[1], timeout=30)
print('loaded')
)"),
                                            unlocked},
                                           60000);
    const QString out = Finish(station);
    ASSERT_EQ(client.exitCode, 0) << client.err.toStdString();
    EXPECT_EQ(client.out.toStdString(), "loaded\n");

    EXPECT_EQ(ChildLines(out, "prompt"), (QList<QStringList>{{"guess"}, {kPassword}})) << out.toStdString();
    EXPECT_EQ(ChildLines(out, "box"),
              (QList<QStringList>{{"Invalid Password", "Invalid password! Cannot enter the supervisor mode!"}}))
        << out.toStdString();
    // The modes the operator saw once the client's job was loaded: operator
    // mode until the right password.
    QStringList modes;
    for (const QStringList& state : ChildLines(out, "state"))
        if (state.value(1) == "U.qx")
            modes << state.value(2);
    EXPECT_EQ(modes, (QStringList{"operator", "supervisor"})) << out.toStdString();
}

} // namespace
