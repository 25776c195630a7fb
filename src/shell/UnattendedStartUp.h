#pragma once

// The start-up of a station the bus started: its client waits for Create,
// nobody sits at the screen. While it lives no box or dialog waits: a message
// box goes to the black-box log and stderr and answers OK (a Retry/Cancel box
// so takes its Cancel way), any other dialog is cancelled and named there.
// The station goes on, or its start-up fails, within seconds.

#include "platform/BoxSpan.h"

#include <functional>

class UnattendedStartUp : public BoxSpan
{
public:
    // byBus: the bus started the process (else the span lets every box
    // show); log writes a line to the black-box log.
    UnattendedStartUp(bool byBus, std::function<void(const QString&)> log);

    bool Unattended() override { return m_byBus; }
    void Unshown(const QString& title, const QString& text) override;

private:
    bool m_byBus;
    std::function<void(const QString&)> m_log;
};
