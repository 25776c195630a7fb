#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The station's pumps run on its one thread.
int g_pumps = 0;

} // namespace

int eventpump::Level()
{
    return QThread::currentThread()->loopLevel() + g_pumps;
}

void eventpump::ProcessEvents(QEventLoop::ProcessEventsFlags flags)
{
    ++g_pumps;
    QCoreApplication::processEvents(flags);
    --g_pumps;
}
