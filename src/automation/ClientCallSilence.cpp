/*
 * Asks the silence switch only when the first box would open, keeps the answer for the call's
 * span, and reports unshown boxes as the call's.
 */
#include "ClientCallSilence.h"

#include "ClientJobSilence.h"

bool ClientCallSilence::Unattended()
{
    if (!m_unattended)
        m_unattended = ClientJobSilence::Enabled();
    return *m_unattended;
}

void ClientCallSilence::Unshown(const QString& title, const QString& text)
{
    ClientJobSilence::TellUnshown(title, text, QStringLiteral("call"));
}
