#include "AutomationObject.h"

#include "ClientCallSilence.h"
#include "platform/UiService.h"

#include <QEvent>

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
