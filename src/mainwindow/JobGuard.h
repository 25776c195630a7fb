#pragma once

// The one rule for changing the station's job: for each change of the job
// (a closed list) and each one who asks for it, whether it may happen now,
// from the station's state (operator mode, a run going). Every path that
// changes the job asks here, and the windows' enabled states follow the
// same answers, so no path opens what another keeps closed. A table, read by
// Decide; the guard itself only reads the station's state. No widget.

#include <QString>
#include <QtGlobal>

class Station;

class JobGuard
{
public:
    // The changes of the job.
    enum class Change {
        Device,               // the device selected
        DataPattern,          // the data pattern: load, clear, edit, fill, link
        DeviceOptions,        // device options, site numbering and the tabs' option selections
        Range,                // address range, buffer offset and byte order
        Serialization,        // the serialization settings
        DefaultConfiguration, // the job back to the default configuration
        JobParameters,        // job parameters set by name
        JobFileWritten,       // a job file or an auto file written, under any name
        JobName,              // the job's name: a whole job loaded, or saved under a new name
        LeaveOperatorMode,    // operator mode left for supervisor mode
        RunOperation,         // a run of an operation the operator may start in operator mode
        RunClosedOperation,   // a run of Read, Blank check or Secure (closed in operator mode)
        // A new programmer model the job's device does not run on: the
        // device and its data would be cleared.
        ProgrammerModel,
        // A new programmer model, the job's device selected again on it (or
        // no device selected): the job's device and data stay.
        ProgrammerModelKeepingJob,
    };
    static constexpr int kChangeCount = int(Change::ProgrammerModelKeepingJob) + 1;

    // Who asks.
    enum class Asker {
        Operator,    // the operator's window
        Client,      // an automation client
        CommandLine, // the command line at start-up
        Request,     // the engine's or a handler's request
    };
    static constexpr int kAskerCount = int(Asker::Request) + 1;

    enum class Verdict {
        Allowed,
        Locked,  // operator mode keeps the job as it is
        Running, // a run is going: the job stays as the run began with it
        Loading, // a job is being loaded: the load is the one change until it ends
    };

    // The station's state as far as the rule needs it.
    struct State
    {
        bool operatorMode = false;
        bool runGoing = false;
        // A job is being loaded (its setup report open included): no run
        // starts and nothing else changes the job until the load has ended.
        bool loading = false;
    };

    // The table.
    static Verdict Decide(Change change, Asker asker, State state);
    // The change a run of an action makes: Read (3), Blank check (4) and
    // Secure (6) are closed to the operator in operator mode.
    static Change RunChange(qint32 action);
    // The words of a refusal, for a status line: "… the job cannot be
    // changed in operator mode.", "… while a job is running." or "… while a
    // job is being loaded.".
    static QString Reason(Verdict verdict);

    explicit JobGuard(Station& station);

    // The station's state now: its operator mode, the operation window's
    // run and a job load under way. (Automation adds the jobs its clients have queued to the state it
    // hands to Decide.)
    State Now() const;
    Verdict Ask(Change change, Asker asker) const { return Decide(change, asker, Now()); }
    bool Allows(Change change, Asker asker) const { return Ask(change, asker) == Verdict::Allowed; }

private:
    Station& m_station;
};
