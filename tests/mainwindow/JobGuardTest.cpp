// The one rule for changing the job, as a table: every change of the job,
// asked by each one who may ask (the operator's window, a client, the
// command line, the engine's or a handler's request), in each state of the
// station (supervisor mode with no run, operator mode, a run going, a job
// being loaded).
#include "TestEnv.h"

#include "mainwindow/JobGuard.h"

#include <QString>

namespace {

using Change = JobGuard::Change;
using Asker = JobGuard::Asker;
using Verdict = JobGuard::Verdict;

class JobGuardTest : public TarvoTest
{};

// Who may make the change, as letters: O the operator, C a client, L the
// command line, R the engine's or a handler's request.
struct Expected
{
    Change change;
    const char* supervisor;
    const char* operatorMode;
    const char* running;
    // A job being loaded is the one change until it ends.
    const char* loading = "";
};

constexpr char Letter(Asker asker)
{
    return "OCLR"[int(asker)];
}

TEST_F(JobGuardTest, EachChangeByEachAskerInEachState)
{
    const Expected table[] = {
        {.change = Change::Device, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::DataPattern, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::DeviceOptions, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::Range, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::Serialization, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::DefaultConfiguration, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::JobParameters, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::JobFileWritten, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        // Operator mode loads and runs jobs.
        {.change = Change::JobName, .supervisor = "OCLR", .operatorMode = "OCLR", .running = ""},
        {.change = Change::LeaveOperatorMode, .supervisor = "OCLR", .operatorMode = "OR", .running = ""},
        {.change = Change::RunOperation, .supervisor = "OCLR", .operatorMode = "OCLR", .running = ""},
        {.change = Change::RunClosedOperation, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        // Operator mode takes a model only when the job's device runs on it.
        {.change = Change::ProgrammerModel, .supervisor = "OCLR", .operatorMode = "", .running = ""},
        {.change = Change::ProgrammerModelKeepingJob, .supervisor = "OCLR", .operatorMode = "OCLR", .running = ""},
    };
    ASSERT_EQ(std::size(table), size_t(JobGuard::kChangeCount)) << "every change has its row";
    const struct
    {
        const char* name;
        JobGuard::State state;
        const char* Expected::*allowed;
        Verdict refusal;
    } states[] = {
        {.name = "supervisor mode, no run", .state = {}, .allowed = &Expected::supervisor, .refusal = Verdict::Locked},
        {.name = "operator mode, no run",
         .state = {.operatorMode = true},
         .allowed = &Expected::operatorMode,
         .refusal = Verdict::Locked},
        {.name = "supervisor mode, a run going",
         .state = {.runGoing = true},
         .allowed = &Expected::running,
         .refusal = Verdict::Running},
        {.name = "operator mode, a run going",
         .state = {.operatorMode = true, .runGoing = true},
         .allowed = &Expected::running,
         .refusal = Verdict::Running},
        {.name = "supervisor mode, a job loading",
         .state = {.loading = true},
         .allowed = &Expected::loading,
         .refusal = Verdict::Loading},
        {.name = "operator mode, a job loading",
         .state = {.operatorMode = true, .loading = true},
         .allowed = &Expected::loading,
         .refusal = Verdict::Loading},
    };
    for (int c = 0; c < JobGuard::kChangeCount; ++c) {
        const Expected& row = table[c];
        ASSERT_EQ(int(row.change), c) << "rows in the order of the changes";
        for (const auto& s : states) {
            for (int a = 0; a < JobGuard::kAskerCount; ++a) {
                const Asker asker = Asker(a);
                SCOPED_TRACE(::testing::Message() << "change " << c << ", asker " << Letter(asker) << ", " << s.name);
                const bool allowed = QByteArray(row.*s.allowed).contains(Letter(asker));
                EXPECT_EQ(JobGuard::Decide(row.change, asker, s.state), allowed ? Verdict::Allowed : s.refusal);
            }
        }
    }
}

TEST_F(JobGuardTest, ReadBlankCheckAndSecureAreTheRunsOperatorModeCloses)
{
    const struct
    {
        qint32 action;
        Change change;
    } runs[] = {
        {.action = 1, .change = Change::RunOperation},       // program
        {.action = 2, .change = Change::RunOperation},       // verify
        {.action = 3, .change = Change::RunClosedOperation}, // read
        {.action = 4, .change = Change::RunClosedOperation}, // blank check
        {.action = 5, .change = Change::RunOperation},       // test
        {.action = 6, .change = Change::RunClosedOperation}, // secure
        {.action = 7, .change = Change::RunOperation},       // erase
        {.action = 8, .change = Change::RunOperation},       // a custom action
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.action);
        EXPECT_EQ(JobGuard::RunChange(r.action), r.change);
    }
}

} // namespace
