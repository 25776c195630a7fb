#pragma once

// A client's call is served: for the call's span nobody at the screen is to
// answer what it would show, as for a client's job (ClientJobSilence, the
// same "SilentClientJobs" switch). A message box that the call would show
// goes to the status line and the black-box log and answers OK, as the boxes
// of a silent engine do; any other dialog is cancelled and named there; the
// call goes on to give its client its error. With the switch at 0 the boxes
// show, and belong to the call: its client's leaving cancels them. Nothing
// is asked (not even the switch) until a box would open, so a call that
// shows none costs nothing more.

#include "platform/BoxSpan.h"

#include <optional>

class ClientCallSilence : public BoxSpan
{
public:
    bool Unattended() override;
    void Unshown(const QString& title, const QString& text) override;

private:
    std::optional<bool> m_unattended;
};
