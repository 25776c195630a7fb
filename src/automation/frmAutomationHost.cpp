/*
 * Forwards each automation host call to the station, its main window or the operation window, and
 * checks Up() first. With no station or no loaded main window, a call does nothing or answers a
 * fixed value: kNoStation, false, 0, an empty value or 3. Calls that drive the operation window
 * also need gMainForm->frmP. The station pointer comes from outside through SetStation. GuardNow
 * falls back to the clients' own record of begun jobs while no station stands.
 */
#include "frmAutomationHost.h"

#include "automation/CQxProgrammerData.h"

#include "mainwindow/BlackBoxLog.h"
#include "mainwindow/JobFiles.h"
#include "platform/EngineCall.h"
#include "mainwindow/Station.h"
#include "mainwindow/frmMain.h"
#include "operation/frmProgram.h"
#include "settings/ProgrammerClass.h"
#include "shell/StartUp.h"

#include <QLineEdit>
#include <QTimer>

namespace {
// Interval of the main window's repeating refresh timer. ArmSettingsRefresh restarts it on each
// call, so each arm moves the first tick 250 ms out again.
constexpr int kSettingsRefreshDelayMs = 250;
// The command LoadPatternFile hands to ExecuteBufferCommand. In frmBufferCmd, 6 loads the named
// file with the caller's type and commits it without the modal load dialog.
constexpr qint32 kLoadBufferCommand = 6;
// What a job action answers while no station stands to run it.
constexpr qint32 kNoStation = -1;

} // namespace

bool frmAutomationHost::Up() const
{
    // Every member below starts from this check, so none of them touches gMainForm or m_station
    // before both are there.
    return m_station && gMainForm && gMainForm->IsLoaded();
}

bool frmAutomationHost::EnsureMainWindow(bool monitorOnly)
{
    return ::EnsureMainWindow(monitorOnly);
}
bool frmAutomationHost::MainWindowLoaded() const
{
    return Up();
}
bool frmAutomationHost::RunInProgress() const
{
    return GuardNow().runGoing;
}

JobGuard::State frmAutomationHost::GuardNow() const
{
    // With no station, a run counts as going while any client has begun a job, so RunInProgress
    // still reports that job.
    if (!Up())
        return JobGuard::State{.runGoing = CQxProgrammerData::AnyClientJobBegun()};
    return m_station->Guard().Now();
}

void frmAutomationHost::WriteLogInfo(const QString& text)
{
    ::WriteLogInfo(text, true);
}

void frmAutomationHost::OperationStatusText(const QString& text)
{
    // Without a station the text still reaches the black-box log, so a report of an unshown box is
    // not lost.
    if (Up())
        gMainForm->OperationStatusText(text);
    else
        ::WriteLogInfo(text, true);
}

void frmAutomationHost::SetQuantityText(const QString& text)
{
    if (!Up())
        return;
    // The count the run reads, and the box: a job runs the quantity its
    // client asked for.
    m_station->SetQuantityText(text);
}

qint32 frmAutomationHost::LoadQxFile(const QString& file)
{
    if (!Up())
        return kNoStation;
    // kNoStation (-1) tells the client that no station stands, apart from whatever the job files
    // answer.
    return m_station->Jobs()->LoadQxFileForClient(file);
}

bool frmAutomationHost::ExecLoadJobCmd(const QString& file)
{
    if (!Up())
        return false;
    return m_station->Jobs()->LoadJobForClient(file);
}

bool frmAutomationHost::SaveQxFile(const QString& file)
{
    if (!Up())
        return false;
    return m_station->Jobs()->SaveJobForClient(file);
}

qint32 frmAutomationHost::ExecuteOperation()
{
    // Also answers kNoStation while the operation window is not loaded.
    return Up() && gMainForm->frmP ? gMainForm->frmP->ExecuteOperation() : kNoStation;
}

bool frmAutomationHost::StartHandlerSession()
{
    if (!Up() || !gMainForm->frmP)
        return false;
    // Presses the operation window's action button. The session counts as started only if the auto
    // handler is running right after the click.
    gMainForm->frmP->btnAction_Click();
    return m_station->QXH950AutoHandler.IsRunning();
}

void frmAutomationHost::PressStop()
{
    if (Up() && gMainForm->frmP)
        gMainForm->frmP->btnStop_Click();
}

void frmAutomationHost::LaunchHelp(QString& topic)
{
    // Help needs only the main window object, not a station, unlike the other members.
    if (gMainForm)
        gMainForm->LaunchHelp(topic);
    else
        ::WriteLogInfo(
            QStringLiteral("Help asked for the topic ") + topic + QStringLiteral(" with no station to show it"), true);
}

void frmAutomationHost::SetDefaultConfiguration()
{
    if (Up())
        gMainForm->QXProgrammer_RequestSetDefaultConfigure();
}

bool frmAutomationHost::SetCustomOption(const QString& option, bool enable)
{
    if (!Up() || !gMainForm->frmP)
        return false;
    bool found = false;
    // TabsContents reports through found whether the option named a row, and that is the answer.
    gMainForm->frmP->TabsContents(option, enable, found);
    return found;
}

bool frmAutomationHost::LoadPatternFile(const QString& file, qint32 type)
{
    if (!Up() || !gMainForm->frmP)
        return false;
    // Success needs both the command's own answer and a buffer that the programmer data marks as
    // loaded afterwards.
    const bool ok = gMainForm->frmP->ExecuteBufferCommand(kLoadBufferCommand, file, type);
    return ok && m_station->pgmrData().blnFileLoaded;
}

qint32 frmAutomationHost::HandlerType() const
{
    // 0 while no station stands.
    return Up() ? m_station->pgmrData().udtHandlerType : 0;
}

bool frmAutomationHost::OperatorMode() const
{
    return Up() && m_station->pgmrData().bStartInOperatorMode;
}

bool frmAutomationHost::LoadHandlerJobFile(const QString& file)
{
    // Any nonzero answer from the handler counts as success. Both file calls answer false without
    // a station.
    return Up() && m_station->QXH950AutoHandler.LoadHandlerJobFile(file) != 0;
}

bool frmAutomationHost::SaveHandlerJobFile(const QString& file)
{
    return Up() && m_station->QXH950AutoHandler.SaveHandlerJobFile(file) != 0;
}

void frmAutomationHost::RefreshOption(const QString& option, bool enable)
{
    // The row is the job's: a client's parameter reaches it only as the job
    // guard allows a client's change of the options now (not in operator
    // mode, not under a run or a load).
    if (!Up() || !gMainForm->frmP
        || !m_station->Guard().Allows(JobGuard::Change::DeviceOptions, JobGuard::Asker::Client))
        return;
    // found is not used: a refresh answers nothing.
    bool found = false;
    gMainForm->frmP->TabsContents(option, enable, found);
}

void frmAutomationHost::ArmSettingsRefresh()
{
    if (!Up())
        return;
    // The timer belongs to the main window. Stopping it before the restart means calls in quick
    // succession keep pushing the refresh out instead of stacking ticks.
    QTimer& timer = gMainForm->m_oSettingsRefreshTimer;
    timer.stop();
    timer.setSingleShot(false);
    timer.setInterval(kSettingsRefreshDelayMs);
    timer.start();
}

void frmAutomationHost::SelectJobTab()
{
    // The tab the last job names, without its rows: the client has just set
    // the operation and the rows follow with the settings refresh.
    if (Up() && gMainForm->frmP)
        gMainForm->frmP->SetActiveTabFromSk(false);
}

void frmAutomationHost::AbortSession()
{
    if (Up())
        m_station->ConcurrentManualHandler.AbortSession();
}

void frmAutomationHost::SetSiteStatus(qint32 site, qint32 status, qint32 code)
{
    if (Up() && gMainForm->frmP)
        gMainForm->frmP->SetSiteStatus(site, status, code);
}

QVariant frmAutomationHost::ThreadCommUtil()
{
    // An invalid QVariant while no station stands.
    return Up() ? m_station->ConcurrentManualHandler.ThreadCommUtil() : QVariant();
}

void frmAutomationHost::SetGuiReady(bool ready)
{
    if (Up())
        m_station->QXProgrammer.SetGuiReady(ready);
}

bool frmAutomationHost::SilentMode()
{
    return Up() && m_station->QXProgrammer.SilentMode();
}

void frmAutomationHost::SetSilentMode(bool silent)
{
    if (Up())
        m_station->QXProgrammer.SilentMode(silent);
}

void frmAutomationHost::AttachJobControl()
{
    if (Up())
        m_station->QXProgrammer.AttachJobControl();
}

QString frmAutomationHost::ErrorMessageText(qint32 code)
{
    if (!Up())
        return {};
    // The code goes in through a local copy, so whatever the engine may write to its argument
    // stays here.
    qint32 byRef = code;
    return m_station->QXProgrammer.ErrorMessageText(byRef);
}

QString frmAutomationHost::SystemInfo()
{
    return Up() ? m_station->QXProgrammer.MonitorValue1005() : QString();
}

void frmAutomationHost::SiteToSocket(qint32 virtSite, qint32& site, qint32& socket)
{
    if (Up())
        m_station->QXProgrammer.SiteToSocket(virtSite, site, socket);
}

qint32 frmAutomationHost::ExtraCommandCount()
{
    return Up() ? m_station->QXProgrammer.ExtraCommandCount() : 0;
}

qint32 frmAutomationHost::RunExtraCommand(const QString& command, const QString& value)
{
    // Answers the same 3 as ApplyJobParameter when no station stands. The engine always gets 0 as
    // its first argument.
    return Up() ? m_station->QXProgrammer.RunExtraCommand(qint32(0), command, value) : 3;
}

qint32 frmAutomationHost::ApplyJobParameter(const QString& name, const QString& value)
{
    return Up() ? m_station->QXProgrammer.ApplyJobParameter(name, value) : 3;
}
