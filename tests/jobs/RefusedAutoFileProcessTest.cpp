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
#include "TestEnv.h"

#include "engine/H950HdlrControl.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/frmMain.h"
#include "operation/JobTabSettings.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "platform/Companion.h"
#include "records/frmOperatorPwd.h"
#include "records/frmSKReport.h"
#include "settings/SettingsStore.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

constexpr char kDevice[] = "AM27C512";

void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The tab rows every job holds, written as the station writes a row it has
// nothing in.
class JobSaveAnswers : public IEventSink
{
public:
    explicit JobSaveAnswers(QXPgmrControl& engine)
        : m_engine(engine)
    {
    }
    void Fire(const QString& name, QVariantList&) override
    {
        if (name != QLatin1String("SealbookExport"))
            return;
        for (int action = 1; action < 8; ++action)
            for (int row = 0; row <= 4; ++row) {
                const QString section = "GUI-" + JobTabSettings::PlaceholderName(action);
                qint32 status = 0;
                m_engine.WriteSealbookValue(section, QStringLiteral("Selection%1").arg(row), QString(), QString(),
                                            JobTabSettings::kTextKind, status);
                m_engine.WriteSealbookValue(section, QStringLiteral("EnableSelection%1").arg(row), QString(),
                                            QStringLiteral("1"), JobTabSettings::kFlagKind, status);
            }
    }

private:
    QXPgmrControl& m_engine;
};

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
class Operator : public QObject
{
public:
    explicit Operator(QString how)
        : m_how(std::move(how))
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start();
    }

private:
    void Poll()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (!modal->property("tarvoSeen").toBool()) {
                modal->setProperty("tarvoSeen", true);
                // Answered from the loop, so that this timer goes on.
                QTimer::singleShot(0, modal, [this, modal] { Answer(modal); });
            }
            return;
        }
        if (LastStartUpOutcome() != StartUpOutcome::Started || !gMainForm || !gMainForm->isVisible()
            || QThread::currentThread()->loopLevel() != 1)
            return;
        if (!m_pressed) {
            m_pressed = true;
            m_deadline.setRemainingTime(60000);
            Print(QStringLiteral("before\t") + RunState());
            QTimer::singleShot(0, gMainForm->frmP->btnAction, &QPushButton::click);
            return;
        }
        if (gMainForm->QXH950AutoHandler.IsRunning() && !m_deadline.hasExpired())
            return;
        Print(QStringLiteral("after\t") + RunState());
        for (int i = 0; i < gMainForm->frmP->cboStatus->count(); ++i)
            Print(QStringLiteral("status\t") + gMainForm->frmP->cboStatus->item(i)->text());
        m_poll.stop();
        gMainForm->close();
    }

    void Answer(QWidget* modal)
    {
        if (auto* prompt = qobject_cast<frmOperatorPwd*>(modal)) {
            Print(QStringLiteral("window\tpassword"));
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
            Print(QStringLiteral("window\treport"));
            (m_how == QLatin1String("reject-setup") ? report->cmdCancel : report->cmdOK)->click();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Print(QStringLiteral("box\t") + box->windowTitle() + QStringLiteral("\t") + box->text());
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            (ok ? ok : box->defaultButton())->click();
            return;
        }
        Print(QStringLiteral("window\t") + modal->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    QString m_how;
    QTimer m_poll;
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
        {
            QXPgmrControl engine;
            ASSERT_TRUE(AttachInProcessEngine(engine));
            engine.StartupValue108(BinDir());
            ASSERT_EQ(engine.LoadAlgorithmDatabase("qxalg.db"), 0);
            QString device = QString::fromLatin1(kDevice);
            ASSERT_EQ(engine.SelectDeviceByName(device, false), 0);
            bool startInOperatorMode = true;
            bool markInput = false;
            engine.SealbookConfigure210(startInOperatorMode, QStringLiteral("super"), markInput);
            JobSaveAnswers answers(engine);
            engine.Control()->SetEventSink(&answers);
            ASSERT_EQ(engine.SaveJobFile(job), 0);
            engine.Control()->SetEventSink(nullptr);
        }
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

    static QList<QStringList> Lines(const QString& out, const QString& kind)
    {
        QList<QStringList> lines;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            QStringList parts = line.split('\t');
            if (parts.value(0) == kind) {
                parts.removeFirst();
                lines << parts;
            }
        }
        return lines;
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
        for (const QStringList& w : Lines(r.out, "window"))
            windows << w.value(0);
        EXPECT_EQ(windows, c.windows) << output;

        const QString log = blackBox();
        const QString refused = "The Sealbook auto file " + c.autoFile + " was not loaded: the handler does not start.";
        const QList<QStringList> statusLines = Lines(r.out, "status");
        ASSERT_EQ(Lines(r.out, "before"), QList<QStringList>{kNoDevice.split('\t')}) << output;
        const QList<QStringList> after = Lines(r.out, "after");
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
