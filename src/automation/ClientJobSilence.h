#pragma once

// A job a client began runs silent: for the job's span the engine's
// SilentMode is put True, so every message meant for a box goes to the
// status line (a question answers OK), the error boxes of the run are not
// shown and the job summary is built, logged, auto-saved and recorded but not
// shown. When the job ends the engine gets back the value it had. The
// operator's own runs keep their boxes, also while a client merely holds an
// object. A station whose operator is to answer the clients' boxes sets the
// machine value "SilentClientJobs" (DWORD, beside "LogComTransactions") to 0;
// the client's Abort, or its leaving, still ends a box its job waits in: the
// boxes opened in the job's span are its own (BoxSpan), and only those end.
// A box the job's steps open themselves, past the engine's silent mode (the
// load and save of the job's file), is not shown either: its text goes to
// the status line.

#include "platform/BoxSpan.h"

class ClientJobSilence : public BoxSpan
{
public:
    // Silences the engine when the station's switch allows (no host, or an
    // engine that refuses the put, leaves the job as it is).
    ClientJobSilence();
    // Puts back what the engine had before.
    ~ClientJobSilence() override;

    bool Unattended() override { return m_silent; }
    // For a span that outlives the call that began it (the automatic
    // handler's session, until its JobComplete): the main loop runs in it,
    // and the operator's own windows must still open there. Only the
    // engine's silent mode stays.
    void LeaveBoxesToTheEngine() { m_silent = false; }
    void Unshown(const QString& title, const QString& text) override;

    // The machine switch: True unless "SilentClientJobs" is 0.
    static bool Enabled();
    // Tells the status line (and so the black-box log) of a box a client's
    // work did not show: its text, or for a dialog, its title and that it
    // was taken as cancelled; work names what did not show it.
    static void TellUnshown(const QString& title, const QString& text, const QString& work);

private:
    bool m_silent = false;
    bool m_put = false;
    bool m_before = false;
};
