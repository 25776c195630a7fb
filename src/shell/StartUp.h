#pragma once

// The program's entry and start-up: single instance, edition, the one main
// window; the command-line values it reads are in CommandLine.h.

#include "platform/AppInfo.h"
#include "shell/CommandLine.h"

#include <QString>
#include <array>

class frmMain;

// Process-wide start-up values.
extern frmMain* gMainForm;

// The process entry: runs the start-up when a user started the program, then
// the event loop while a window is open. Returns the process's exit code.
int Main();

// The start-up body. Returns False when the process is to end at once (a
// second instance, the usage box, a failed registration or load).
bool StartApplication();

// How the last start-up ended. A failed one (a refused second instance,
// settings folder, companions, database, engine) ends the process with
// kStartUpFailedExitCode, so that a wrapper script can tell; the usage box
// ends it with 0.
enum class StartUpOutcome { NotAttempted, Started, Ended, Failed };
StartUpOutcome LastStartUpOutcome();
// True while the start-up body runs.
bool StartUpRunning();
constexpr int kStartUpFailedExitCode = 1;

// A second station refused (the session's or the engine folder's lock is
// held): the "Instance Error" box, or, for a device list run (a script
// waits for it, nobody for a box), one line on stderr.
void TellSecondInstanceRefused(const QString& where);

// SIGTERM, SIGINT and SIGHUP: the station's one shutdown path (shutdown::Request):
// a box that waits ends with its default answer, and the station closes as
// its own Exit does once every nested loop has returned and start-up has
// finished.
void OnTerminationRequest();
bool TerminationRequested();

// Gives up the single-instance lock and forgets the start-up attempt (the
// process ends; tests start again).
void ReleaseInstanceLock();

// Called by the automation classes: starts the program when it has not
// started yet, then readies the engine for a client. Start-up is tried once
// per process: after a failed one, or while it runs, this answers False at
// once.
bool EnsureMainWindow(bool bMonitorOnly);
