// The engine's door and the station's own setters: a real write of each
// kind of change of the job, made through the station's engine or its
// setters in each state of the station, is taken or refused by the job
// guard, and the controls that make that change are closed exactly when the
// write is refused. The expectations come from the
// writes themselves, not from a second copy of the guard's table.
#include "MainWindowFixture.h"

#include "automation/CQxProgrammerData.h"
#include "engine/EngineCodes.h"
#include "mainwindow/JobWriteDoor.h"
#include "mainwindow/SealbookModeTable.h"
#include "operation/frmProgram.h"
#include "platform/AutomationError.h"
#include "records/frmSKReport.h"
#include "settings/ProgrammerClass.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

class JobWriteDoorTest : public MainWindowTest
{
protected:
    QXPgmrControl& e() { return gMainForm->QXProgrammer; }
};

// A write as the operator's window makes it; True when the door took it
// (an engine error of its own is not the door's).
bool Taken(const std::function<void()>& write)
{
    try {
        write();
    } catch (const AutomationError& error) {
        return !JobWriteDoor::IsRefusal(error);
    }
    return true;
}

// The states a write is tried in, each with what anchors the test: every
// write taken (1), every one refused (-1), or as the guard says (0).
struct StateCase
{
    const char* name;
    bool operatorMode;
    bool clientJob; // a client's job begun: a job goes
    int anchor;
};
const StateCase kStates[] = {
    {.name = "supervisor mode, idle", .operatorMode = false, .clientJob = false, .anchor = 1},
    {.name = "operator mode", .operatorMode = true, .clientJob = false, .anchor = 0},
    {.name = "a job going", .operatorMode = false, .clientJob = true, .anchor = -1},
};

TEST_F(JobWriteDoorTest, EachWriteIsTakenExactlyWhenItsControlsAreOpen)
{
    ASSERT_TRUE(start(QStringLiteral("-device AM27C512")));
    const qint32 high = e().WordRangeHigh();
    const struct
    {
        const char* name;
        JobWrite write;
        std::function<void(QXPgmrControl&)> make;
    } writes[] = {
        {.name = "device",
         .write = JobWrite::Device,
         .make =
             [](QXPgmrControl& e) {
                 QString name = QStringLiteral("AM27C512");
                 e.SelectDeviceByName(name, false);
             }},
        {.name = "fill byte",
         .write = JobWrite::DataPattern,
         .make = [](QXPgmrControl& e) { e.DefaultBufferByte(0x33); }},
        {.name = "checksum method",
         .write = JobWrite::DeviceOptions,
         .make = [](QXPgmrControl& e) { e.ChecksumMethod(e.ChecksumMethod()); }},
        {.name = "range", .write = JobWrite::Range, .make = [high](QXPgmrControl& e) { e.WordRangeHigh(high - 1); }},
        {.name = "serial verify",
         .write = JobWrite::Serialization,
         .make = [](QXPgmrControl& e) { e.SerialVerifyEnabled(e.SerialVerifyEnabled()); }},
        {.name = "job parameter",
         .write = JobWrite::JobParameters,
         .make = [](QXPgmrControl& e) { e.ApplyJobParameter(QStringLiteral("Nothing.Such"), QStringLiteral("1")); }},
        {.name = "Sealbook note",
         .write = JobWrite::SealbookSettings,
         .make = [](QXPgmrControl& e) { e.SealbookNoteText(QStringLiteral("n")); }},
    };
    CQxProgrammerData& clients = CQxProgrammerData::Instance();
    frmProgram& window = *gMainForm->frmP;
    const struct
    {
        QWidget* button;
        JobGuard::Change change;
    } buttons[] = {{window.DeviceButton, JobGuard::Change::Device},
                   {window.FileButton, JobGuard::Change::DataPattern},
                   {window.OptionsButton, JobGuard::Change::DeviceOptions}};
    for (const StateCase& s : kStates) {
        SCOPED_TRACE(s.name);
        gMainForm->SetSKMode(s.operatorMode);
        ASSERT_EQ(gMainForm->pgmrData().bStartInOperatorMode, s.operatorMode);
        clients.m_bJobQueued = s.clientJob;
        ASSERT_EQ(gMainForm->station().RunGoing(), s.clientJob);
        // The windows as they are after any command.
        gMainForm->EnableMenu(true);
        window.EnableOperations(true);
        for (const auto& w : writes) {
            SCOPED_TRACE(w.name);
            const qint32 rangeBefore = e().WordRangeHigh();
            const bool taken = Taken([&] { w.make(e()); });
            if (s.anchor != 0) {
                EXPECT_EQ(taken, s.anchor > 0);
            }
            if (!taken && w.write == JobWrite::Range) {
                EXPECT_EQ(e().WordRangeHigh(), rangeBefore) << "a refused write reaches no engine";
            }
            const JobGuard::Change change = JobWriteDoor::ChangeOf(w.write);
            // Every main-window control of that change is closed when the
            // write is refused.
            for (const char* name : SealbookModeTable::GuardedControls()) {
                const QString control = QString::fromLatin1(name);
                if (SealbookModeTable::ChangeOf(control) != change || taken)
                    continue;
                if (auto* action = gMainForm->findChild<QAction*>(control)) {
                    EXPECT_FALSE(action->isEnabled()) << name;
                }
                if (auto* widget = gMainForm->findChild<QWidget*>(control)) {
                    EXPECT_FALSE(widget->isEnabled()) << name;
                }
            }
            // The operation window's buttons are open exactly when taken.
            for (const auto& b : buttons) {
                if (b.change == change) {
                    EXPECT_EQ(b.button->isEnabled(), taken) << b.button->objectName().toStdString();
                }
            }
        }
        if (s.anchor > 0)
            e().WordRangeHigh(high);
    }
    clients.m_bJobQueued = false;

    // Operator mode is left through the station's one function, asked of
    // the guard: not while a job goes, and then only with the password.
    Station& station = gMainForm->station();
    gMainForm->SetSKMode(true);
    clients.m_bJobQueued = true;
    EXPECT_EQ(station.SetOperatorMode(false, JobGuard::Asker::Operator, nullptr), Station::ModeSwitch::Refused);
    clients.m_bJobQueued = false;
    EXPECT_TRUE(gMainForm->pgmrData().bStartInOperatorMode);
    gMainForm->pgmrData().bStartInOperatorMode = false;
    e().ChangeSealbookPassword(QString(), QStringLiteral("pw"));
    gMainForm->SetSKMode(true);
    EXPECT_EQ(station.SetOperatorMode(false, JobGuard::Asker::Operator, nullptr), Station::ModeSwitch::Cancelled);
    EXPECT_EQ(station.SetOperatorMode(false, JobGuard::Asker::Operator, [] { return std::optional<QString>("no"); }),
              Station::ModeSwitch::WrongPassword);
    EXPECT_TRUE(gMainForm->pgmrData().bStartInOperatorMode);
    EXPECT_EQ(station.SetOperatorMode(false, JobGuard::Asker::Operator, [] { return std::optional<QString>("pw"); }),
              Station::ModeSwitch::Taken);
    EXPECT_FALSE(gMainForm->pgmrData().bStartInOperatorMode);
}

// The station's own job state, the job's name and the tabs' option
// selections, changes through its setters, asked of the guard at the moment
// of the write as the engine's door asks: a row left open from before the
// state changed (a client's job begun, a locked job taken) writes nothing and
// tells why in one status line; once the windows refresh, the controls that
// make the change are open exactly when the write is taken.
TEST_F(JobWriteDoorTest, TheStationsOwnJobStateIsTakenExactlyWhenItsControlsAreOpen)
{
    ASSERT_TRUE(start(QStringLiteral("-device AM27C512")));
    frmProgram& window = *gMainForm->frmP;
    Station& station = gMainForm->station();
    ProgrammerClass& data = gMainForm->pgmrData();
    CQxProgrammerData& clients = CQxProgrammerData::Instance();
    const auto openRow = [&] {
        for (int row = 0; row < window.Check1.size(); ++row) {
            if (!window.Check1[row]->isHidden() && window.Check1[row]->isEnabled())
                return row;
        }
        return -1;
    };
    const auto statusLines = [&](const QString& part) {
        int n = 0;
        for (int i = 0; i < window.cboStatus->count(); ++i)
            n += window.cboStatus->item(i)->text().contains(part) ? 1 : 0;
        return n;
    };
    int n = 0;
    for (const StateCase& s : kStates) {
        SCOPED_TRACE(s.name);
        // The windows as they were before the state changed.
        gMainForm->SetSKMode(false);
        clients.m_bJobQueued = false;
        gMainForm->EnableMenu(true);
        window.EnableOperationSettings(true);
        const int row = openRow();
        ASSERT_GE(row, 0);
        QCheckBox& check = *window.Check1[row];
        // The state changes under them.
        data.bStartInOperatorMode = s.operatorMode;
        clients.m_bJobQueued = s.clientJob;
        ASSERT_EQ(station.RunGoing(), s.clientJob);

        // The operator's click on the row left open.
        const Qt::CheckState before = check.checkState();
        const int refusedBefore = statusLines(QStringLiteral("Option selection refused: "));
        check.click();
        const bool optionTaken = check.checkState() != before;
        if (s.anchor != 0) {
            EXPECT_EQ(optionTaken, s.anchor > 0);
        }
        EXPECT_EQ(statusLines(QStringLiteral("Option selection refused: ")) - refusedBefore, optionTaken ? 0 : 1)
            << "a refusal is told once";
        // The operator's key on an entry list left open: its next entry.
        QComboBox* list = nullptr;
        for (QComboBox* c : std::as_const(window.cboOperation)) {
            if (!c->isHidden() && c->isEnabled() && c->currentIndex() + 1 < c->count())
                list = c;
        }
        ASSERT_NE(list, nullptr);
        const int entry = list->currentIndex();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex() != entry, optionTaken);
        if (list->currentIndex() != entry)
            QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(list->currentIndex(), entry);

        // The job's name.
        const QString name = data.strJobName;
        const QString asked = QStringLiteral("job%1.qx").arg(++n);
        const JobGuard::Verdict verdict = station.SetJobName(asked);
        const bool nameTaken = verdict == JobGuard::Verdict::Allowed;
        EXPECT_EQ(data.strJobName, nameTaken ? asked : name);
        if (s.anchor != 0) {
            EXPECT_EQ(nameTaken, s.anchor > 0);
        }

        // Refreshed, the controls follow the writes.
        gMainForm->EnableMenu(true);
        window.EnableOperationSettings(true);
        EXPECT_EQ(check.isEnabled(), optionTaken);
        for (const char* control : SealbookModeTable::GuardedControls()) {
            if (SealbookModeTable::ChangeOf(QString::fromLatin1(control)) != JobGuard::Change::JobName)
                continue;
            if (auto* action = gMainForm->findChild<QAction*>(QString::fromLatin1(control))) {
                EXPECT_EQ(action->isEnabled(), nameTaken) << control;
            }
            if (auto* widget = gMainForm->findChild<QWidget*>(QString::fromLatin1(control))) {
                EXPECT_EQ(widget->isEnabled(), nameTaken) << control;
            }
        }
        if (optionTaken)
            check.click();
    }

    // A whole job loaded writes its own name and rows, whatever the mode;
    // the run's own set-up writes them while its job goes.
    const auto setRow = [&] { return window.WriteOptionSelection(QStringLiteral("Option selection"), [] {}); };
    data.bStartInOperatorMode = true;
    clients.m_bJobQueued = false;
    {
        const auto load = JobWriteDoor::Asking::Load(JobGuard::Asker::Client);
        EXPECT_EQ(station.SetJobName(QStringLiteral("loaded.qx")), JobGuard::Verdict::Allowed);
        EXPECT_TRUE(setRow());
    }
    {
        const JobWriteDoor::Asking client(JobGuard::Asker::Client);
        EXPECT_FALSE(setRow()) << "a client's selection outside a load, in operator mode";
    }
    data.bStartInOperatorMode = false;
    clients.m_bJobQueued = true;
    {
        const auto own = JobWriteDoor::Asking::OwnRun(JobGuard::Asker::Client);
        EXPECT_EQ(station.SetJobName(QStringLiteral("run.qx")), JobGuard::Verdict::Allowed);
        EXPECT_TRUE(setRow());
    }
    EXPECT_EQ(data.strJobName, QStringLiteral("run.qx"));
    clients.m_bJobQueued = false;
}

// While a job is being loaded (its setup report open), the load is the one
// change: the operator's writes of the name and the rows are refused.
TEST_F(JobWriteDoorTest, TheStationsOwnJobStateIsRefusedWhileAJobIsBeingLoaded)
{
    ASSERT_TRUE(start(QStringLiteral("-device AM27C512")));
    frmProgram& window = *gMainForm->frmP;
    Station& station = gMainForm->station();
    const QString job = tempPath(QStringLiteral("loading.qx"));
    const QString pattern = tempPath(QStringLiteral("pattern.bin"));
    {
        QFile f(pattern);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(256, '\x5a'));
    }
    ASSERT_TRUE(window.ExecuteBufferCommand(6, pattern, FileTypes::FT_BINARY));
    bool ok = false;
    ui().Answer(vb::vbYes); // the verify checksum, on
    gMainForm->ExecSaveJobCmd(1, job, ok);
    ASSERT_TRUE(ok);
    e().ShowErrorMessages(true);
    bool reportShown = false;
    JobGuard::Verdict name = JobGuard::Verdict::Allowed;
    bool rowTaken = true;
    ui().OnModal([&](QDialog* dialog) {
        reportShown = dialog->inherits("frmSKReport");
        // The operator's window, in the report's own event loop.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            name = station.SetJobName(QStringLiteral("other.qx"));
            rowTaken = window.WriteOptionSelection(QStringLiteral("Option selection"), [] {});
            loop.quit();
        });
        loop.exec();
        if (auto* report = qobject_cast<frmSKReport*>(dialog))
            report->cmdOK->click();
        return dialog->result();
    });
    gMainForm->ExecLoadJobCmd(1, job, ok);
    e().ShowErrorMessages(false);
    ASSERT_TRUE(reportShown);
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, JobGuard::Verdict::Loading);
    EXPECT_FALSE(rowTaken);
    EXPECT_EQ(gMainForm->pgmrData().strJobName, job);
}

// Who asks is set by each entry, for its own event-loop level only: a
// window's handler in a loop nested under a client's call is the operator.
TEST_F(JobWriteDoorTest, AnEntrySpeaksForItsOwnEventLoopLevelOnly)
{
    EXPECT_EQ(JobWriteDoor::CurrentAsker(), JobGuard::Asker::Operator);
    const JobWriteDoor::Asking client(JobGuard::Asker::Client);
    EXPECT_EQ(JobWriteDoor::CurrentAsker(), JobGuard::Asker::Client);
    {
        const auto event = JobWriteDoor::Asking::Event(JobGuard::Asker::Request);
        EXPECT_EQ(JobWriteDoor::CurrentAsker(), JobGuard::Asker::Client) << "an event inside a call is the call's";
    }
    JobGuard::Asker nested = JobGuard::Asker::Client;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        nested = JobWriteDoor::CurrentAsker();
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(nested, JobGuard::Asker::Operator);
    EXPECT_EQ(JobWriteDoor::CurrentAsker(), JobGuard::Asker::Client);
}

} // namespace
