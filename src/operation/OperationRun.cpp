/*
 * Runs the operation window's Action and Stop commands. Depending on the action, the handler type
 * and the copy count, it either loops over one program variant, runs a concurrent manual-handler
 * session, starts an automatic handler session, or runs the plain device loop. It also turns the
 * engine's progress and site-status callbacks into progress bars, site boxes, counters and client
 * events. The Station supplies the engine objects and job data, Host is the window, and
 * RunCounters holds the counts. The flags mbActionClicked, blnInAction, blnStopClicked,
 * blnRunningConcurrent and m_deviceReported are shared between the run loops and the callbacks and
 * Stop clicks that arrive during engine calls. The object registers itself with the station while
 * it exists.
 */
#include "OperationRun.h"

#include "ActionTabs.h"
#include "RunCounters.h"
#include "RunResults.h"
#include "automation/CJobControlImpl.h"
#include "automation/CJobMonitorImpl.h"
#include "automation/CQxProgrammerData.h"
#include "engine/EngineCodes.h"
#include "engine/H950HdlrControl.h"
#include "engine/ManualHdlControl.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/Station.h"
#include "platform/AppInfo.h"
#include "platform/AutomationError.h"
#include "platform/EngineCall.h"
#include "platform/UiService.h"
#include "settings/ProgrammerClass.h"
#include "settings/SettingsStore.h"
#include "settings/StoredValueConversion.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

using enginecall::Ask;
using enginecall::Try;

// Upper bound for the sets-mode pass count in GetSetsParameters.
constexpr qint32 kLargestLong = std::numeric_limits<qint32>::max();
// A quantity below 1 runs until Cancel, Stop or a final result.
constexpr qint32 kUnboundedQuantity = 65535;

// Actions by number.
using ActionTabs::kBlankCheck;
using ActionTabs::kErase;
using ActionTabs::kFirstCustomAction;
using ActionTabs::kNoAction;
using ActionTabs::kProgram;
using ActionTabs::kRead;
using ActionTabs::kSecure;
using ActionTabs::kTest;
using ActionTabs::kVerify;

// Engine command codes of ExecuteDeviceCommand.
namespace Command {
// Values passed to ExecuteDeviceCommand, chosen by GetPgmrCommandToRun from the action and its
// option rows.
constexpr qint32 ProgramWithoutProgramRow = 0;
constexpr qint32 BlankCheck = 1;
constexpr qint32 VerifyByCompare = 2;
constexpr qint32 Erase = 3;
constexpr qint32 Program = 4;
constexpr qint32 Read = 5;
constexpr qint32 Secure = 6;
constexpr qint32 VerifyBySum = 7;
constexpr qint32 Test = 8;
constexpr qint32 Verify = 9;
constexpr qint32 CustomAction = 14;
constexpr qint32 VerifyEncrypted = 15;
} // namespace Command

bool In(std::initializer_list<qint32> values, qint32 v)
{
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Str(3) gives " 3" and Str(-2) gives "-2", so the sets-mode prompt reads "data position  0 in
// bank  1".
QString Str(qint32 n)
{
    // VB's Str: a leading blank stands for the sign of a non-negative number.
    return n >= 0 ? QStringLiteral(" ") + QString::number(n) : QString::number(n);
}

// Steps of an operation by the low byte of its code.
struct StepCount
{
    std::initializer_list<qint32> lows;
    qint32 steps;
};
// GetPhaseStepCount scans every entry for the row's low byte. A low byte that is listed nowhere
// gets 0 steps, and its phase then shows no progress; for example, low 22 has 4 steps.
const StepCount kStepCounts[] = {
    {{0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 23, 24, 26, 32, 33, 34, 35, 38, 39, 46}, 1},
    {{6, 7, 8, 9, 15, 16, 17, 19, 25, 31, 36, 37, 41, 43}, 2},
    {{18, 20, 21, 42, 44}, 3},
    {{22}, 4},
};

// The 0-based step a progress code stands for, by the low byte of the
// row's operation.
qint32 StepOfCode(qint32 low, qint32 code)
{
    // Maps a progress code to its step within the row's operation. For example, with low 22, code
    // 7 is step 1, 12 is step 2, 11 is step 3 and any other code is step 0. Lows not listed always
    // give step 0.
    switch (low) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 36:
    case 37: return code == 1 ? 0 : 1;
    case 15:
    case 16: return code == 8 ? 0 : 1;
    case 17:
    case 19: return In({6, 7, 8}, code) ? 0 : 1;
    case 18:
    case 20: return code == 12 ? 1 : code == 11 ? 2 : 0;
    case 21: return In({6, 8}, code) ? 0 : code == 7 ? 1 : 2;
    case 22: return code == 7 ? 1 : code == 12 ? 2 : code == 11 ? 3 : 0;
    case 25: return code == 11 ? 1 : 0;
    case 31: return code == 9 ? 1 : 0;
    case 41: return code == 9 ? 0 : 1;
    case 42: return code == 9 ? 0 : code == 12 ? 1 : 2;
    case 43: return code == 4 ? 0 : 1;
    case 44: return code == 12 ? 0 : code == 11 ? 1 : 2;
    default: return 0;
    }
}

} // namespace

OperationRun::OperationRun(Station& station, Host& host, RunCounters& counters)
    : m_station(station),
      m_host(host),
      m_counters(counters)
{
    // Registers with the station so it can reach this run; the destructor takes it out again.
    m_station.SetRun(this);
}

OperationRun::~OperationRun()
{
    m_station.LeaveRun(this);
}

// Parses the longest prefix made of an optional sign, digits and at most one point. For example, "
// -12.5abc" gives -12.5 and "1.2.3" gives 1.2. When the prefix does not parse ("abc", "+", "."),
// the result is 0.
double OperationRun::LeadingNumber(const QString& text)
{
    // Blanks, a sign, digits and one decimal point; anything after ends it.
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('+') || t[end] == QLatin1Char('-')))
        ++end;
    bool point = false;
    while (end < t.size() && (t[end].isDigit() || (t[end] == QLatin1Char('.') && !point))) {
        point = point || t[end] == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double value = t.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

qint32 OperationRun::HandlerType()
{
    return m_station.pgmrData().udtHandlerType;
}

// --- Action and the run ---

void OperationRun::ActionClicked()
{
    // A quantity of zero, a negative one or one that is not a number (say "abc") is rewritten as
    // "1" before it is logged and used.
    if (LeadingNumber(m_station.QuantityText()) <= 0)
        m_station.SetQuantityText(QStringLiteral("1"));
    m_host.LogLine(QStringLiteral("Tarvo Main:  Manual Handler Quantity = ") + m_station.QuantityText());

    QXPgmrControl& engine = m_station.QXProgrammer;
    // A test-only station or the manual handler runs the operation at once. Only the automatic
    // handler goes through the operator-mode check and its own session.
    if (Ask([&] { return engine.TestOnlyStation(); }, false) || HandlerType() == 0) {
        ExecuteOperation();
        return;
    }
    if (RefusedInOperatorMode())
        return;
    // The automatic handler's session drives the window from here.
    try {
        // The session gets the copy count, and a failing call is only reported.
        m_station.QXH950AutoHandler.StartSession(m_station.NumCopies());
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
    }
}

qint32 OperationRun::ExecuteOperation()
{
    const qint32 result = ExecuteOperationCore();
    // An ignored request is not a job of its own: the running job completes.
    if (result != RunResult::Busy && HandlerType() == 0) {
        CJobControlImpl::Instance().RaiseNotifyJobComplete(result);
        CJobMonitorImpl::Instance().RaiseNotifyJobComplete(result);
    }
    return result;
}

bool OperationRun::RefusedInOperatorMode()
{
    // Works on a copy of the guard's state with runGoing cleared, so a running job does not decide
    // the answer here. The asker is the client when either automation object reports a client job.
    JobGuard::State state = m_station.Guard().Now();
    // A run going is answered by the run's own guard (Busy): only the mode
    // is asked here.
    state.runGoing = false;
    const bool client = CQxProgrammerData::Instance().ClientJobRunning() || CJobControlImpl::Instance().ClientJob();
    const JobGuard::Verdict verdict =
        JobGuard::Decide(JobGuard::RunChange(m_host.CurrentAction()),
                         client ? JobGuard::Asker::Client : JobGuard::Asker::Operator, state);
    if (verdict == JobGuard::Verdict::Allowed)
        return false;
    // Any verdict other than Allowed refuses. The tab caption loses its '&' marker, so "&Program"
    // becomes "Program refused: ...".
    QString action = m_host.SelectedTabCaption();
    action.remove(QLatin1Char('&'));
    m_host.StatusLine(action + QStringLiteral(" refused: the operation cannot run in operator mode."));
    return true;
}

bool OperationRun::RefusedWhileLoading()
{
    // A job being loaded is not yet the job: a run (the engine's request,
    // a client's job) would work on part of it, under its setup report. A
    // run going is answered by the run's own guard (Busy).
    JobGuard::State state = m_station.Guard().Now();
    state.runGoing = false;
    // Only the Loading verdict refuses here. Other refusals are left to the later busy and
    // operator-mode checks.
    if (JobGuard::Decide(JobGuard::RunChange(m_host.CurrentAction()), JobGuard::Asker::Request, state)
        != JobGuard::Verdict::Loading)
        return false;
    QString action = m_host.SelectedTabCaption();
    action.remove(QLatin1Char('&'));
    m_host.StatusLine(action + QStringLiteral(" refused: no operation runs while a job is being loaded."));
    return true;
}

bool OperationRun::SetModeRefused()
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    // For example, a concurrent programmer in set mode 1 with a set width of 2 and one bank is
    // refused, while one with width 1 and one bank is not.
    return engine.IsConcurrentProgrammer() && engine.SetMode() == 1
        && (engine.SetWidth() > 1 || engine.BankCount() > 1);
}

qint32 OperationRun::ExecuteOperationCore()
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    ProgrammerClass& data = m_station.pgmrData();

    qint32 result = RunResult::Success;
    // A failing BeginOperation ends the call only when no run is marked yet. During a run the
    // error is dropped, and the busy check below answers Busy.
    try {
        engine.BeginOperation();
    } catch (const AutomationError& error) {
        if (!data.blnInAction && !mbActionClicked) {
            ReportCallFailure(error);
            return RunResult::CallFailed;
        }
    }
    if (RefusedWhileLoading())
        return RunResult::Busy;
    if (data.blnInAction || mbActionClicked)
        return RunResult::Busy;
    if (RefusedInOperatorMode())
        return RunResult::ClosedInOperatorMode;
    // From here on, every early return clears mbActionClicked again, and the full path clears it
    // in RestoreAfterRun.
    mbActionClicked = true;
    m_runReportFinished = false;
    // What the run's set-up writes of the job is the run's own: it was
    // asked for when it began (a window's write in the run's waits is not).
    const auto own = JobWriteDoor::Asking::OwnRun(JobWriteDoor::CurrentAsker());

    try {
        if (SetModeRefused()) {
            m_host.Prompt(QStringLiteral("SET mode is not supported on concurrent programmers!"), vb::vbCritical,
                          QStringLiteral("SET Mode Error"));
            mbActionClicked = false;
            return RunResult::SetModeRefused;
        }
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
        mbActionClicked = false;
        return RunResult::CallFailed;
    }

    const qint32 handlerType = HandlerType();
    const bool automaticHandler = handlerType == 1 || handlerType == 2;
    bool choicesSaved = false;
    try {
        // An automatic handler always runs with novice mode off, and that forced value is what
        // RunOption60 receives.
        if (automaticHandler)
            data.bNoviceMode = false;
        engine.RunOption60(data.bNoviceMode);
        if (automaticHandler)
            m_station.QXH950AutoHandler.EnableHandlerGui(false);
        engine.PrepareRun();
        m_host.SaveCheckBoxValues();
        // Remembers that the choices were stored, so the catch below stores them only when this
        // point was never reached.
        choicesSaved = true;
        m_host.EnableMenu(false);
        m_host.LockOptionSettings(true);
        Start_PowerSupplyLogFile();
        bSpecialConcurrent = false;
        bool done = false;

        // Even without a device selection, the function falls through to the restore below.
        if (!data.blnDeviceSelected) {
            m_host.Prompt(QStringLiteral("Please make a device selection before attempting to program one. To make a "
                                         "device selection click on the DEVICE button at the upper left of the main "
                                         "window."),
                          vb::vbExclamation, QStringLiteral("DEVICE SELECTION"));
            result = RunResult::NoDeviceSelected;
        } else {
            ResetAbortTrackers();
            m_host.AskJobID();
            // Stopped while the job ID was asked (a client's Abort ends the
            // prompt): the job runs nothing and ends as stopped.
            done = blnStopClicked;
            const qint32 action = m_host.CurrentAction();
            const OptionRow programRow = m_host.Row(2);
            // A Program action whose row 2 holds a variant other than plain Program can become a
            // special concurrent run and continue below. Otherwise it runs through
            // RunOperationLoop and ends here.
            if (!done && action == kProgram && programRow.hasSelection && programRow.code != OperationCode::Program) {
                // A program variant: concurrent when the engine runs it so.
                const bool repeatable = ActionIsRepeatable(action);
                const bool concurrent = engine.IsConcurrentProgrammer();
                const bool runsConcurrently = engine.OperationRunsConcurrently(programRow.text);
                // Concurrency also needs more or fewer than one copy, or an automatic handler,
                // plus a visible variant row.
                if (concurrent && repeatable && runsConcurrently && (m_station.NumCopies() != 1 || handlerType != 0)
                    && programRow.visible) {
                    bSpecialConcurrent = true;
                } else {
                    result = RunOperationLoop();
                    done = true;
                }
            }
            // A custom action's selections are sent before anything runs, and a failed send ends
            // the run as CustomActionFailed.
            if (!done && action >= kFirstCustomAction && action < m_host.ActionCount()
                && !SendCustomActionSelections(action)) {
                done = true;
                result = RunResult::CustomActionFailed;
            }
            if (!done) {
                // A client's job is its session; an object a client only
                // holds changes no run.
                const bool client = CQxProgrammerData::Instance().ClientJobRunning();
                const bool repeatable = ActionIsRepeatable(action);
                const bool concurrent = engine.IsConcurrentProgrammer();
                const qint32 copies = m_station.NumCopies();
                // For example, with no client, a concurrent programmer and the repeatable Program
                // action, one copy with the manual handler runs the device loop, while three
                // copies run a session. Read is never repeatable, so without a client it always
                // takes the device loop.
                if (client || (concurrent && repeatable && ((copies != 1 && !client) || handlerType != 0)))
                    result = RunManualHandlerSession();
                else
                    result = RunDeviceLoop();
            }
        }
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
        result = RunResult::CallFailed;
        // The restore rebuilds the rows from the store: what the operator
        // chose goes there first.
        if (!choicesSaved)
            m_host.SaveCheckBoxValues();
    }

    // A stop finishes the run report once. The restore runs on every path that reaches here,
    // failed calls included, and a stopped run that otherwise succeeded is reported as Stopped.
    if (blnStopClicked)
        FinishStoppedRunReport();
    RestoreAfterRun();
    // A call that failed may have left the buttons as a running job has them.
    if (result == RunResult::CallFailed)
        m_host.UpdateButtonStates();
    if (blnStopClicked && result == RunResult::Success)
        result = RunResult::Stopped;
    return result;
}

void OperationRun::RestoreAfterRun()
{
    ProgrammerClass& data = m_station.pgmrData();
    m_host.UpdateFormCaption(true);
    // The run has ended before anything opens again: the job guard refuses
    // every change of the job while a run goes, so the window's controls
    // open (as far as the mode allows) only from here. Nothing below pumps
    // events, so no second run can start in between.
    data.blnInAction = false;
    mbActionClicked = false;
    m_host.LockOptionSettings(false);
    m_host.EnableMenu(true);
    // Checkbox states are rechecked after EnableMenu has reapplied the mode table.
    m_host.DisableCheckboxesAsNecessary();
    const qint32 handlerType = HandlerType();
    // Reopens the handler window that was closed when the run began with an automatic handler.
    if (handlerType == 1 || handlerType == 2) {
        try {
            m_station.QXH950AutoHandler.EnableHandlerGui(true);
        } catch (const AutomationError& error) {
            ReportCallFailure(error);
        }
    }
}

void OperationRun::ReportCallFailure(const AutomationError& error)
{
    // The status line gets the short text, and the log adds the error number and source.
    const QString text = QStringLiteral("Operation failed: ") + error.Description();
    m_host.StatusLine(text);
    m_host.LogLine(
        QStringLiteral("Error Message: %1 (error %2 from %3)").arg(text).arg(error.Number()).arg(error.Source()));
}

void OperationRun::FinishStoppedRunReport()
{
    // Finishes the report at most once per run. The flag is cleared when a run begins and by
    // ResetAbortTrackers. Each engine call goes through its own Try.
    if (m_runReportFinished)
        return;
    m_runReportFinished = true;
    QXPgmrControl& engine = m_station.QXProgrammer;
    Try([&] { engine.PrepareRun(); });
    Try([&] { engine.FinishRunReport(); });
}

qint32 OperationRun::RunOperationLoop()
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    ProgrammerClass& data = m_station.pgmrData();
    const OptionRow row = m_host.Row(2);
    qint32 index = 0;
    try {
        // These early returns come before blnInAction is set, so there is no run state to undo.
        if (!row.hasSelection) {
            m_host.StatusLine(QStringLiteral("No program variant is selected: nothing was run."));
            return RunResult::VariantOutOfRange;
        }
        const qint32 count = engine.ExecuteVariantCount();
        // The variant is the low byte of the row's code; for example, code 0x0203 selects variant
        // 3, which must be below the device's variant count.
        index = row.code & 255;
        if (index >= count) {
            m_host.StatusLine(QStringLiteral("The program variant %1 is not one of the device's %2: nothing was run.")
                                  .arg(index)
                                  .arg(count));
            return RunResult::VariantOutOfRange;
        }
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
        return RunResult::CallFailed;
    }

    ResetAbortTrackers();
    data.blnInAction = true;
    m_host.UpdateButtonStates();
    m_counters.Reset();
    ClearProgressBars();

    qint32 result = RunResult::Success;
    try {
        const bool testOnly = engine.TestOnlyStation();
        // A test-only station runs one device, and a quantity below 1 becomes 65535, so the loop
        // runs until Cancel, Stop or a failure ends it.
        qint32 devices = testOnly ? 1 : m_station.NumCopies();
        if (devices < 1)
            devices = kUnboundedQuantity;
        for (qint32 done = 0; done < devices;) {
            // The operator is asked before every device except the first, and Cancel ends the
            // loop.
            if (!testOnly && done != 0
                && m_host.Prompt(QStringLiteral("Insert next device"), vb::vbOKCancel, appinfo::App()) == vb::vbCancel)
                break;
            m_stepSkip = false;
            m_host.SetOperationOptions();
            engine.CurrentDataPosition(0);
            engine.CurrentBank(0);
            m_deviceReported = false;
            // Taken before the run, because site reports during RunOperation can change the pass
            // count.
            const bool firstPass = m_counters.lngNumPassed == 0;
            qint32 variant = index;
            result = engine.RunOperation(variant, false);
            ++done;
            // One count per device: the engine's site report when it made
            // one, otherwise the result.
            if (blnStopClicked) {
                if (!m_deviceReported)
                    m_counters.CountAbortedDevice();
                m_host.Prompt(QStringLiteral("Operation aborted"), vb::vbExclamation, appinfo::App());
                break;
            }
            if (result != 0) {
                if (!m_deviceReported)
                    m_counters.CountAbortedDevice();
                if (engine.ShowErrorMessages() && row.text != QLatin1String("Vexal_ChkSum"))
                    m_host.Prompt(QStringLiteral("Failed to perform operation on device"), vb::vbExclamation,
                                  appinfo::App());
            } else {
                // The checked bars are filled only for a device that passes while no pass has been
                // counted yet. They stay full for a second before being cleared.
                if (firstPass) {
                    FillCheckedProgressBars();
                    m_host.Sleep(1);
                }
                if (!m_deviceReported)
                    m_counters.CountPass();
            }
            ClearProgressBars();
        }
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
        result = RunResult::CallFailed;
    }
    // Run state ends on every path out of the loop, including a failed call.
    EndDeviceLoopState();
    return result;
}

void OperationRun::WarnSetsModeInSession()
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    // Only warns; the session runs anyway. For example, set mode 1 with two banks and a set width
    // of 1 gives the warning.
    const bool setsMode = Ask([&] { return engine.DeviceSupportsSetsAndBanks(); }, false)
        && Ask([&] { return engine.SetMode(); }, qint32(0)) == 1
        && (Ask([&] { return engine.BankCount(); }, qint32(0)) >= 2
            || Ask([&] { return engine.SetWidth(); }, qint32(0)) >= 2);
    if (setsMode)
        m_host.Prompt(QStringLiteral("Set mode is not allowed for a concurrent operation"), vb::vbExclamation,
                      appinfo::App());
}

qint32 OperationRun::RunManualHandlerSession()
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    ProgrammerClass& data = m_station.pgmrData();
    ResetAbortTrackers();
    data.blnInAction = true;
    m_host.UpdateButtonStates();
    m_counters.Reset();
    ClearProgressBars();
    WarnSetsModeInSession();

    const qint32 copies = m_station.NumCopies();
    // Devices still left when a session stops mark it as stopped in HandlerSessionStopped.
    m_counters.lngNumLeft = copies;
    // While this is set, TrackAbortRequest also aborts the concurrent session.
    blnRunningConcurrent = true;
    qint32 result = RunResult::Success;
    if (HandlerType() == 0) {
        try {
            result = m_station.ConcurrentManualHandler.RunConcurrentSession(
                copies, CQxProgrammerData::Instance().SessionMode());
            // "Function completed." appears only for a session of two copies or more that ended
            // with result 0.
            if (copies >= 2 && result == 0)
                m_host.StatusLine(QStringLiteral("Function completed."));
        } catch (const AutomationError& error) {
            ReportCallFailure(error);
            result = RunResult::CallFailed;
        }
    } else {
        // The automatic handler's sessions start from the handler.
        m_host.StatusLine(QStringLiteral("A concurrent session needs the manual handler: the automatic handler "
                                         "runs its own sessions. Nothing was run."));
        result = RunResult::NotManualHandler;
    }
    blnRunningConcurrent = false;

    if (result != 0) {
        const QString message = QStringLiteral("Failed to run concurrent session");
        // The prompt honours both silent mode and the error-message setting, but the log and
        // status lines are always written.
        if (!Ask([&] { return engine.SilentMode(); }, false) && Ask([&] { return engine.ShowErrorMessages(); }, true))
            m_host.Prompt(message, vb::vbExclamation, appinfo::App());
        m_host.LogLine(QStringLiteral("Error Message: ") + message);
        m_host.StatusLine(QStringLiteral("Function aborted."));
        m_host.ShowJobSummary();
    } else if (copies != 1 || blnStopClicked) {
        // As after the device loop, a session of several devices ends in its
        // summary and record; so does a stopped one, which says so. A
        // client's job has it built and recorded, not shown.
        m_host.ShowJobSummary();
    }
    EndDeviceLoopState();
    return result;
}

void OperationRun::HandlerSessionStarted()
{
    // The handler's session is a run: what its set-up writes is its own.
    const auto own = JobWriteDoor::Asking::OwnRun(JobWriteDoor::CurrentAsker());
    // Prepares a run for an automatic handler session the way the manual session does, but it
    // leaves the menus as they are.
    ProgrammerClass& data = m_station.pgmrData();
    ResetAbortTrackers();
    m_handlerStopAsked = false;
    data.blnInAction = true;
    m_host.UpdateButtonStates();
    m_counters.Reset();
    m_host.LockOptionSettings(true);
    const qint32 action = m_host.CurrentAction();
    if (action >= kFirstCustomAction && action < m_host.ActionCount() && !SendCustomActionSelections(action)) {
        m_host.StatusLine(QStringLiteral("Error generating dynamic action execution string."));
        // The engine has no selection to run: the session must not feed it
        // devices.
        m_handlerStopAsked = true;
        try {
            m_station.QXH950AutoHandler.StopSession();
        } catch (const AutomationError& error) {
            ReportCallFailure(error);
        }
    }
    ClearProgressBars();
    WarnSetsModeInSession();
    // Set after the counters were reset above.
    m_counters.lngNumLeft = m_station.NumCopies();
    blnRunningConcurrent = true;
}

void OperationRun::HandlerSessionStopped()
{
    ProgrammerClass& data = m_station.pgmrData();
    // Stopped only when asked to stop or devices remain: a session that
    // ran its quantity ended normally.
    blnStopClicked = blnStopClicked || m_handlerStopAsked || m_counters.lngNumLeft > 0;
    blnRunningConcurrent = false;
    data.blnInAction = false;
    // The summary is shown before Reset clears the counts.
    m_host.ShowJobSummary();
    m_host.SetDisplayInfo();
    m_host.UpdateButtonStates();
    m_counters.Reset();
    m_host.HideConcurrentFrame();
    ClearProgressBars();
    m_host.LockOptionSettings(false);
}

bool OperationRun::SendCustomActionSelections(qint32 action)
{
    // The action number is not used; the caption identifies the action.
    Q_UNUSED(action);
    const QString caption = m_host.SelectedTabCaption();
    try {
        // Builds "@caption:" followed by one digit and a comma per entry of ProcRequired, leaving
        // out its last entry. A required entry adds "1," without using an option row. Any other
        // entry takes the next option row and adds a digit only if that row is visible. For
        // example, with entries true, false and false, a last entry, row 0 visible and ticked and
        // row 1 hidden, the text is "@caption:1,1,".
        QString text = QStringLiteral("@") + caption + QStringLiteral(":");
        const QList<bool> required = m_host.ProcRequired();
        int optionRow = 0;
        for (qsizetype i = 0; i + 1 < required.size(); ++i) {
            if (required[i]) {
                text += QStringLiteral("1,");
                continue;
            }
            const OptionRow row = m_host.Row(optionRow++);
            if (row.visible)
                text += row.check == CheckBoxValue::Ticked ? QStringLiteral("1,") : QStringLiteral("0,");
        }
        m_station.QXProgrammer.RunCustomAction(text);
        return true;
    } catch (const AutomationError&) {
        m_host.Prompt(QStringLiteral("Error executing ") + caption, vb::vbOKOnly, appinfo::App());
        return false;
    }
}

void OperationRun::Start_PowerSupplyLogFile()
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    // Without a port, and unless PSLogFile_Enable reads 1, no power-supply log is set up. The
    // folder defaults to empty.
    if (engine.PortIndex() == 0)
        return;
    const QString app = appinfo::App();
    const QString section = QStringLiteral("Application");
    if (ToLong(GetSettingValue(app, section, QStringLiteral("PSLogFile_Enable"), QStringLiteral("0")), 0) != 1)
        return;
    engine.SetPowerSupplyLogFolder(
        GetSettingValue(app, section, QStringLiteral("PSLogFile_Dir"), QString()).toString());
}

// --- the device loop ---

qint32 OperationRun::GetNumberOfOperations()
{
    const bool testOnly = Ask([&] { return m_station.QXProgrammer.TestOnlyStation(); }, false);
    // For example, Read is not repeatable and gives 1 unless the station is test-only, and a copy
    // count below 1 gives 65535.
    const qint32 count = ActionIsRepeatable(m_host.CurrentAction()) || testOnly ? m_station.NumCopies() : 1;
    return count < 1 ? kUnboundedQuantity : count;
}

void OperationRun::GetSetsParameters(bool& setsMode, qint64& count, qint32& position, qint32& bank)
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    const bool supports = engine.DeviceSupportsSetsAndBanks();
    const qint32 setMode = engine.SetMode();
    const qint32 banks = engine.BankCount();
    const qint32 width = engine.SetWidth();
    const bool several = banks > 1 || width > 1;
    setsMode = supports && setMode == 1 && several;
    if (setsMode) {
        // In 64 bits, held to the largest Long: the loop counts passes in a Long.
        count *= qint64(std::max(banks, 1)) * qint64(std::max(width, 1));
        count = std::min<qint64>(count, kLargestLong);
    }
    // Without set mode, the loop starts at the window's chosen data position and bank. An empty
    // combo's -1 becomes 0.
    if (supports && setMode <= 0 && several) {
        position = std::max(m_host.DataPositionIndex(), 0);
        bank = std::max(m_host.BankIndex(), 0);
    } else {
        position = 0;
        bank = 0;
    }
}

void OperationRun::PromptUserForNextDevice(bool setsMode, qint32 position, qint32 bank, qint32& prompted,
                                           qint32& answer)
{
    // Without sets mode, the prompt comes only after the first device and never on a test-only
    // station, and the answer stays 0 otherwise. In sets mode every device, the first included, is
    // prompted with its position and bank.
    if (!setsMode) {
        if (!m_station.QXProgrammer.TestOnlyStation() && prompted >= 1)
            answer = m_host.Prompt(QStringLiteral("Insert next device"), vb::vbOKCancel, appinfo::App());
        return;
    }
    answer = m_host.Prompt(QStringLiteral("Insert device at data position ") + Str(position)
                               + QStringLiteral(" in bank ") + Str(bank),
                           vb::vbOKCancel, appinfo::App());
}

void OperationRun::PrepareDeviceLoop()
{
    ProgrammerClass& data = m_station.pgmrData();
    ResetAbortTrackers();
    data.blnInAction = true;
    m_host.UpdateButtonStates();
    m_counters.Reset();
    ClearProgressBars();
    // A read makes the buffer empty and unloaded before the read; FinishDeviceLoop names its
    // source afterwards.
    if (m_host.CurrentAction() == kRead) {
        data.blnBufferEmpty = true;
        data.blnFileLoaded = false;
    }
}

qint32 OperationRun::RunDeviceLoop()
{
    PrepareDeviceLoop();
    QXPgmrControl& engine = m_station.QXProgrammer;
    qint32 result = RunResult::Success;
    try {
        qint64 count = GetNumberOfOperations();
        bool setsMode = false;
        qint32 position = 0;
        qint32 bank = 0;
        GetSetsParameters(setsMode, count, position, bank);
        const qint32 width = setsMode ? std::max(engine.SetWidth(), 1) : 1;
        const qint32 banks = setsMode ? std::max(engine.BankCount(), 1) : 1;
        const qint32 command = GetPgmrCommandToRun();
        qint32 prompted = 0;

        // The loop ends when the pass count reaches count, on Cancel, after the single device of a
        // count of 1, on Stop, or on an engine stop result. Other failures go on to the next
        // device.
        while (m_counters.lngNumPassed < count) {
            qint32 answer = 0;
            PromptUserForNextDevice(setsMode, position, bank, prompted, answer);
            if (answer == vb::vbCancel)
                break;
            m_stepSkip = false;
            m_host.SetOperationOptions();
            engine.CurrentDataPosition(position);
            engine.CurrentBank(bank);
            m_deviceReported = false;
            qint32 commandArg = command;
            const qint32 deviceResult = engine.ExecuteDeviceCommand(commandArg, false, false);
            // Demo mode: one device with no result of its own. The station is still handed back
            // usable.
            if (engine.PortIndex() == 0) {
                // Demo mode: one device, no result of its own. The station is
                // still handed back usable.
                EndDeviceLoopState();
                return RunResult::Success;
            }
            ++prompted;
            HandleDeviceResult(deviceResult, command);
            if (count == 1) {
                result = deviceResult;
                break;
            }
            if (blnStopClicked) {
                result = RunResult::Stopped;
                break;
            }
            if (engine.IsStopResult(deviceResult)) {
                result = deviceResult;
                break;
            }
            ClearProgressBars();
            // For example, with width 2 and 2 banks, the (position, bank) sequence is (0,0),
            // (1,0), (0,1), (1,1), then back to (0,0).
            if (setsMode) {
                if (++position >= width) {
                    position = 0;
                    if (++bank >= banks)
                        bank = 0;
                }
            }
        }
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
        result = RunResult::CallFailed;
    }
    FinishDeviceLoop();
    return result;
}

void OperationRun::HandleDeviceResult(qint32 result, qint32 command)
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    if (blnStopClicked) {
        // A device the engine reported has been counted already.
        if (!m_deviceReported)
            m_counters.CountAbortedDevice();
        m_host.Prompt(QStringLiteral("Operation aborted"), vb::vbExclamation, appinfo::App());
        return;
    }
    // A success fills the checked bars only while no pass has been counted yet.
    if (result == 0) {
        if (m_counters.lngNumPassed == 0)
            FillCheckedProgressBars();
        return;
    }
    // A blank check's failure is its answer, not an error.
    if (command == Command::BlankCheck)
        return;
    const QString message =
        QStringLiteral("Failed to perform operation on device.\r\n") + engine.ErrorMessageText(result);
    m_host.LogLine(QStringLiteral("Error Message: ") + message);
    if (engine.ShowErrorMessages() && !engine.SilentMode())
        m_host.Prompt(message, vb::vbExclamation, appinfo::App());
}

void OperationRun::FinishDeviceLoop()
{
    ProgrammerClass& data = m_station.pgmrData();
    QXPgmrControl& engine = m_station.QXProgrammer;
    if (m_host.CurrentAction() == kRead) {
        // The buffer now holds what the device read. It is marked not empty, the file name is
        // cleared, and the file size comes from the engine, with 0 when the call fails.
        m_host.SetBufferSource(QStringLiteral("<Device Content>"), QDateTime::currentDateTime(), 2);
        data.blnBufferEmpty = false;
        data.strFileName.clear();
        data.lngFileSize = Ask([&] { return engine.BufferSize(); }, qint32(0));
    }
    if (m_station.NumCopies() != 1)
        m_host.ShowJobSummary();
    EndDeviceLoopState();
}

void OperationRun::EndDeviceLoopState()
{
    // Leaves mbActionClicked set, since RestoreAfterRun clears it.
    m_station.pgmrData().blnInAction = false;
    m_host.SetDisplayInfo();
    m_host.UpdateButtonStates();
    m_host.HideConcurrentFrame();
    ClearProgressBars();
}

// --- engine command selection ---

qint32 OperationRun::GetPgmrCommandToRun()
{
    const qint32 action = m_host.CurrentAction();
    switch (action) {
    // Row 2 not cleared gives Program. Otherwise a ticked row 4 gives ProgramWithoutProgramRow,
    // and anything else gives Secure.
    case kProgram:
        if (m_host.Row(2).check != CheckBoxValue::Cleared)
            return Command::Program;
        if (m_host.Row(4).check == CheckBoxValue::Ticked)
            return Command::ProgramWithoutProgramRow;
        return Command::Secure;
    case kVerify: {
        const OptionRow row = m_host.Row(3);
        if (row.check == CheckBoxValue::Ticked)
            return Command::Verify;
        // With no selection, -1 stands in for the code. A ticked row 3 has already chosen Verify.
        const qint32 code = row.hasSelection ? row.code : -1;
        if (code == OperationCode::VerifyBySum)
            return Command::VerifyBySum;
        if ((code & OperationCode::kStepMask) == OperationCode::VerifyByCompare)
            return Command::VerifyByCompare;
        if ((code & qint32(0xFFFFF000)) == OperationCode::EncryptFlag)
            return Command::VerifyEncrypted;
        return Command::Verify;
    }
    case kRead: return Command::Read;
    case kBlankCheck: return Command::BlankCheck;
    case kSecure: return Command::Secure;
    case kTest: return Command::Test;
    case kErase: return Command::Erase;
    default:
        // Custom actions map to CustomAction, and anything else falls back to Verify.
        if (action >= kFirstCustomAction && action < m_host.ActionCount())
            return Command::CustomAction;
        return Command::Verify;
    }
}

bool OperationRun::ActionIsRepeatable(qint32 action)
{
    if (action == kNoAction || action == kRead)
        return false;
    // Verify by compare and by sum run once. Every other action apart from NoAction and Read,
    // custom actions included, repeats.
    if (action == kVerify) {
        const qint32 command = GetPgmrCommandToRun();
        return command != Command::VerifyByCompare && command != Command::VerifyBySum;
    }
    return true;
}

// --- Stop ---

void OperationRun::StopClicked()
{
    // A run that has begun and not yet locked its buttons (a client's Abort
    // while the job ID is asked) is stopped too.
    if (m_host.ActionButtonAvailable() && !mbActionClicked)
        return;
    // With an automatic handler on a station that is not test-only, Stop only stops the handler's
    // session and marks it as asked for. Press tracking and the engine abort are left out.
    try {
        if (!m_station.QXProgrammer.TestOnlyStation() && HandlerType() != 0) {
            m_host.DisableStopButton();
            m_handlerStopAsked = true;
            m_station.QXH950AutoHandler.StopSession();
            return;
        }
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
        return;
    }
    TrackAbortRequest();
}

void OperationRun::TrackAbortRequest()
{
    // The third and any later presses do nothing.
    if (++lngStopPressCount >= 3)
        return;
    CQxProgrammerData& automation = CQxProgrammerData::Instance();
    // Without a client job, the first press aborts the engine. With a client job, the first press
    // only sets the flag below, and the second press clears the running job, aborts the engine and
    // signals the double abort.
    const bool second = blnStopClicked;
    if (second)
        automation.SetRunningJob(false);
    try {
        if (!automation.ClientJobRunning()) {
            m_station.QXProgrammer.AbortOperation();
        } else if (second) {
            m_station.QXProgrammer.AbortOperation();
            automation.DoubleAbort();
        }
    } catch (const AutomationError& error) {
        // The flag below still ends the loop after the device in progress.
        ReportCallFailure(error);
    }
    // Set even when the abort call failed.
    blnStopClicked = true;
    if (!blnRunningConcurrent)
        return;
    try {
        // A concurrent session is also aborted. With the manual handler that happens directly or,
        // for a client job, through the queued "DoAbort" method; with an automatic handler the
        // handler window is closed.
        if (HandlerType() == 0) {
            if (!automation.ClientJobRunning())
                m_station.ConcurrentManualHandler.AbortSession();
            else
                automation.EnqueueMethod(QStringLiteral("DoAbort"));
        } else {
            m_station.QXH950AutoHandler.EnableHandlerGui(false);
        }
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
    }
}

void OperationRun::AbortCommand()
{
    // Aborts at once, without counting presses and without asking about client jobs.
    blnStopClicked = true;
    try {
        m_station.QXProgrammer.AbortOperation();
        if (blnRunningConcurrent && HandlerType() == 0)
            m_station.ConcurrentManualHandler.AbortSession();
    } catch (const AutomationError& error) {
        ReportCallFailure(error);
    }
}

void OperationRun::ResetAbortTrackers()
{
    blnStopClicked = false;
    lngStopPressCount = 0;
    m_runReportFinished = false;
}

// --- site results ---

void OperationRun::SetSiteStatus(qint32 site, qint32 status, qint32 code)
{
    // Sites are 1-based, so site 3 is index 2. Site 0 means the engine's master site, and a
    // failing query makes it -1.
    qint32 index = site - 1;
    if (site == 0) {
        try {
            index = m_station.QXProgrammer.MasterSite() - 1;
        } catch (const AutomationError& error) {
            ReportCallFailure(error);
            index = -1;
        }
    }
    // Sites that have a box are counted and shown. Sites beyond the boxes are only counted and
    // logged.
    if (index >= 0 && index < m_host.SiteBoxCount()) {
        ApplySiteStatus(index, status, code);
    } else if (index >= 0) {
        // A handler with more sockets than the programmer has sites: the
        // device in such a socket still ran (and failed) in this run, and the
        // counters, the summary and the record say so as the clients hear it.
        CountSiteStatus(status, code);
        m_host.LogLine(QStringLiteral("Site status %1 (code %2) for site %3 is counted but not shown: the "
                                      "programmer has %4 sites.")
                           .arg(status)
                           .arg(code)
                           .arg(site)
                           .arg(m_host.SiteBoxCount()));
    }
    // Nothing is reported for an index below 0, so only sites at 0 or above reach the client
    // events.
    if (index < 0) {
        // No client can place a site before the first.
        m_host.LogLine(QStringLiteral("Site status %1 (code %2) for site %3 is not reported: no such site.")
                           .arg(status)
                           .arg(code)
                           .arg(site));
        return;
    }
    CQxProgrammerData& automation = CQxProgrammerData::Instance();
    automation.FireEvent().SiteStatus(index, status, code, m_counters.lngNumPassed, m_counters.lngNumFailed,
                                      m_host.ActiveCountShown(), automation.NumInserted());
    qint32 s = status;
    qint32 i = index;
    qint32 c = code;
    CJobMonitorImpl::Instance().FireSiteStatus(s, i, c);
}

void OperationRun::ApplySiteStatus(qint32 index, qint32 status, qint32 code)
{
    QXPgmrControl& engine = m_station.QXProgrammer;
    QString statusText;
    // Status text is fetched only for Passed and Active, and error text only for Failed. An empty
    // text is used when the engine call fails.
    if (status == SiteStatus::Passed || status == SiteStatus::Active)
        statusText = Ask([&] { return engine.SiteStatusText(index); }, QString());
    QString errorText;
    if (status == SiteStatus::Failed)
        errorText = Ask([&] { return engine.SiteErrorText(code); }, QString());
    CountSiteStatus(status, code);
    ShowSite(index, status, statusText, errorText);
}

void OperationRun::CountSiteStatus(qint32 status, qint32 code)
{
    CQxProgrammerData& automation = CQxProgrammerData::Instance();
    // Passed and Failed mark the device as reported, so the loops do not count it a second time.
    switch (status) {
    case SiteStatus::Passed:
        m_counters.CountPassedSite();
        m_deviceReported = true;
        break;
    case SiteStatus::Failed:
        m_counters.CountFailure(code);
        m_deviceReported = true;
        break;
    case SiteStatus::Active:
        // A site that goes active without a device counted in never takes
        // the count below 0.
        if (automation.NumInserted() > 0)
            automation.DecrementInserted();
        break;
    // Ready raises the inserted count and Active lowers it, but never below 0.
    case SiteStatus::Ready: automation.IncrementInserted(); break;
    default: break;
    }
}

// --- progress ---

qint32 OperationRun::GetProgressPhase(qint32 code) const
{
    const qint32 action = m_host.CurrentAction();
    // Maps a progress code to its option row, or to -1 for a code with no row. For example, code 3
    // uses row 2 for Blank Check and row 1 for any other action.
    if (code == 1 || code == 2)
        return action == kRead ? 1 : 0;
    if (code == 3)
        return action == kBlankCheck ? 2 : 1;
    if (code == 4)
        return 1;
    if (In({5, 13, 19}, code))
        return 2;
    if (In({6, 7, 8, 14, 15}, code))
        return 3;
    if (code == 9)
        return 4;
    if (In({10, 11, 12}, code)) {
        const OptionRow row3 = m_host.Row(3);
        const bool verifyAndTest = row3.hasSelection && In({17, 18, 19, 20, 21, 22}, row3.code);
        // Codes 10 to 12 belong to row 3 only for Program with a verify-and-test row 3 (codes 17
        // to 22) and no skipped step; otherwise they belong to row 4.
        return action == kProgram && verifyAndTest && !m_stepSkip ? 3 : 4;
    }
    return -1;
}

bool OperationRun::IsOptionRowValid(qint32 row) const
{
    // Row -1 from GetProgressPhase is never valid.
    if (row < 0 || row >= m_station.pgmrData().GetMaximumNumberOfOptions())
        return false;
    return m_host.Row(row).hasSelection;
}

qint32 OperationRun::GetPhaseStepCount(qint32 row) const
{
    if (!IsOptionRowValid(row))
        return 0;
    const OptionRow r = m_host.Row(row);
    const qint32 op = r.code;
    const qint32 low = op & OperationCode::kStepMask;
    qint32 steps = 0;
    // Later table entries would override earlier ones. The variant families and the encrypt flag
    // below override the table.
    for (const StepCount& entry : kStepCounts) {
        if (In(entry.lows, low))
            steps = entry.steps;
    }
    const qint32 family = op & OperationCode::kVariantFamilyMask;
    if (family == OperationCode::ProgramVariantBase)
        // The checksum check of a program variant has two steps; the row's
        // own selection says whether it is chosen.
        steps = r.text == QLatin1String("P_Check") ? 2 : 0;
    if (op == OperationCode::EncryptFlag)
        steps = 1;
    if (family == OperationCode::SecureVariantBase)
        steps = 1;
    else if (family == OperationCode::SecureVariantTestOnceBase)
        steps = 2;
    else if (family == OperationCode::SecureVariantTestTwiceBase)
        steps = 3;
    return steps;
}

qint32 OperationRun::GetPhaseStepIndex(qint32 code) const
{
    const qint32 row = GetProgressPhase(code);
    if (!IsOptionRowValid(row))
        return 0;
    const qint32 op = m_host.Row(row).code;
    const qint32 low = op & OperationCode::kStepMask;
    qint32 step = StepOfCode(low, code);
    if (op == OperationCode::EncryptFlag)
        step = 0;
    const qint32 family = op & OperationCode::kVariantFamilyMask;
    if (family == OperationCode::SecureVariantBase)
        step = 0;
    if (family == OperationCode::SecureVariantTestOnceBase)
        step = code == 9 ? 0 : 1;
    // The test-twice family is matched on the op's second byte.
    if ((op & 0xFF00) == OperationCode::SecureVariantTestTwiceBase)
        step = code == 9 ? 0 : code == 12 ? 1 : 2;
    return step;
}

qint32 OperationRun::ProgressFor(qint32 code, qint32 value, bool complete, qint32& row) const
{
    row = GetProgressPhase(code);
    const qint32 steps = GetPhaseStepCount(row);
    if (steps == 0) {
        row = -1;
        return 0;
    }
    const qint32 step = GetPhaseStepIndex(code);
    // Halves to the even neighbour, as the bar has always rounded.
    const double exact = double(value) / steps + double(step) * 100.0 / steps;
    const qint32 shown = qint32(std::nearbyint(exact));
    // Only a completion is capped here; SetProgress clamps every value.
    return complete ? std::min(shown, 100) : shown;
}

void OperationRun::SetOperationProgress(qint32 code, qint32 value)
{
    // During a run, a Read's ticked first row that still reads 0 is filled to 100.
    if (m_host.CurrentAction() == kRead && m_host.ProgressRowCount() > 0 && m_host.ProgressRowChecked(0)
        && m_host.ProgressValue(0) == 0 && m_station.pgmrData().blnInAction)
        SetProgress(0, 100);
    // A code with no phase moves only the first row, for its own code, and only this path pumps
    // events.
    if (GetProgressPhase(code) < 0) {
        if (code == ProgressCode::FirstRow)
            SetProgress(0, value);
        m_host.PumpEvents();
        return;
    }
    qint32 row = -1;
    const qint32 shown = ProgressFor(code, value, false, row);
    if (row >= 0)
        SetProgress(row, shown);
}

void OperationRun::SetOperationComplete(qint32 code)
{
    if (m_host.CurrentAction() == kRead && m_host.ProgressRowCount() > 0 && m_host.ProgressRowChecked(0)
        && m_host.ProgressValue(0) == 0 && m_station.pgmrData().blnInAction)
        SetProgress(0, 100);
    if (GetProgressPhase(code) < 0) {
        // The first row's own step is complete: it shows full.
        if (code == ProgressCode::FirstRow)
            SetProgress(0, 100);
        m_host.PumpEvents();
        return;
    }
    qint32 row = -1;
    const qint32 shown = ProgressFor(code, 100, true, row);
    // A completion fills only rows that are checked.
    if (row >= 0 && m_host.ProgressRowChecked(row))
        SetProgress(row, shown);
}

void OperationRun::ClearProgressBars()
{
    for (int row = 0; row < m_host.ProgressRowCount(); ++row)
        m_host.SetProgressValue(row, 0);
}

void OperationRun::FillCheckedProgressBars()
{
    for (int row = 0; row < m_host.ProgressRowCount(); ++row) {
        if (m_host.ProgressRowChecked(row))
            m_host.SetProgressValue(row, 100);
    }
}

void OperationRun::SetProgress(int row, qint32 value)
{
    // Rows out of range are ignored, and values are clamped to the range 0 to 100.
    if (row < 0 || row >= m_host.ProgressRowCount())
        return;
    m_host.SetProgressValue(row, std::clamp<qint32>(value, 0, 100));
}

void OperationRun::ShowSite(int index, qint32 status, const QString& statusText, const QString& errorText)
{
    // Indices without a box are ignored.
    if (index < 0 || index >= m_host.SiteBoxCount())
        return;
    m_host.ShowSiteStatus(index, status, statusText, errorText);
}
