#pragma once

// Events handled while other code waits: a nested event loop, or a wait that
// pumps the queue itself (the engine's waits, the station's DoEvents). Code
// that ties something to "the call that is running now" (the job guard's
// asker) compares the pump level: a handler run from a pump deeper than its
// own is another caller's. Every place that pumps events by hand goes
// through ProcessEvents, so that such a pump counts as a level.

#include <QEventLoop>

namespace eventpump {

// The event-loop level of the thread, plus the pumps now running.
int Level();
// QCoreApplication::processEvents, counted as one level while it runs.
void ProcessEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace eventpump
