// A locked job as the operator meets it: the station runs in a child of this
// test program (its real entry, event loop and windows, offscreen), loads
// the job from the command line ("-SK") and the operator, played by a timer,
// reads and answers what the station shows. The job setup report shows the
// job's values where the operator reads them; in operator mode the Tools
// menu's diagnostics leave the locked job as it was; a job whose report the
// operator cancels leaves the job loaded before as it was.
#include "ChildRole.h"
#include "InProcessEngine.h"
#include "StationOperator.h"
#include "TestEnv.h"

#include "engine/QXPgmrControl.h"
#include "mainwindow/frmMain.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "platform/Companion.h"
#include "records/frmSKReport.h"
#include "settings/ProgrammerClass.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>

namespace {

constexpr char kDevice[] = "AM27C512";
constexpr char kDataFile[] = "pattern7.bin";
constexpr char kNote[] = "Lot 7, first run";

// What the operator sees of the job: the device, the data pattern's
// checksum and name, the job, the mode, the title, and whether the password
// "super" opens the station.
QString JobState()
{
    frmMain& main = *gMainForm;
    QString checksum;
    try {
        checksum = main.QXProgrammer.ChecksumText();
    } catch (...) {
    }
    const ProgrammerClass& data = main.pgmrData();
    return QStringList{main.QXProgrammer.DeviceName(),
                       data.strDeviceName,
                       checksum,
                       data.strFileName,
                       QFileInfo(data.strJobName).fileName(),
                       data.bStartInOperatorMode ? QStringLiteral("operator") : QStringLiteral("supervisor"),
                       main.windowTitle(),
                       main.QXProgrammer.CheckSealbookPassword(QStringLiteral("super"))
                           ? QStringLiteral("super opens")
                           : QStringLiteral("super refused")}
        .join('\t');
}

// Plays the operator in the child. "report": reads the job setup report
// row by row, as it opens, and confirms it. "diagnostics": once the station
// stands, runs each diagnostics command of the Tools menu and answers its
// boxes with OK. "cancel-load=<job>": once the station stands, opens <job>
// through Sealbook > Load Job and cancels its report. Either way the station
// is closed at the end.
class Operator : public StationOperator
{
public:
    explicit Operator(QString what)
        : m_what(std::move(what))
    {
    }

private:
    void Act() override
    {
        PrintLine(QStringLiteral("state\t") + JobState());
        if (m_what == QLatin1String("diagnostics") && m_next < 2) {
            QAction* item = m_next++ == 0 ? gMainForm->mnuSelftest : gMainForm->mnuFlashBIOS;
            PrintLine(QStringLiteral("command\t") + item->objectName() + QStringLiteral("\t")
                      + (item->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")));
            QTimer::singleShot(0, item, &QAction::trigger);
            return;
        }
        if (m_what.startsWith(QLatin1String("cancel-load=")) && m_next < 1) {
            ++m_next;
            QTimer::singleShot(0, gMainForm->mnuLoadJob, &QAction::trigger);
            return;
        }
        if (m_what == QLatin1String("status") || m_what == QLatin1String("cancel-report")
            || m_what == QLatin1String("hold-report")) {
            const QListWidget* lines = gMainForm->frmP->cboStatus;
            for (int i = 0; i < lines->count(); ++i)
                PrintLine(QStringLiteral("status\t") + lines->item(i)->text());
        }
        CloseStation();
    }

    void Answer(QWidget* modal) override
    {
        if (auto* report = qobject_cast<frmSKReport*>(modal)) {
            if (m_what == QLatin1String("hold-report")) {
                // Read for a while before it is confirmed.
                QTimer::singleShot(2500, report->cmdOK, &QPushButton::click);
                return;
            }
            ReadReport(*report);
            // The job of the command line is confirmed, the one opened
            // after it cancelled.
            if ((m_reports++ > 0 && m_what.startsWith(QLatin1String("cancel-load=")))
                || m_what == QLatin1String("cancel-report"))
                report->cmdCancel->click();
            else
                report->cmdOK->click();
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            PrintLine(QStringLiteral("window\t") + dialog->windowTitle());
            // Typed into the name box, as the operator would.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(m_what.section(QLatin1Char('='), 1));
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
        AnswerAnyOther(modal);
    }

    // Each row of the job's grid with whether its whole value can be read
    // in the window as it opened: inside the grid's view and as wide as the
    // text.
    static void ReadReport(frmSKReport& report)
    {
        QTableWidget* grid = report.mfgSKReport;
        const QRect view = grid->viewport()->rect();
        PrintLine(QStringLiteral("report\t") + report.windowTitle() + QStringLiteral("\t")
                  + QString::number(report.width()) + QStringLiteral("x") + QString::number(report.height()));
        for (int row = 1; row < grid->rowCount(); ++row) {
            QTableWidgetItem* field = grid->item(row, 0);
            QTableWidgetItem* value = grid->item(row, 1);
            if (!field || !value)
                continue;
            const QRect cell = grid->visualItemRect(value);
            const int textWidth = grid->fontMetrics().horizontalAdvance(value->text().trimmed());
            const bool readable = report.isVisible() && grid->isVisible() && view.contains(cell)
                && cell.width() > textWidth && grid->visualItemRect(field).right() < cell.left();
            PrintLine(QStringLiteral("row\t") + field->text() + QStringLiteral("\t") + value->text()
                      + QStringLiteral("\t") + (readable ? QStringLiteral("readable") : QStringLiteral("hidden")));
        }
        PrintLine(QStringLiteral("note\t") + report.txtSKNote->toPlainText());
    }

    QString m_what;
    int m_next = 0;
    int m_reports = 0;
};

// The child: the station as the program starts it, "-SK <job>" and the rest
// of the command line in args[2] when given, with the operator of args[1]
// ("status": the status lines are printed before the station closes;
// "cancel-report": the job's setup report is cancelled, and the status lines
// printed; "hold-report": the report is confirmed 2.5 s after it opens, and
// the status lines printed).
const ChildRole kStation("locked-job-station", [](const QStringList& args) {
    if (args.size() != 2 && args.size() != 3)
        return 2;
    appinfo::SetApplicationTitleForTests(QStringLiteral("Tarvo"));
    SetComponentFolder(BinDir());
    SetRawCommandLineText(QStringLiteral("-SK ") + args[0] + QLatin1Char(' ') + args.value(2));
    Operator op(args[1]);
    return Main();
});

class LockedJobProcessTest : public TarvoTest
{
protected:
    QString engineFolder() const { return childEnvironment().value("XDG_DATA_HOME") + "/Corvane/QXEngine"; }

    // A job on kDevice saved by the engine in this process; a password and
    // operator mode go into it when given. The engine's own settings are
    // then removed, so the station starts as a fresh one.
    void MakeJob(const QString& job, const QString& password, bool operatorMode,
                 const QString& deviceName = QString::fromLatin1(kDevice))
    {
        ASSERT_NO_FATAL_FAILURE(SaveInProcessJob(job,
                                                 {.device = deviceName,
                                                  .password = password,
                                                  .operatorMode = operatorMode,
                                                  .dataFileName = QString::fromLatin1(kDataFile),
                                                  .note = QString::fromLatin1(kNote)}));
        ASSERT_TRUE(QFile::exists(job));
        QFile::remove(engineFolder() + "/engine.ini");
    }
    void ShowEngineErrors()
    {
        ASSERT_TRUE(QDir().mkpath(engineFolder()));
        QFile ini(engineFolder() + "/engine.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Engine]\nShowErrorMessages=true\n");
    }
};

TEST_F(LockedJobProcessTest, TheSetupReportShowsTheJobsValuesReadableAsItOpens)
{
    const QString job = tempPath("line7.qx");
    MakeJob(job, QString(), false);
    ShowEngineErrors();

    const ProcessResult r = RunChildRole(childEnvironment(), "locked-job-station", {job, "report"});
    const std::string output = (r.out + r.err).toStdString();
    ASSERT_EQ(r.exitCode, 0) << output;
    ASSERT_EQ(ChildLines(r.out, "report").size(), 1) << output;
    EXPECT_EQ(ChildLines(r.out, "report")[0].value(0), "Job Setup Verification");

    // The checksum the engine gives for the job it loaded.
    const QList<QStringList> states = ChildLines(r.out, "state");
    ASSERT_FALSE(states.isEmpty()) << output;
    const QString checksum = states.last().value(2);
    ASSERT_FALSE(checksum.isEmpty()) << output;
    const QList<QStringList> expected = {
        {"Buffer File Name", QString::fromLatin1(kDataFile) + " ", "readable"},
        {"Checksum", checksum + " ", "readable"},
        {"Device Name", QString::fromLatin1(kDevice) + " ", "readable"},
    };
    EXPECT_EQ(ChildLines(r.out, "row"), expected) << output;
    EXPECT_EQ(ChildLines(r.out, "note"), QList<QStringList>{{QString::fromLatin1(kNote)}}) << output;
    // Confirmed, the job is the station's, and the title names it as soon
    // as the station stands.
    EXPECT_EQ(states.last().value(4), "line7.qx") << output;
    EXPECT_TRUE(states.first().value(6).contains("[Job - " + job + "]")) << output;
}

TEST_F(LockedJobProcessTest, DiagnosticsInOperatorModeAreRefusedAndLeaveTheLockedJobAsItWas)
{
    const QString job = tempPath("line8.qx");
    MakeJob(job, QStringLiteral("super"), true);

    const ProcessResult r = RunChildRole(childEnvironment(), "locked-job-station", {job, "diagnostics"});
    const std::string output = (r.out + r.err).toStdString();
    ASSERT_EQ(r.exitCode, 0) << output;

    const QList<QStringList> states = ChildLines(r.out, "state");
    ASSERT_EQ(states.size(), 3) << output; // before, after each command
    const QStringList& before = states[0];
    EXPECT_EQ(before.value(0), QString::fromLatin1(kDevice)) << output;
    EXPECT_EQ(before.value(4), "line8.qx") << output;
    EXPECT_EQ(before.value(5), "operator") << output;
    EXPECT_TRUE(before.value(6).endsWith("  <Operator Mode>]")) << output;
    for (const QStringList& after : states)
        EXPECT_EQ(after, before) << output;

    // Each command was offered and said why it did not run; no device was
    // asked for.
    EXPECT_EQ(ChildLines(r.out, "command"),
              (QList<QStringList>{{"mnuSelftest", "enabled"}, {"mnuFlashBIOS", "enabled"}}))
        << output;
    const QList<QStringList> boxes = ChildLines(r.out, "box");
    ASSERT_EQ(boxes.size(), 2) << output;
    EXPECT_EQ(boxes[0].value(0), "Operator Mode");
    EXPECT_TRUE(boxes[0].value(1).startsWith("Programmer Diagnostics selects a diagnostics device")) << output;
    EXPECT_TRUE(boxes[1].value(1).startsWith("Flash BIOS selects a diagnostics device")) << output;
    EXPECT_TRUE(ChildLines(r.out, "window").isEmpty()) << output;
}

// A job named at start whose setup report the operator cancels is named
// once, with the reason: one status line, which is the black-box log's one
// line of it.
TEST_F(LockedJobProcessTest, AJobNamedAtStartWhoseReportIsCancelledIsNamedOnceWithItsReason)
{
    const QString job = tempPath("line6.qx");
    MakeJob(job, QString(), false);
    ShowEngineErrors();
    const ProcessResult r = RunChildRole(childEnvironment(), "locked-job-station", {job, "cancel-report"});
    const std::string output = (r.out + r.err).toStdString();
    ASSERT_EQ(r.exitCode, 0) << output;
    QFile log(engineFolder() + "/DATALOG/BlackBox.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList named = QString::fromUtf8(log.readAll()).split("\r\n").filter(job);
    named.removeIf([](const QString& line) { return line.contains("Command line: "); });
    const QString refusal = "Failed to load " + job + ". Its setup was rejected.";
    ASSERT_EQ(named.size(), 1) << named.join('\n').toStdString();
    EXPECT_TRUE(named[0].endsWith(refusal)) << named[0].toStdString();
    QStringList status;
    for (const QStringList& line : ChildLines(r.out, "status"))
        status << line.value(0);
    EXPECT_EQ(status.filter(job), QStringList{refusal}) << output;
}

} // namespace

namespace {

TEST_F(LockedJobProcessTest, AJobWhoseReportIsCancelledLeavesTheJobLoadedBeforeAsItWas)
{
    // Loaded first: a plain job. Opened after it: a job on another device,
    // locked with "super" and starting in operator mode.
    const QString good = tempPath("line9.qx");
    const QString other = tempPath("other.qx");
    MakeJob(other, QStringLiteral("super"), true, QStringLiteral("NV29F040"));
    MakeJob(good, QString(), false);
    ShowEngineErrors();

    const ProcessResult r = RunChildRole(childEnvironment(), "locked-job-station", {good, "cancel-load=" + other});
    const std::string output = (r.out + r.err).toStdString();
    ASSERT_EQ(r.exitCode, 0) << output;
    // Both reports were shown: the first confirmed, the second cancelled.
    ASSERT_EQ(ChildLines(r.out, "report").size(), 2) << output;
    EXPECT_EQ(ChildLines(r.out, "window"), (QList<QStringList>{{"Open"}})) << output;

    const QList<QStringList> states = ChildLines(r.out, "state");
    ASSERT_EQ(states.size(), 2) << output; // before the load, after it
    const QStringList& before = states[0];
    EXPECT_EQ(before.value(0), QString::fromLatin1(kDevice)) << output;
    EXPECT_EQ(before.value(4), "line9.qx") << output;
    EXPECT_EQ(before.value(5), "supervisor") << output;
    EXPECT_TRUE(before.value(6).contains("[Job - " + good + "]")) << output;
    EXPECT_EQ(before.value(7), "super refused") << output;
    EXPECT_EQ(states[1], before) << output;
}

} // namespace

namespace {

// A locked job taken at start in operator mode keeps its data and device:
// the command line's data file and device after it are refused, and the
// black-box log and the status line say so. Without a lock they are taken
// as before.
TEST_F(LockedJobProcessTest, CommandLineOptionsAfterALockedJobInOperatorModeAreRefused)
{
    const QString locked = tempPath("locked.qx");
    const QString plain = tempPath("plain.qx");
    MakeJob(locked, QStringLiteral("super"), true);
    MakeJob(plain, QString(), false);
    const QString pattern = tempPath("p.bin");
    {
        QFile data(pattern);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(QByteArray(4096, '\x3c'));
    }
    const QString options = "-device NV29F040 -prog_file " + pattern;
    const auto run = [&](const QString& job, const QString& commandLine) {
        const ProcessResult r = RunChildRole(childEnvironment(), "locked-job-station", {job, "status", commandLine});
        EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
        return r;
    };
    const auto blackBox = [&] {
        QFile log(engineFolder() + "/DATALOG/BlackBox.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };

    // A job with no lock takes the command line's data file as before.
    const ProcessResult open = run(plain, options);
    const QList<QStringList> openStates = ChildLines(open.out, "state");
    ASSERT_FALSE(openStates.isEmpty()) << open.out.toStdString();
    EXPECT_EQ(openStates.last().value(3), "p.bin") << open.out.toStdString();
    EXPECT_EQ(openStates.last().value(5), "supervisor") << open.out.toStdString();
    EXPECT_FALSE(blackBox().contains(" refused: ")) << blackBox().toStdString();

    // The locked job alone: what it holds.
    const ProcessResult alone = run(locked, QString());
    const QList<QStringList> aloneStates = ChildLines(alone.out, "state");
    ASSERT_FALSE(aloneStates.isEmpty()) << alone.out.toStdString();
    const QStringList& expected = aloneStates.last();
    ASSERT_EQ(expected.value(0), QString::fromLatin1(kDevice)) << alone.out.toStdString();
    ASSERT_EQ(expected.value(5), "operator") << alone.out.toStdString();
    ASSERT_NE(expected.value(3), "p.bin") << alone.out.toStdString();

    const ProcessResult r = run(locked, options);
    const std::string output = (r.out + r.err).toStdString();
    const QList<QStringList> states = ChildLines(r.out, "state");
    ASSERT_FALSE(states.isEmpty()) << output;
    // Device, checksum, data file, job, mode and lock as the job has them.
    EXPECT_EQ(states.last(), expected) << output;
    const QStringList refusals{
        "-device NV29F040 refused: the job cannot be changed in operator mode.",
        "-prog_file " + pattern + " refused: the job cannot be changed in operator mode.",
    };
    QStringList status;
    for (const QStringList& line : ChildLines(r.out, "status"))
        status << line.value(0);
    const QString log = blackBox();
    for (const QString& refusal : refusals) {
        EXPECT_TRUE(status.contains(refusal)) << status.join('\n').toStdString();
        // Once: the status line is what writes it to the log.
        EXPECT_EQ(log.count(refusal), 1) << log.toStdString();
    }
}

// A station whose start-up setting is operator mode takes no device and no
// data file from the command line, whether or not a job was taken: each is
// refused in one status line (the black-box log takes it once).
TEST_F(LockedJobProcessTest, AStationStartingInOperatorModeRefusesTheCommandLinesChangesWithoutAJob)
{
    const QString pattern = tempPath("p.bin");
    {
        QFile data(pattern);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(QByteArray(4096, '\x3c'));
    }
    const QString options = "-device NV29F040 -prog_file " + pattern;
    const QStringList refusals{
        "-device NV29F040 refused: the job cannot be changed in operator mode.",
        "-prog_file " + pattern + " refused: the job cannot be changed in operator mode.",
    };
    // "-SK" names a job that is not there: no job is taken.
    const QString missing = tempPath("missing.qx");
    ASSERT_TRUE(QDir().mkpath(engineFolder()));
    QFile ini(engineFolder() + "/engine.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Sealbook]\nStartInOperatorMode=true\n");
    ini.close();

    const ProcessResult r = RunChildRole(childEnvironment(), "locked-job-station", {missing, "status", options});
    const std::string output = (r.out + r.err).toStdString();
    ASSERT_EQ(r.exitCode, 0) << output;
    const QList<QStringList> states = ChildLines(r.out, "state");
    ASSERT_FALSE(states.isEmpty()) << output;
    EXPECT_NE(states.last().value(0), "NV29F040") << output;
    EXPECT_NE(states.last().value(1), "NV29F040") << output;
    EXPECT_NE(states.last().value(3), "p.bin") << output;
    EXPECT_EQ(states.last().value(4), "") << output;
    EXPECT_EQ(states.last().value(5), "operator") << output;
    QStringList status;
    for (const QStringList& line : ChildLines(r.out, "status"))
        status << line.value(0);
    QFile log(engineFolder() + "/DATALOG/BlackBox.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    for (const QString& refusal : refusals) {
        EXPECT_EQ(status.count(refusal), 1) << status.join('\n').toStdString();
        EXPECT_EQ(logged.count(refusal), 1) << logged.toStdString();
    }
}

} // namespace

namespace {

// The engine's start request, arriving while the job named at start is
// still being loaded (its setup report open), runs nothing: one status line
// says why, and the job taken is the one its file holds.
TEST_F(LockedJobProcessTest, TheEnginesStartRequestRunsNothingWhileTheJobIsBeingLoaded)
{
    const QString job = tempPath("line5.qx");
    MakeJob(job, QStringLiteral("super"), true);
    ShowEngineErrors();
    QProcessEnvironment env = childEnvironment();
    env.insert("TARVO_ENGINE_FAULTS", "delay=0;start=300:1");

    const ProcessResult r = RunChildRole(env, "locked-job-station", {job, "hold-report"});
    const std::string output = (r.out + r.err).toStdString();
    ASSERT_EQ(r.exitCode, 0) << output;
    QStringList status;
    for (const QStringList& line : ChildLines(r.out, "status"))
        status << line.value(0);
    const QStringList refused = status.filter(" refused: no operation runs while a job is being loaded.");
    EXPECT_EQ(refused.size(), 1) << output;
    EXPECT_TRUE(status.filter(QRegularExpression(" (started|passed|failed)\\.$")).isEmpty()) << output;
    // Nothing asked for a device.
    EXPECT_TRUE(ChildLines(r.out, "box").isEmpty()) << output;
    const QList<QStringList> states = ChildLines(r.out, "state");
    ASSERT_EQ(states.size(), 1) << output;
    EXPECT_EQ(states[0].value(0), QString::fromLatin1(kDevice)) << output;
    EXPECT_EQ(states[0].value(3), QString::fromLatin1(kDataFile)) << output;
    EXPECT_EQ(states[0].value(4), "line5.qx") << output;
    EXPECT_EQ(states[0].value(5), "operator") << output;
}

} // namespace
