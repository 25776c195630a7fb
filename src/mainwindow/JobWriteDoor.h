#pragma once

// The station's side of the engine's door: each call of the engine that
// changes the job (engine/JobWrites.h names them) is asked of the job guard
// at the moment it is made, with the station's state of that moment and the
// one who asks. Who asks is set by each entry for the calls made inside it
// (JobWriteDoor::Asking): a client's call, the command line, the engine's or
// a handler's request; anything else is the operator's window. A refused
// write throws the guard's reason as an AutomationError
// (JobWriteDoor::kRefused) and never reaches the engine.
//
// An entry at one event-pump level (platform/EventPump.h: nested loops and
// the waits that pump events) speaks only for the calls made at that level:
// a window's handler that runs while a client's call, a load or a run waits
// (a dialog's OK pressed then) is the operator's again, and is asked as such.

#include "engine/JobWrites.h"
#include "mainwindow/JobGuard.h"

#include <QString>
#include <optional>

class AutomationError;
class Station;

class JobWriteDoor : public JobWriteGate
{
public:
    // The error number of a write the guard refused.
    static constexpr qint32 kRefused = 1050;

    explicit JobWriteDoor(Station& station);

    // The change of the job an engine write makes.
    static JobGuard::Change ChangeOf(JobWrite write);
    // Who asks now, at this event-loop level.
    static JobGuard::Asker CurrentAsker();
    // The verdict for a write made now, as Enter decides it.
    JobGuard::Verdict Decide(JobWrite write) const;
    // The same for a change of the station's own job state (the job's name,
    // the tabs' option selections): who asks now, a whole change standing
    // for its parts, a load's and the run's own writes taken.
    JobGuard::Verdict Decide(JobGuard::Change change) const;

    void Enter(JobWrite write) override;

    // True for the error a refused write throws; its description is the
    // guard's reason.
    static bool IsRefusal(const AutomationError& error);

    // Who asks, for the engine calls made while it stands (at this event-loop
    // level). With a whole change, the writes inside are its parts (a whole
    // job loaded is one change, the job's name): the guard is asked about
    // that change instead of each part. Asking::OwnRun marks the run's own
    // set-up: the run was asked when it began, and what it writes of the job
    // is what it runs with.
    class Asking
    {
    public:
        explicit Asking(JobGuard::Asker asker, std::optional<JobGuard::Change> whole = std::nullopt);
        static Asking OwnRun(JobGuard::Asker asker);
        // A whole job loaded: one change, the job's name. While the load is
        // under way the guard takes nothing else, but what the load itself
        // writes is the load.
        static Asking Load(JobGuard::Asker asker);
        // An event of the engine or a handler: raised inside a call of this
        // event-loop level it is part of that call (a load's device
        // selection is the load's); raised on its own it is the asker's.
        static Asking Event(JobGuard::Asker asker);
        ~Asking();
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        Asking(JobGuard::Asker asker, std::optional<JobGuard::Change> whole, bool ownRun, bool ownLoad);
        friend class JobWriteDoor;
        JobGuard::Asker m_asker;
        std::optional<JobGuard::Change> m_whole;
        bool m_ownRun = false;
        bool m_ownLoad = false;
        int m_loopLevel;
        Asking* m_outer;
    };

private:
    static const Asking* Current();
    Station& m_station;
};
