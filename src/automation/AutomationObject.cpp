#include "AutomationObject.h"

#include "AutomationHost.h"
#include "CJobControlImpl.h"
#include "CQxProgrammerData.h"
#include "ClientCallSilence.h"
#include "mainwindow/JobGuard.h"
#include "mainwindow/JobWriteDoor.h"
#include "platform/UiService.h"

#include <QDBusMessage>
#include <QEvent>

namespace {

// How a held member is refused.
enum class Refusal {
    // "A job is already running.", and a status line.
    JobRunning,
    // As the engine refuses a parameter during a run, without a status line
    // (a job parameter's errors write none).
    ParameterNotNow,
};

// The members that would change the job, with the change the job guard is
// asked about: a running job keeps the data, the settings and the file it
// began with, and its summary and record name them. A save names the job
// anew (the title, the summary and the silent save of the next load follow
// it), so it waits for the run's end too. The operator's window greys the
// same commands during a run (it asks the same guard).
const struct HeldMember
{
    const char* className;
    const char* member;
    JobGuard::Change change;
    Refusal refusal;
} kHeldWhileJobGoes[] = {
    {"CJobControl", "SetDefaultConfiguration", JobGuard::Change::DefaultConfiguration, Refusal::JobRunning},
    {"CJobControl", "SetJobParameter", JobGuard::Change::JobParameters, Refusal::ParameterNotNow},
    {"CJobControl", "LoadPatternFile", JobGuard::Change::DataPattern, Refusal::JobRunning},
    {"CJobControl", "LoadQxFile", JobGuard::Change::JobName, Refusal::JobRunning},
    {"CJobControl", "LoadAqxFile", JobGuard::Change::JobName, Refusal::JobRunning},
    {"CJobControl", "SaveQxFile", JobGuard::Change::JobFileWritten, Refusal::JobRunning},
    {"CJobControl", "SaveAqxFile", JobGuard::Change::JobFileWritten, Refusal::JobRunning},
    {"CQxProgrammer", "BeginJob", JobGuard::Change::RunOperation, Refusal::JobRunning},
};

const HeldMember* FindHeld(const char* className, QByteArrayView member)
{
    for (const HeldMember& held : kHeldWhileJobGoes) {
        if (member == held.member && qstrcmp(className, held.className) == 0)
            return &held;
    }
    return nullptr;
}

// The job guard's state now; a client's job begun counts while the station
// is not up.
JobGuard::State GuardNow()
{
    if (AutomationHost* host = Host())
        return host->GuardNow();
    return JobGuard::State{.runGoing = CQxProgrammerData::AnyClientJobBegun()};
}

} // namespace

bool AutomationObject::JobGoes()
{
    return GuardNow().runGoing;
}

bool AutomationObject::HeldWhileJobGoes(const char* className, QByteArrayView member)
{
    return FindHeld(className, member) != nullptr;
}

bool AutomationObject::RefusedWhileJobGoes(QByteArrayView member)
{
    const char* const className = metaObject()->className();
    const HeldMember* held = FindHeld(className, member);
    if (!held)
        return false;
    // Operator mode is each member's own refusal (with its own error); here
    // only the run is asked about.
    if (JobGuard::Decide(held->change, JobGuard::Asker::Client, GuardNow()) != JobGuard::Verdict::Running)
        return false;
    const QString source = QString::fromLatin1(className);
    if (held->refusal == Refusal::ParameterNotNow) {
        Fail(automationerrors::ForJobParameter(
            3, source, CJobControlImpl::NiceErrorDescription(automationerrors::kUnsupportedParamName)));
        return true;
    }
    const QString text = QStringLiteral("A job is already running.");
    if (AutomationHost* host = Host())
        host->OperationStatusText(source + QStringLiteral(" Error: ") + text);
    Fail(automationerrors::Named(QStringLiteral("JobRunning"), text));
    return true;
}

QString AutomationObject::CallerName() const
{
    return calledFromDBus() ? message().service() : QStringLiteral("in this process");
}

void AutomationObject::TellStopOfAnothersRun(const QString& member)
{
    AutomationHost* host = Host();
    if (!host || !host->RunInProgress())
        return;
    // Whose run it is: a client's job (queued jobs run nothing yet), else
    // the operator's.
    const CQxProgrammerData& programmer = CQxProgrammerData::Instance();
    const CJobControlImpl& control = CJobControlImpl::Instance();
    QString owner;
    if (programmer.RunningJob())
        owner = programmer.JobClient();
    else if (control.ClientJob())
        owner = control.JobClient();
    const QString caller = CallerName();
    if (!owner.isEmpty() && owner == caller)
        return;
    host->OperationStatusText(QStringLiteral("The automation client ") + caller + QStringLiteral(" stopped ")
                              + (owner.isEmpty() ? QStringLiteral("the operator's run")
                                                 : QStringLiteral("the job of the automation client ") + owner)
                              + QStringLiteral(" (") + member + QStringLiteral(")."));
}

void AutomationObject::Fail(const automationerrors::BusError& error)
{
    m_lastError = error;
    if (calledFromDBus())
        sendErrorReply(error.name, error.message);
}

bool AutomationObject::event(QEvent* e)
{
    if (e->type() != QEvent::MetaCall)
        return QObject::event(e);
    ClientCallSilence call;
    // Every engine write made in a client's call is the client's.
    const JobWriteDoor::Asking asking(JobGuard::Asker::Client);
    m_callBoxes.append(call.Id());
    const bool handled = QObject::event(e);
    m_callBoxes.removeOne(call.Id());
    if (m_callBoxes.isEmpty() && m_notifyReturn)
        emit callsReturned();
    return handled;
}

void AutomationObject::CancelCallBoxes()
{
    for (const quint64 span : std::as_const(m_callBoxes))
        Ui().CancelOpenBoxes(span);
}
