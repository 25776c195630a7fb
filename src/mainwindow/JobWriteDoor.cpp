#include "mainwindow/JobWriteDoor.h"

#include "mainwindow/Station.h"
#include "platform/AutomationError.h"
#include "platform/EventPump.h"

#include <QCoreApplication>

namespace {

// The innermost entry; entries nest on the stack of the station's one thread.
JobWriteDoor::Asking* g_current = nullptr;

int LoopLevel()
{
    return eventpump::Level();
}

} // namespace

JobWriteDoor::JobWriteDoor(Station& station)
    : m_station(station)
{
}

JobGuard::Change JobWriteDoor::ChangeOf(JobWrite write)
{
    using Change = JobGuard::Change;
    switch (write) {
    case JobWrite::None: break;
    case JobWrite::Device: return Change::Device;
    // A new model: refused while a job goes; in operator mode taken as far
    // as the job's device runs on it (the main window asks the narrower
    // change before a reselection would clear the job).
    case JobWrite::ProgrammerModel: return Change::ProgrammerModelKeepingJob;
    case JobWrite::DataPattern: return Change::DataPattern;
    case JobWrite::DeviceOptions: return Change::DeviceOptions;
    case JobWrite::Range: return Change::Range;
    case JobWrite::Serialization: return Change::Serialization;
    case JobWrite::JobParameters: return Change::JobParameters;
    case JobWrite::JobFileWritten: return Change::JobFileWritten;
    case JobWrite::JobLoaded: return Change::JobName;
    // The locked job's settings and password are set where the job's
    // parameters are.
    case JobWrite::SealbookSettings: return Change::JobParameters;
    }
    return Change::JobParameters;
}

const JobWriteDoor::Asking* JobWriteDoor::Current()
{
    // An entry speaks only for its own event-loop level.
    return g_current && g_current->m_loopLevel == LoopLevel() ? g_current : nullptr;
}

JobGuard::Asker JobWriteDoor::CurrentAsker()
{
    const Asking* asking = Current();
    return asking ? asking->m_asker : JobGuard::Asker::Operator;
}

JobGuard::Verdict JobWriteDoor::Decide(JobWrite write) const
{
    return Decide(ChangeOf(write));
}

JobGuard::Verdict JobWriteDoor::Decide(JobGuard::Change part) const
{
    const Asking* asking = Current();
    if (asking && asking->m_ownRun)
        return JobGuard::Verdict::Allowed;
    const JobGuard::Asker asker = asking ? asking->m_asker : JobGuard::Asker::Operator;
    const JobGuard::Change change = asking && asking->m_whole ? *asking->m_whole : part;
    JobGuard::State state = m_station.Guard().Now();
    if (asking && asking->m_ownLoad)
        state.loading = false; // the load's own writes
    return JobGuard::Decide(change, asker, state);
}

void JobWriteDoor::Enter(JobWrite write)
{
    const JobGuard::Verdict verdict = Decide(write);
    if (verdict != JobGuard::Verdict::Allowed)
        throw AutomationError(kRefused, QCoreApplication::applicationName(), JobGuard::Reason(verdict));
}

bool JobWriteDoor::IsRefusal(const AutomationError& error)
{
    return error.Number() == kRefused;
}

JobWriteDoor::Asking::Asking(JobGuard::Asker asker, std::optional<JobGuard::Change> whole, bool ownRun, bool ownLoad)
    : m_asker(asker),
      m_whole(whole),
      m_ownRun(ownRun),
      m_ownLoad(ownLoad),
      m_loopLevel(LoopLevel()),
      m_outer(g_current)
{
    g_current = this;
}

JobWriteDoor::Asking::Asking(JobGuard::Asker asker, std::optional<JobGuard::Change> whole)
    : Asking(asker, whole, false, false)
{
}

JobWriteDoor::Asking JobWriteDoor::Asking::OwnRun(JobGuard::Asker asker)
{
    return Asking(asker, std::nullopt, true, false);
}

JobWriteDoor::Asking JobWriteDoor::Asking::Load(JobGuard::Asker asker)
{
    return Asking(asker, JobGuard::Change::JobName, false, true);
}

JobWriteDoor::Asking JobWriteDoor::Asking::Event(JobGuard::Asker asker)
{
    if (const Asking* outer = Current())
        return Asking(outer->m_asker, outer->m_whole, outer->m_ownRun, outer->m_ownLoad);
    return Asking(asker, std::nullopt, false, false);
}

JobWriteDoor::Asking::~Asking()
{
    g_current = m_outer;
}
