/*
 * Puts the engine's silent mode on for a client job's span when the station switch allows, and
 * puts the earlier value back when the span ends. Only a value this object changed itself is
 * restored, so an engine that was already silent is left as found. Engine failures in either
 * direction are written to the log, not thrown. Boxes not shown are reported on the status line,
 * named by the work they belong to.
 */
#include "ClientJobSilence.h"

#include "AutomationHost.h"
#include "platform/AutomationError.h"
#include "settings/cRegistry.h"

ClientJobSilence::ClientJobSilence()
{
    AutomationHost* host = Host();
    if (!host || !Enabled())
        return;
    // Set before the engine is asked, so the span's own boxes stay unattended even when the engine
    // refuses the put.
    m_silent = true;
    try {
        m_before = host->SilentMode();
        if (!m_before)
            host->SetSilentMode(true);
        // Reached only when no exception was thrown, so a failed put is never undone.
        m_put = !m_before;
    } catch (const AutomationError& error) {
        host->WriteLogInfo(QStringLiteral("The engine cannot run the client's job silent: ") + error.Description());
    }
}

ClientJobSilence::~ClientJobSilence()
{
    AutomationHost* host = Host();
    if (!m_put || !host)
        return;
    try {
        host->SetSilentMode(m_before);
    } catch (const AutomationError& error) {
        host->WriteLogInfo(QStringLiteral("The engine's silent mode could not be put back after the client's job: ")
                           + error.Description());
    }
}

bool ClientJobSilence::Enabled()
{
    cRegistry reg;
    return reg.ValueEx(cRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Corvane\\Tarvo"),
                       QStringLiteral("SilentClientJobs"), cRegistry::REG_DWORD, 1)
               .toInt()
        != 0;
}

void ClientJobSilence::Unshown(const QString& title, const QString& text)
{
    TellUnshown(title, text, QStringLiteral("job"));
}

void ClientJobSilence::TellUnshown(const QString& title, const QString& text, const QString& work)
{
    AutomationHost* host = Host();
    if (!host)
        return;
    // Empty text marks a dialog: its title is named and it is reported as cancelled.
    host->OperationStatusText(!text.isEmpty() ? text
                                              : QStringLiteral("\"") + title
                                      + QStringLiteral("\" was not shown during an automation client's ") + work
                                      + QStringLiteral(": taken as cancelled."));
}
