/*
 * Holds what the station's windows share and connects the engine's job writes to the guard: the
 * constructor installs the door on QXProgrammer, and the destructor removes it. The job
 * configuration is made on the first call of pgmrData. Every quantity passes through
 * QuantityRule::Check. RunGoing and RunInProgress read the registered run, the job configuration
 * and the handler. SetJobName and SetOperatorMode ask the door or the guard before they write
 * anything.
 */
#include "mainwindow/Station.h"

#include "automation/CQxProgrammerData.h"
#include "mainwindow/BlackBoxLog.h"
#include "operation/OperationRun.h"
#include "platform/EngineCall.h"
#include "platform/UiService.h"
#include "settings/ProgrammerClass.h"

using enginecall::Ask;
using enginecall::Try;

// m_guard and m_door are members, so both are fully built before this body hands the door to the
// engine.
Station::Station()
{
    QXProgrammer.GuardJobWrites(&QXPgmrJobWrites(), &m_door);
}

// The job configuration goes first (it is declared after the controls): its
// own end decides what is saved.
Station::~Station()
{
    // The door is taken off the engine before the members, m_door among them, are destroyed.
    QXProgrammer.GuardJobWrites(nullptr, nullptr);
}

ProgrammerClass& Station::pgmrData()
{
    // The lambda reads m_numCopies each time it is called, so the job configuration always sees
    // the current quantity, not the one in force when it was made.
    if (!m_pgmrData)
        m_pgmrData =
            std::make_unique<ProgrammerClass>(&QXProgrammer, &QXH950AutoHandler, [this] { return m_numCopies; });
    return *m_pgmrData;
}

void Station::ReleaseProgrammerData(bool save)
{
    // Only a refused save discards explicitly; otherwise the reset alone ends the configuration.
    if (m_pgmrData && !save)
        m_pgmrData->DiscardWithoutSaving();
    m_pgmrData.reset();
}

QuantityOutcome Station::SetQuantityText(const QString& text)
{
    // Handler types 1 and 2 are the automatic ones, as in SealbookModeTable::AutomaticHandler.
    // Without a job configuration, the quantity is treated as manual. The handler's own quantity
    // is read only when the handler is attached, and it falls back to 0 if the engine call fails.
    const bool automatic = m_pgmrData && (m_pgmrData->udtHandlerType == 1 || m_pgmrData->udtHandlerType == 2);
    const qint32 handlerQuantity =
        automatic && QXH950AutoHandler.IsAttached() ? Ask([&] { return qint32(QXH950AutoHandler.Quantity()); }, 0) : 0;
    const QuantityOutcome out = QuantityRule::Check(text, automatic, m_numCopies, handlerQuantity);
    m_numCopies = out.numCopies;
    m_quantityText = out.text;
    // An out-of-range quantity still takes the corrected text below: the message box and the log
    // line come first, then QuantityRefused, then QuantityTextChanged.
    if (out.outOfRange) {
        Ui().MsgBox(QStringLiteral("The quantity number should be between 1 and ") + QStringLiteral("65535")
                        + QStringLiteral("."),
                    vb::vbCritical, QStringLiteral("Quantity Number Error"));
        WriteLogInfo(QStringLiteral("Tarvo Main:  Quantity outside of range. Quantity = ") + text, true);
        emit QuantityRefused();
    }
    if (out.illegalInput)
        WriteLogInfo(QStringLiteral("Tarvo Main:  Illegal input for Quantity, non-numeric ignored.  Input = '") + text
                         + QLatin1Char('\''),
                     true);
    emit QuantityTextChanged(m_quantityText);
    // The handler is given the station's quantity only when the rule asks for it and the handler
    // is attached.
    if (out.putHandlerQuantity && QXH950AutoHandler.IsAttached())
        Try([&] { QXH950AutoHandler.Quantity(m_numCopies); });
    return out;
}

void Station::LoadQuantity(qint32 numCopies)
{
    m_numCopies = numCopies;
    m_quantityText = QString::number(numCopies);
    emit QuantityTextChanged(m_quantityText);
}

bool Station::RunInProgress() const
{
    return (m_run && m_run->mbActionClicked) || (m_pgmrData && m_pgmrData->blnInAction);
}

bool Station::RunGoing() const
{
    // The cheap checks come first. The handler's IsRunning call is made only with a registered
    // run, a job configuration, a non-manual handler type and an attached handler, and a failed
    // call counts as not running.
    if (m_run && (m_run->mbActionClicked || m_run->blnRunningConcurrent))
        return true;
    if (CQxProgrammerData::AnyClientJobBegun())
        return true;
    // The automatic handler's session runs before it tells the window.
    // (A read of the handler changes nothing of the station.)
    auto& handler = const_cast<H950HdlrControl&>(QXH950AutoHandler);
    return m_run && m_pgmrData && m_pgmrData->udtHandlerType != 0 && handler.IsAttached()
        && Ask([&] { return bool(handler.IsRunning()); }, false);
}

JobGuard::Verdict Station::SetJobName(const QString& name)
{
    // The door applies the current Asking entry, so a load's own rename passes even while loading
    // is set. The job configuration is created only when the change is allowed.
    const JobGuard::Verdict verdict = m_door.Decide(JobGuard::Change::JobName);
    if (verdict == JobGuard::Verdict::Allowed)
        pgmrData().strJobName = name;
    return verdict;
}

bool Station::OperatorMode() const
{
    return m_pgmrData && m_pgmrData->bStartInOperatorMode;
}

Station::ModeSwitch Station::SetOperatorMode(bool on, JobGuard::Asker asker,
                                             const std::function<std::optional<QString>()>& password)
{
    ProgrammerClass& data = pgmrData();
    // Only leaving operator mode while in it is checked. Entering, or switching off when already
    // off, goes straight to the write below.
    if (!on && data.bStartInOperatorMode) {
        if (!m_guard.Allows(JobGuard::Change::LeaveOperatorMode, asker))
            return ModeSwitch::Refused;
        // The password function is consulted only when the engine holds a password; a missing
        // function gives nullopt, which counts as Cancelled.
        if (Ask([this] { return bool(QXProgrammer.HasSealbookPassword()); }, false)) {
            const std::optional<QString> typed = password ? password() : std::nullopt;
            if (!typed)
                return ModeSwitch::Cancelled;
            // The engine decides whether the password is right.
            if (!Ask([&] { return bool(QXProgrammer.CheckSealbookPassword(*typed)); }, false))
                return ModeSwitch::WrongPassword;
        }
    }
    data.bStartInOperatorMode = on;
    return ModeSwitch::Taken;
}
