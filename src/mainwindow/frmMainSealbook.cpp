// The main window's locked-job (Sealbook) modes, the enabling of the window
// around long commands, and the windows the job files ask through
// (JobFiles::Host): the operation window's enabling and refreshes, the
// password, note and setup-report prompts.

#include "mainwindow/frmMain.h"

#include "mainwindow/JobFiles.h"
#include "mainwindow/SealbookModeTable.h"
#include "operation/frmProgram.h"
#include "platform/EngineCall.h"
#include "platform/UiService.h"
#include "records/frmOperatorPwd.h"
#include "records/frmSKReport.h"
#include "records/frmSealbookNote.h"
#include "settings/ProgrammerClass.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <functional>

using enginecall::Try;

// --- JobFiles::Host: the windows around the job files' commands ---

void frmMain::EnableMenus(bool enable)
{
    // EnableMenu reapplies the locked-job mode's table whenever it enables, so a job file command
    // that reopens the menus cannot lift operator mode.
    EnableMenu(enable);
}
void frmMain::EnableOperations(bool enable)
{
    frmP->EnableOperations(enable);
}
void frmMain::EnableOperationSettings(bool enable)
{
    frmP->EnableOperationSettings(enable);
}

// Looks up the one step that matches the requested refresh and runs it on the operation window.
// Every step in the table has a distinct value, so at most one runs, and a value that is not
// listed runs nothing.
void frmMain::RefreshOperationWindow(Refresh what)
{
    // The two caption entries call the same member and differ only in the flag passed to
    // UpdateFormCaption.
    const std::pair<Refresh, std::function<void(frmProgram&)>> steps[] = {
        {Refresh::OperationOptions, &frmProgram::SetOperationOptions},
        {Refresh::OperationSetting, &frmProgram::GetOperationSetting},
        {Refresh::ButtonStates, &frmProgram::SetButtonStates},
        {Refresh::DeviceConfigureOptions, &frmProgram::SetDeviceConfigureOptions},
        {Refresh::DisplayInfo, &frmProgram::SetDisplayInfo},
        {Refresh::Caption, [](frmProgram& window) { window.UpdateFormCaption(false); }},
        {Refresh::CaptionWithVersion, [](frmProgram& window) { window.UpdateFormCaption(true); }},
    };
    for (const auto& [step, run] : steps) {
        if (step == what)
            run(*frmP);
    }
}

void frmMain::StatusLine(const QString& text)
{
    // Without an operation window, the status line is dropped.
    if (frmP)
        frmP->AddStatusTextLine(text);
}

qint32 frmMain::DataPositionIndex() const
{
    // A window without the combo reports 0. An empty combo reports Qt's -1, and GetSetsParameters
    // in the run clamps that to 0.
    return frmP->cboDatPos ? frmP->cboDatPos->currentIndex() : 0;
}
qint32 frmMain::BankIndex() const
{
    return frmP->cboBankNum ? frmP->cboBankNum->currentIndex() : 0;
}
QString frmMain::BufferInfo() const
{
    return frmP->GetBufferInfo();
}
bool frmMain::BufferDirty() const
{
    return frmP->bBufferDirty;
}
// Captures the buffer source, the dirty flag and the shown file name as they are now. The returned
// closure puts all three back later, after a command has changed the buffer view. It holds this,
// so it must not be run after the main window is gone.
std::function<void()> frmMain::KeepBufferView()
{
    const CBufferSource source = frmP->BufferSourceNow();
    const bool dirty = frmP->bBufferDirty;
    const QString shown = frmP->txtFile->text();
    return [this, source, dirty, shown] {
        frmP->PutBackBufferSource(source);
        frmP->bBufferDirty = dirty;
        frmP->txtFile->setText(shown);
    };
}
void frmMain::ClearDataBuffer()
{
    ClearBuffer();
}

// The prompt is modal. The password is copied out even when the prompt is cancelled, so callers
// must check the return value before using it.
bool frmMain::AskSupervisorPassword(QString& password)
{
    frmOperatorPwd prompt(this);
    Ui().ShowModal(&prompt);
    password = prompt.strPwd;
    return !prompt.bCancel;
}

// The note window is opened through ShowSave or ShowSaveAs, depending on which window is asked
// for, and both get 1. The answer is true unless the note was cancelled.
bool frmMain::AskSaveNote(qint32 skType, NoteWindow window)
{
    frmSealbookNote note(pgmrData(), GetSoftwareVersion(), this);
    note.skType = skType;
    if (window == NoteWindow::Save)
        note.ShowSave(1);
    else
        note.ShowSaveAs(1);
    return !note.bCancel;
}

// The report's flags are set before Reset, and its rows are added after it in the report's order.
// The modal window's answer is true unless it was cancelled.
bool frmMain::ConfirmJobReport(const JobFiles::Report& report)
{
    frmSKReport window(report.skType, this);
    window.bJobError = report.jobError;
    window.bShowQXJobPage = report.showQXJobPage;
    window.Reset();
    for (const JobFiles::ReportRow& row : report.rows)
        window.AddItem(row.field, row.value, row.grid);
    Ui().ShowModal(&window);
    return !window.bCancel;
}

// --- locked-job modes ---

void frmMain::SetSKMode(bool bOperatorMode, JobGuard::Asker asker)
{
    // During start-up nobody is asked: the station enters the mode it was
    // configured for (it is in that mode already, so nothing is left).
    const auto password = [this]() -> std::optional<QString> {
        // After the modal prompt closes, focus goes back to the operation window. A cancel gives
        // no password at all, which is different from an empty one.
        frmOperatorPwd prompt(this);
        Ui().ShowModal(&prompt);
        frmP->setFocus();
        if (prompt.bCancel)
            return std::nullopt;
        return prompt.strPwd;
    };
    // Before start-up has ended nobody can give the password.
    switch (m_station.SetOperatorMode(bOperatorMode, asker,
                                      bInitialized ? std::function<std::optional<QString>()>(password) : nullptr)) {
    // Only a taken switch goes on to reapply the controls. A wrong password is reported, while a
    // refusal or cancel returns silently and leaves every control as it was.
    case Station::ModeSwitch::Taken: break;
    case Station::ModeSwitch::WrongPassword:
        Ui().MsgBox(QStringLiteral("Invalid password! Cannot enter the supervisor mode!"), vb::vbCritical,
                    QStringLiteral("Invalid Password"));
        return;
    case Station::ModeSwitch::Refused:
    case Station::ModeSwitch::Cancelled: return;
    }
    // ApplySealbookMode sets the Enter New Mode caption only for operator mode, so the supervisor
    // caption is set here, before the table is applied.
    if (bOperatorMode) {
        SetOperatorModeControls();
    } else {
        mnuEnterNewMode->setText(SealbookModeTable::EnterNewModeCaption(SealbookModeTable::Mode::Supervisor));
        SetSupervisorModeControls();
    }
    // The caption, the full refresh of the operation window and the engine's operator-mode flag
    // follow only after the controls are in place. The flag goes through Try.
    frmP->UpdateFormCaption(true);
    frmP->RefreshAll();
    Try([&] { QXProgrammer.OperatorModeFlag(bOperatorMode); });
}

void frmMain::SetOperatorModeControls()
{
    ApplySealbookMode(true);
}

void frmMain::SetSupervisorModeControls()
{
    ApplySealbookMode(false);
}

// Builds the table's context from the job data at the time of the call. The three callbacks let
// the table ask about file saving, buffer editing and the guard only when it needs to. Guarded
// controls are closed last, so nothing the earlier steps enabled stays open against the guard.
void frmMain::ApplySealbookMode(bool operatorMode)
{
    using Mode = SealbookModeTable::Mode;
    const Mode mode = operatorMode ? Mode::Operator : Mode::Supervisor;
    const ProgrammerClass& data = pgmrData();
    if (operatorMode)
        mnuEnterNewMode->setText(SealbookModeTable::EnterNewModeCaption(mode));
    SealbookModeTable::Context context;
    context.handlerType = data.udtHandlerType;
    context.bufferEmpty = data.blnBufferEmpty;
    context.fileTypeSavable = [this] { return DataFileWritable(); };
    context.editAllowed = [this] { return BufferEditAllowed(); };
    context.guardAllows = [this](const QObject* control) { return GuardAllows(control); };
    SealbookModeTable::Apply(mode, context, this);
    // Recent files and the device menu items open only in supervisor mode.
    EnableRecentFileMenus(!operatorMode);
    SetDeviceMenuStatesForSkMode(!operatorMode);
    // An automatic handler follows the mode in its own window.
    if (SealbookModeTable::AutomaticHandler(data.udtHandlerType))
        Try([&] { QXH950AutoHandler.HandlerMode(operatorMode); });
    if (frmP) {
        if (operatorMode)
            frmP->SetOperatorModeControls();
        else
            frmP->SetSupervisorModeControls();
    }
    // Site numbering is offered by a USB programmer, as the job guard allows.
    if (frmP && !data.blnInAction)
        SetToolsMenuLogic();
    CloseWhatTheGuardRefuses();
}

void frmMain::SetDeviceMenuStatesForSkMode(bool enable)
{
    // A name with no matching action yields nullptr, which GuardAllows treats as allowed.
    for (const QString& name : SealbookModeTable::DeviceMenuItems())
        EnableUnderMode(findChild<QAction*>(name), enable);
}

void frmMain::EnableUnderMode(QObject* control, bool wanted)
{
    using Mode = SealbookModeTable::Mode;
    const ProgrammerClass& data = pgmrData();
    // The mode comes from the stored start mode, not from any argument. The wish is ANDed with the
    // guard, so a refused change disables the control even when enabling was asked for.
    SealbookModeTable::SetEnabled(data.bStartInOperatorMode ? Mode::Operator : Mode::Supervisor, data.udtHandlerType,
                                  control, wanted && GuardAllows(control));
}

// Controls that are absent, or whose name maps to no job change, are always allowed. Any other
// control is allowed only when the guard lets the operator make its change.
bool frmMain::GuardAllows(const QObject* control) const
{
    if (!control)
        return true;
    const std::optional<JobGuard::Change> change = SealbookModeTable::ChangeOf(control->objectName());
    return !change || m_station.Guard().Allows(*change, JobGuard::Asker::Operator);
}

void frmMain::CloseWhatTheGuardRefuses()
{
    // After every refresh of the mode's table: whatever a path opened, a
    // control whose change the guard refuses now is closed again.
    const auto close = [this](QObject* control) {
        // Closing only ever disables. QAction is not a QWidget, so each type is handled
        // separately, and any other QObject is left untouched.
        if (!control || GuardAllows(control))
            return;
        if (auto* action = qobject_cast<QAction*>(control))
            action->setEnabled(false);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setEnabled(false);
    };
    for (const char* name : SealbookModeTable::GuardedControls())
        close(findChild<QObject*>(QString::fromLatin1(name)));
    // Recent-file entries are checked by their object names as well.
    for (QAction* entry : std::as_const(mnuRecentFile))
        close(entry);
}

void frmMain::EnableAllMainMenuItems(bool enable)
{
    // The menu titles only; the items inside keep their own states.
    for (QAction* title : menuBar()->actions())
        title->setEnabled(enable);
}

void frmMain::EnableMenu(bool enable)
{
    // The order is menu titles, then the load and save job buttons through the guard, then the
    // copies field.
    EnableAllMainMenuItems(enable);
    EnableUnderMode(cmdLoadJob, enable);
    EnableUnderMode(cmdSaveJob, enable);
    txtNumCopies->setEnabled(enable);
    // The mode's table again, so that operator mode stays in force after
    // every command.
    if (enable) {
        // The mode table may disable controls again after the general enabling above.
        if (pgmrData().bStartInOperatorMode)
            SetOperatorModeControls();
        else
            SetSupervisorModeControls();
    }
    // Set again after the mode table, so the copies field ends in the requested state whatever the
    // table did to it.
    txtNumCopies->setEnabled(enable);
}

void frmMain::EnableGui(bool enable)
{
    EnableMenu(enable);
    // The operation window's buttons follow only when that window exists.
    if (frmP)
        frmP->EnableOperations(enable);
}

void frmMain::mnuEnterNewMode_Click()
{
    // Toggles the stored start mode as the operator.
    SetSKMode(!pgmrData().bStartInOperatorMode, JobGuard::Asker::Operator);
    // Runs even when the switch was refused or cancelled.
    frmP->DisableCheckboxesAsNecessary();
}
