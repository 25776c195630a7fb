#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the program the way its own Exit does: the
// handler runs on the GUI thread (through a self-pipe), never inside the
// signal. A hang-up the process was started to ignore (nohup) stays ignored.
void InstallTerminationHandler(std::function<void()> onTerminate);
