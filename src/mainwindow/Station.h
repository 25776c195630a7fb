#pragma once

// What the station's windows share: the outside controls, the job
// configuration, the quantity with its one rule, the message switches and
// whether a run is going. Start-up makes it before the main window; the
// windows, their dialogs and the automation host are handed it instead of
// reaching into the main window. No widget.

#include "engine/DataPaneControl.h"
#include "engine/H950HdlrControl.h"
#include "engine/ManualHdlControl.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/JobGuard.h"
#include "mainwindow/JobWriteDoor.h"
#include "mainwindow/QuantityRule.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class JobFiles;
class OperationRun;
class ProgrammerClass;

class Station : public QObject
{
    Q_OBJECT
public:
    Station();
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // --- the outside controls ---
    QXPgmrControl QXProgrammer;
    ManualHdlControl ConcurrentManualHandler;
    H950HdlrControl QXH950AutoHandler; // its events go to the hidden host window
    DataPaneControl vwBufViewer;

    // --- the job configuration ---
    // Made (and loaded) on first use, over the station's own engine, handler
    // and quantity.
    ProgrammerClass& pgmrData();
    bool HasProgrammerData() const { return m_pgmrData != nullptr; }
    // Ends the job configuration at shut-down, saving its settings unless
    // save is False (after a failed start-up nothing is written back).
    void ReleaseProgrammerData(bool save);

    // --- the quantity ---
    // The number of devices a run does, and the text the quantity box shows.
    qint32 NumCopies() const { return m_numCopies; }
    const qint32& lngNumCopies{m_numCopies};
    QString QuantityText() const { return m_quantityText; }
    // Every quantity goes through here, whoever sets it (the operator's
    // typing, the engine, the automatic handler, automation, the run): the
    // range and input rule, its box and log lines, the automatic handler's
    // quantity kept in step, and QuantityTextChanged when the text changes.
    QuantityOutcome SetQuantityText(const QString& text);
    // The quantity read back from the settings at load: taken as it is.
    void LoadQuantity(qint32 numCopies);

    // --- message switches ---
    bool bEnableEvent = false;
    bool bWarningMessagesEnabled = true;
    bool bErrorMessagesEnabled = true;
    bool bStatusMessagesEnabled = true;

    // --- the run ---
    // The operation window's run announces itself, and leaves when it goes.
    void SetRun(const OperationRun* run) { m_run = run; }
    void LeaveRun(const OperationRun* run)
    {
        if (m_run == run)
            m_run = nullptr;
    }
    // The operation window is busy: a run, or a command that locks the
    // window while the engine works (for the window's own steps, such as its
    // close; whether a job goes is RunGoing).
    bool RunInProgress() const;
    // A job goes: the one answer, which the job guard's state takes
    // (Guard().Now().runGoing). The Action's run (whoever pressed it), a
    // handler's session (the automatic handler's before it tells the
    // window), or a client's job begun and not yet complete.
    bool RunGoing() const;

    // --- the job files ---
    // The job-file commands, set by the main window that offers them while
    // it stands; null before and after.
    void SetJobFiles(JobFiles* jobFiles) { m_jobFiles = jobFiles; }
    JobFiles* Jobs() const { return m_jobFiles; }

    // --- the rule for changing the job ---
    // Every path that changes the job asks it; the windows' enabled states
    // follow its answers.
    JobGuard& Guard() { return m_guard; }
    const JobGuard& Guard() const { return m_guard; }
    // The engine's door: every engine call that changes the job asks the
    // guard through it (installed on QXProgrammer by the constructor).
    const JobWriteDoor& Door() const { return m_door; }

    // --- the station's own job state ---
    // The job's name is the job's: it changes here only, asked of the guard
    // at the moment of the write as the engine's door asks (who asks now, a
    // load's and the run's own writes taken). Refused, nothing changes and
    // the verdict says why; the caller tells JobGuard::Reason once, in one
    // line. (A name put back after a refused load or save is no change.)
    JobGuard::Verdict SetJobName(const QString& name);

    // --- operator mode ---
    bool OperatorMode() const;
    enum class ModeSwitch {
        Taken,         // the station is in the mode asked for
        Refused,       // the guard keeps operator mode (a job goes)
        Cancelled,     // the password was not given
        WrongPassword, // the engine refused the password
    };
    // Operator mode is entered and left here only, whoever asks. Leaving it
    // asks the guard (LeaveOperatorMode for the asker) and then the password
    // in force: when the engine holds one, password() is asked for it
    // (nullopt: cancelled; no function: nobody can give it) and the engine
    // checks it. Entering, or asking for the mode the station is in, is
    // always taken.
    ModeSwitch SetOperatorMode(bool on, JobGuard::Asker asker, const std::function<std::optional<QString>()>& password);

signals:
    void QuantityTextChanged(const QString& text);
    // The quantity was out of range (its box was shown): the quantity box
    // takes the focus back.
    void QuantityRefused();

private:
    std::unique_ptr<ProgrammerClass> m_pgmrData;
    qint32 m_numCopies = 1;
    QString m_quantityText = QStringLiteral("1");
    const OperationRun* m_run = nullptr;
    JobFiles* m_jobFiles = nullptr;
    JobGuard m_guard{*this};
    JobWriteDoor m_door{*this};
};
