#include "ClientCallSilence.h"

#include "AutomationHost.h"
#include "ClientJobSilence.h"

bool ClientCallSilence::Unattended()
{
    if (!m_unattended)
        m_unattended = ClientJobSilence::Enabled();
    return *m_unattended;
}

void ClientCallSilence::Unshown(const QString& title, const QString& text)
{
    AutomationHost* host = Host();
    if (!host)
        return;
    host->OperationStatusText(!text.isEmpty() ? text
                                              : QStringLiteral("\"") + title
                                      + QStringLiteral("\" was not shown during an automation client's "
                                                       "call: taken as cancelled."));
}
