#pragma once

// Base of the three automation classes on the bus: answers a failed call with
// its error (a D-Bus error reply when the call came over the bus) and keeps
// the last one for callers in the same process. Every call a client makes
// over the bus runs inside a ClientCallSilence: it waits on no box, and the
// object knows while its calls run (one may wait in a nested event loop), so
// that it is not released under them. A member that would change the job is
// refused while a job goes (RefusedWhileJobGoes, checked for every call
// before its member runs: GuardedAdaptor).

#include "AutomationErrors.h"

#include <QByteArrayView>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <optional>

class AutomationObject : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The error of the last call, none when it succeeded.
    const std::optional<automationerrors::BusError>& LastError() const { return m_lastError; }

    // Calls of a client on this object that have not returned yet.
    bool CallsRunning() const { return !m_callBoxes.isEmpty(); }
    // Its client left: the boxes and dialogs its running calls wait in are
    // cancelled (each call then takes its cancel way and returns).
    void CancelCallBoxes();

    // From now on callsReturned is emitted (a release waits for the calls).
    void NotifyWhenCallsReturn() { m_notifyReturn = true; }

    // The class's member would change the job: a client may not call it
    // while a job goes (the operator's run, or a client's job queued or
    // running).
    static bool HeldWhileJobGoes(const char* className, QByteArrayView member);
    // A client's call of such a member while a job goes is answered with its
    // error (and a status line) before the member runs: True when refused.
    bool RefusedWhileJobGoes(QByteArrayView member);

signals:
    // The last running call has returned (once NotifyWhenCallsReturn).
    void callsReturned();

protected:
    // A job goes: the job guard's answer (the host's, or a client's job
    // begun when the station is not up).
    static bool JobGoes();
    void BeginCall() { m_lastError.reset(); }
    // The client making the call: its bus name, or "in this process".
    QString CallerName() const;
    // A client's Abort that stops a run it did not begin (another client's
    // job, or the operator's run): a status line, and so the black-box log,
    // names the client that stopped it (member: the class's Abort, as
    // "CJobControl.Abort").
    void TellStopOfAnothersRun(const QString& member);
    void Fail(const automationerrors::BusError& error);
    // A call from the bus is delivered to the object as a posted meta-call.
    bool event(QEvent* e) override;

private:
    std::optional<automationerrors::BusError> m_lastError;
    // The box spans of the running calls, the innermost last.
    QList<quint64> m_callBoxes;
    bool m_notifyReturn = false;
};
