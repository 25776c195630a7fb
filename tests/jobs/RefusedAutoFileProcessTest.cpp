// The automatic handler's Sealbook auto file, refused as the operator meets
// it: the station runs in a child of this test program (its real entry,
// event loop and windows, offscreen) with the automatic handler, whose
// operator chose the auto file (the fault plan's auto.loadfile). The
// station's operator presses the Action button and answers what the station
// shows. An auto file the station or its operator refuses programs no device
// with the job loaded before: the handler is told and ends its session.
#include "ChildRole.h"
#include "FileBytes.h"
#include "InProcessEngine.h"
#include "JobFile.h"
#include "StationOperator.h"
#include "TestEnv.h"

#include "engine/H950HdlrControl.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/frmMain.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "platform/Companion.h"
#include "records/frmOperatorPwd.h"
#include "records/frmSKReport.h"
#include "settings/SettingsStore.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

constexpr char kDevice[] = "AM27C512";

// What the run left: the operation window's and the handler's counts of
// devices, and whether the handler still runs.
QString RunState()
{
    frmMain& main = *gMainForm;
    H950HdlrControl& handler = main.QXH950AutoHandler;
    return QStringList{QString::number(main.frmP->lngNumPassed), QString::number(main.frmP->lngNumFailed),
                       QString::number(handler.HandlerValue1()), QString::number(handler.HandlerValue3()),
                       handler.IsRunning() ? QStringLiteral("running") : QStringLiteral("ended")}
        .join('\t');
}

// Plays the station's operator in the child: once the station stands,
// presses Action, answers what comes, and closes the station once the
// handler's session has ended. The password prompt is answered as args say:
// "esc" presses Esc, "password=<text>" types the text and Enter; the job
// setup report is confirmed, or with "reject-setup" cancelled.
class Operator : public StationOperator
{
public:
    explicit Operator(QString how)
        : m_how(std::move(how))
    {
    }

private:
    void Act() override
    {
        if (!m_pressed) {
            m_pressed = true;
            m_deadline.setRemainingTime(60000);
            PrintLine(QStringLiteral("before\t") + RunState());
            QTimer::singleShot(0, gMainForm->frmP->btnAction, &QPushButton::click);
            return;
        }
        if (gMainForm->QXH950AutoHandler.IsRunning() && !m_deadline.hasExpired())
            return;
        PrintLine(QStringLiteral("after\t") + RunState());
        for (int i = 0; i < gMainForm->frmP->cboStatus->count(); ++i)
            PrintLine(QStringLiteral("status\t") + gMainForm->frmP->cboStatus->item(i)->text());
        CloseStation();
    }

    void Answer(QWidget* modal) override
    {
        if (auto* prompt = qobject_cast<frmOperatorPwd*>(modal)) {
            PrintLine(QStringLiteral("window\tpassword"));
            if (m_how == QLatin1String("esc")) {
                QTest::keyClick(prompt, Qt::Key_Escape);
            } else {
                prompt->txtPwd->setFocus();
                QTest::keyClicks(prompt->txtPwd, m_how.section(QLatin1Char('='), 1));
                QTest::keyClick(prompt->txtPwd, Qt::Key_Return);
            }
            return;
        }
        if (auto* report = qobject_cast<frmSKReport*>(modal)) {
            PrintLine(QStringLiteral("window\treport"));
            (m_how == QLatin1String("reject-setup") ? report->cmdCancel : report->cmdOK)->click();
            return;
        }
        AnswerAnyOther(modal);
    }

    QString m_how;
    bool m_pressed = false;
    QDeadlineTimer m_deadline;
};

const ChildRole kStation("auto-file-station", [](const QStringList& args) {
    if (args.size() != 1)
        return 2;
    appinfo::SetApplicationTitleForTests(QStringLiteral("Tarvo"));
    SetComponentFolder(BinDir());
    SetRawCommandLineText(QStringLiteral("-device ") + QLatin1String(kDevice));
    Operator op(args[0]);
    return Main();
});

class RefusedAutoFileProcessTest : public TarvoTest
{
protected:
    QString engineFolder() const { return childEnvironment().value("XDG_DATA_HOME") + "/Corvane/QXEngine"; }
    QString blackBox() const { return QString::fromUtf8(ReadAll(engineFolder() + "/DATALOG/BlackBox.log")); }

    // A job on kDevice locked with "super", starting in operator mode, saved
    // by the engine in this process; the engine's own settings are then
    // removed, so the station starts as a fresh one.
    void MakeLockedJob(const QString& job)
    {
        ASSERT_NO_FATAL_FAILURE(SaveInProcessJob(
            job, {.device = QString::fromLatin1(kDevice), .password = QStringLiteral("super"), .operatorMode = true}));
        QFile::remove(engineFolder() + "/engine.ini");
    }
    // The job at path written again as an older file, which anyone can
    // change and seal again: its lock holds only with its password.
    static void MakeOlder(const QString& path)
    {
        QString reason;
        std::optional<JobFile> job = JobFile::Read(path, reason);
        ASSERT_TRUE(job) << reason.toStdString();
        job->version = JobFile::kOldVersion;
        WriteAll(path, job->Serialize());
    }
    // An auto file of the handler naming the job as it is now.
    static void MakeAutoFile(const QString& autoFile, const QString& job)
    {
        JobFile file;
        file.Set(QStringLiteral("JobInfo"), QStringLiteral("QXType"), QStringLiteral("SKAuto"));
        file.Set(QStringLiteral("JobInfo"), QStringLiteral("SKFileName"), job);
        file.Set(QStringLiteral("JobInfo"), QStringLiteral("JobSeal"),
                 QString::number(quint32(JobFile::SealValue(ReadAll(job))), 16));
        WriteAll(autoFile, file.Serialize());
    }

    // The station with the automatic handler (the RH-600 series) and the
    // auto file its operator chose.
    ProcessResult RunStation(const QString& autoFile, const QString& how)
    {
        SaveSettingValue(QStringLiteral("Tarvo"), QStringLiteral("Handler"), QStringLiteral("Type"),
                         QStringLiteral("1"));
        QProcessEnvironment env = childEnvironment();
        env.insert("TARVO_ENGINE_FAULTS", "delay=0;auto.speed=0;auto.loadfile=" + autoFile);
        return RunChildRole(env, "auto-file-station", {how}, 120000);
    }
};

TEST_F(RefusedAutoFileProcessTest, ARefusedAutoFileProgramsNoDeviceAndTheHandlersEndIsReported)
{
    const QString sound = tempPath("line4.qx");
    MakeLockedJob(sound);
    MakeAutoFile(tempPath("line4.qxa"), sound);
    const QString older = tempPath("older.qx");
    QFile::copy(sound, older);
    MakeOlder(older);
    MakeAutoFile(tempPath("older.qxa"), older);
    QByteArray damaged = ReadAll(tempPath("line4.qxa"));
    damaged[damaged.indexOf("SKAuto") + 2] = 'x';
    WriteAll(tempPath("damaged.qxa"), damaged);

    const QString kNoDevice = "0\t0\t0\t0\tended";
    const struct
    {
        const char* name;
        QString autoFile;
        QString how;
        QStringList windows;
        bool programmed;
    } cases[] = {
        {"Esc at the older locked job's password prompt", tempPath("older.qxa"), "esc", {"password"}, false},
        {"a wrong password", tempPath("older.qxa"), "password=guess", {"password"}, false},
        {"a damaged auto file", tempPath("damaged.qxa"), "-", {}, false},
        {"the job's setup refused on its report", tempPath("line4.qxa"), "reject-setup", {"report"}, false},
        // Taken, the auto file's job runs as before.
        {"the job's setup confirmed", tempPath("line4.qxa"), "confirm", {"report", "frmJobSummary"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(engineFolder() + "/DATALOG/BlackBox.log");
        const ProcessResult r = RunStation(c.autoFile, c.how);
        const std::string output = (r.out + r.err).toStdString();
        ASSERT_EQ(r.exitCode, 0) << output;
        QStringList windows;
        for (const QStringList& w : ChildLines(r.out, "window"))
            windows << w.value(0);
        EXPECT_EQ(windows, c.windows) << output;

        const QString log = blackBox();
        const QString refused = "The Sealbook auto file " + c.autoFile + " was not loaded: the handler does not start.";
        const QList<QStringList> statusLines = ChildLines(r.out, "status");
        ASSERT_EQ(ChildLines(r.out, "before"), QList<QStringList>{kNoDevice.split('\t')}) << output;
        const QList<QStringList> after = ChildLines(r.out, "after");
        ASSERT_EQ(after.size(), 1) << output;
        if (c.programmed) {
            EXPECT_TRUE(log.contains("Site 1: Program passed.")) << log.toStdString();
            EXPECT_FALSE(log.contains(refused)) << log.toStdString();
            EXPECT_FALSE(statusLines.contains(QStringList{refused})) << output;
            EXPECT_EQ(after[0].mid(2), (QStringList{"1", "1", "ended"})) << output;
        } else {
            // No device placed or programmed, the counters as they were,
            // and the handler's end told in the black-box log and a status line.
            EXPECT_FALSE(log.contains("Site 1: Program")) << log.toStdString();
            EXPECT_EQ(after[0], kNoDevice.split('\t')) << output;
            EXPECT_EQ(log.count("Status Text " + refused), 1) << log.toStdString();
            EXPECT_TRUE(statusLines.contains(QStringList{refused})) << output;
        }
    }
}

} // namespace
