#include "mainwindow/JobGuard.h"

#include "mainwindow/JobFiles.h"
#include "mainwindow/Station.h"
#include "settings/ProgrammerClass.h"

#include <iterator>

namespace {

using Change = JobGuard::Change;
using Asker = JobGuard::Asker;

// Who may ask, as a set of askers.
using Askers = unsigned;
constexpr Askers Of(Asker a)
{
    return 1u << unsigned(a);
}
constexpr Askers kNobody = 0;
constexpr Askers kOperator = Of(Asker::Operator);
constexpr Askers kEveryone = Of(Asker::Operator) | Of(Asker::Client) | Of(Asker::CommandLine) | Of(Asker::Request);

// For each change, who may make it: in supervisor mode with no run, in
// operator mode with no run, and while a run goes (in either mode).
const struct Row
{
    Change change;
    Askers supervisor;
    Askers operatorMode;
    Askers running;
} kRows[] = {
    {Change::Device, kEveryone, kNobody, kNobody},
    {Change::DataPattern, kEveryone, kNobody, kNobody},
    {Change::DeviceOptions, kEveryone, kNobody, kNobody},
    {Change::Range, kEveryone, kNobody, kNobody},
    {Change::Serialization, kEveryone, kNobody, kNobody},
    {Change::DefaultConfiguration, kEveryone, kNobody, kNobody},
    {Change::JobParameters, kEveryone, kNobody, kNobody},
    // In operator mode nothing is written: not a save, not the silent save
    // after a load, not the automatic handler's auto file.
    {Change::JobFileWritten, kEveryone, kNobody, kNobody},
    // Operator mode loads and runs jobs; it does not save them under a new
    // name (that is a file written, refused above).
    {Change::JobName, kEveryone, kEveryone, kNobody},
    // Operator mode is left by the operator's mode switch, or at the
    // engine's request; either way only with the password in force since it
    // began (the mode switch asks the engine for it).
    {Change::LeaveOperatorMode, kEveryone, kOperator | Of(Asker::Request), kNobody},
    {Change::RunOperation, kEveryone, kEveryone, kNobody},
    {Change::RunClosedOperation, kEveryone, kNobody, kNobody},
    // Operator mode takes a new model only when the job's device runs on
    // it (the model's change then keeps the job's device and data); a run
    // keeps the programmer it began with.
    {Change::ProgrammerModel, kEveryone, kNobody, kNobody},
    {Change::ProgrammerModelKeepingJob, kEveryone, kEveryone, kNobody},
};
static_assert(std::size(kRows) == JobGuard::kChangeCount);

} // namespace

JobGuard::Verdict JobGuard::Decide(Change change, Asker asker, State state)
{
    for (const Row& row : kRows) {
        if (row.change != change)
            continue;
        if (state.runGoing)
            return row.running & Of(asker) ? Verdict::Allowed : Verdict::Running;
        // A load is one change of the job, the whole job: nothing else is
        // taken (no run starts) until it has ended.
        if (state.loading)
            return Verdict::Loading;
        const Askers allowed = state.operatorMode ? row.operatorMode : row.supervisor;
        return allowed & Of(asker) ? Verdict::Allowed : Verdict::Locked;
    }
    return Verdict::Locked;
}

JobGuard::Change JobGuard::RunChange(qint32 action)
{
    constexpr qint32 kRead = 3, kBlankCheck = 4, kSecure = 6;
    return action == kRead || action == kBlankCheck || action == kSecure ? Change::RunClosedOperation
                                                                         : Change::RunOperation;
}

QString JobGuard::Reason(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Allowed: return QString();
    case Verdict::Locked: return QStringLiteral("the job cannot be changed in operator mode.");
    case Verdict::Running: return QStringLiteral("the job cannot be changed while a job is running.");
    case Verdict::Loading: return QStringLiteral("the job cannot be changed while a job is being loaded.");
    }
    return QString();
}

JobGuard::JobGuard(Station& station)
    : m_station(station)
{
}

JobGuard::State JobGuard::Now() const
{
    State state;
    state.operatorMode = m_station.HasProgrammerData() && m_station.pgmrData().bStartInOperatorMode;
    state.runGoing = m_station.RunGoing();
    state.loading = m_station.Jobs() && m_station.Jobs()->LoadUnderWay();
    return state;
}
