// The simulated engine's device runs: the option properties the station
// commits, the commands and sessions over sites, their events, results and
// the power-supply log, the fault plan's run entries and the start key.

#include "QXPgmrStandIn.h"

#include "RunResults.h"

#include "platform/LogText.h"

#include "engine/EngineCodes.h"
#include "engine/QXPgmrControl.h"
#include "qxbuffer/DataBuffer.h"
#include "platform/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr qint32 E_INVALIDARG = qint32(0x80070057u);
constexpr qint32 E_FAIL = qint32(0x80004005u);
// Not yet answered by the station's set-up handler.
constexpr qint32 kNoCommand = -2;
// The pump code comes at least this often while a step waits.
constexpr int kPumpMs = 20;
// A device image larger than this is kept at this size (the simulation needs
// no more to show a read).
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

bool Truthy(const QVariant& v)
{
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0;
}

// Raises with an argument list made here, so the typed raisers' row types
// (which the station may settle differently) do not bind the engine.
QVariantList EventArgs(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// Lets the time pass with the thread's events answered as they come (a
// client's call, a press of Stop), instead of sleeping through them to the
// next pump; returns early once an abort is asked for.
void Idle(int milliseconds, const bool& abortRequested)
{
    if (!QAbstractEventDispatcher::instance()) {
        QThread::msleep(unsigned(milliseconds));
        return;
    }
    QTimer slice;
    slice.setSingleShot(true);
    slice.setTimerType(Qt::PreciseTimer);
    slice.start(milliseconds);
    while (slice.isActive() && !abortRequested)
        eventpump::ProcessEvents(QEventLoop::WaitForMoreEvents);
}

// Reverses the bytes of each word: from one byte order to the other, and
// back. bytes start at a word's first byte.
void SwapWords(QByteArray& bytes, int wordBytes)
{
    if (wordBytes <= 1)
        return;
    char* p = bytes.data();
    const qsizetype whole = bytes.size() - bytes.size() % wordBytes;
    for (qsizetype i = 0; i < whole; i += wordBytes)
        std::reverse(p + i, p + i + wordBytes);
}

// Writes bytes at a buffer address, the part that falls outside the buffer
// left out.
void WriteClipped(DataBuffer& buffer, qint64 address, const QByteArray& bytes)
{
    const qint64 from = std::max<qint64>(address, 0);
    const qint64 to = std::min<qint64>(address + bytes.size(), buffer.Size());
    if (to > from)
        buffer.Write(from, reinterpret_cast<const quint8*>(bytes.constData() + (from - address)), to - from);
}

} // namespace

void QXPgmrStandIn::bindOptions()
{
    // The option properties answer what the engine derives from what was
    // written: an ID check reports its selection mode 1 (ID), an automatic
    // selection (2) includes the ID check.
    Answer(QXPgmrId::AutoSelection, [this](InvokeKind kind, QVariantList& args) {
        if (kind == InvokeKind::PropertyPut) {
            Store(QXPgmrId::AutoSelection, Coerce(ValueKind::Long, Arg(args, int(args.size()) - 1, ValueKind::Long)));
            return QVariant();
        }
        const qint32 written = Stored(QXPgmrId::AutoSelection).toInt();
        if (written == 0 && IsVbTrue(Stored(QXPgmrId::IdCheck)))
            return QVariant(qint32(1));
        return QVariant(written);
    });
    Answer(QXPgmrId::IdCheck, [this](InvokeKind kind, QVariantList& args) {
        if (kind == InvokeKind::PropertyPut) {
            Store(QXPgmrId::IdCheck, Coerce(ValueKind::Bool, Arg(args, int(args.size()) - 1, ValueKind::Bool)));
            return QVariant();
        }
        return VbBool(IsVbTrue(Stored(QXPgmrId::IdCheck)) || Stored(QXPgmrId::AutoSelection).toInt() == 2);
    });
    // The blank-check row offers the blank check or the illegal-bit check;
    // the one committed last is the one a blank-check command runs.
    Answer(QXPgmrId::SetIllegalBit, [this](InvokeKind, QVariantList& args) {
        m_illegalBit = Arg(args, 0, ValueKind::Long).toInt() != 0;
        m_illegalBitLast = m_illegalBit;
        return QVariant();
    });
    Answer(QXPgmrId::BlankCheckOption, [this](InvokeKind kind, QVariantList& args) {
        if (kind != InvokeKind::PropertyPut)
            return Stored(QXPgmrId::BlankCheckOption);
        const QVariant value = Coerce(ValueKind::Bool, Arg(args, int(args.size()) - 1, ValueKind::Bool));
        Store(QXPgmrId::BlankCheckOption, value);
        if (IsVbTrue(value))
            m_illegalBitLast = false;
        return QVariant();
    });
    Answer(QXPgmrId::DeviceSupportsIllegalBitAlt, [this](InvokeKind, QVariantList&) { return VbBool(m_illegalBit); });
}

void QXPgmrStandIn::bindRuns()
{
    Answer(QXPgmrId::BeginOperation, [this](InvokeKind, QVariantList&) {
        // The station asks for a run before it knows whether it takes one.
        // From inside a device call it is a second job the station refuses:
        // nothing of the running one changes. Otherwise the plan is read
        // (its notes told) now, and the run starts afresh (its device count,
        // no power-supply log until the station hands its folder again) once
        // the station prepares it or runs its first device; a session's
        // device coming first shows the request was refused, and the
        // session's run goes on as it was.
        if (m_running)
            return QVariant();
        readRunPlan(false);
        m_runAsked = true;
        return QVariant();
    });
    Answer(QXPgmrId::PrepareRun, [this](InvokeKind, QVariantList&) {
        startAskedRun();
        return QVariant();
    });
    Answer(QXPgmrId::FinishRunReport, [this](InvokeKind, QVariantList&) {
        reportRun();
        return QVariant();
    });
    Answer(QXPgmrId::ExecuteDeviceCommand, [this](InvokeKind, QVariantList& args) {
        startAskedRun();
        failIfPlanned(QStringLiteral("ExecuteDeviceCommand"));
        return QVariant(executeDeviceCommand(Arg(args, 0, ValueKind::Long).toInt()));
    });
    Answer(QXPgmrId::RunOperation, [this](InvokeKind, QVariantList& args) {
        startAskedRun();
        failIfPlanned(QStringLiteral("RunOperation"));
        return QVariant(runOperation(Arg(args, 0, ValueKind::Long).toInt()));
    });
    Answer(QXPgmrId::RunCustomAction, [this](InvokeKind, QVariantList& args) {
        failIfPlanned(QStringLiteral("RunCustomAction"));
        runCustomAction(Arg(args, 0, ValueKind::String).toString());
        return QVariant();
    });
    Answer(QXPgmrId::RepeatSiteCommand, [this](InvokeKind, QVariantList& args) {
        forgetAskedRun();
        failIfPlanned(QStringLiteral("RepeatSiteCommand"));
        return QVariant(repeatSiteCommand(Arg(args, 0, ValueKind::Long).toInt()));
    });
    Answer(QXPgmrId::MarkSiteReady, [this](InvokeKind, QVariantList& args) {
        forgetAskedRun();
        failIfPlanned(QStringLiteral("MarkSiteReady"));
        const qint32 site = Arg(args, 0, ValueKind::Long).toInt();
        if (!siteExists(site))
            return QVariant(RunResult::InvalidSite);
        // A new device waits in the site: it is blank.
        Site& s = m_sites[site - 1];
        s.status = SiteStatus::Ready;
        s.text = QStringLiteral("Ready");
        s.programmed = false;
        s.content.clear();
        return QVariant(RunResult::Passed);
    });
    Answer(QXPgmrId::MarkSiteFinished, [this](InvokeKind, QVariantList& args) {
        forgetAskedRun();
        failIfPlanned(QStringLiteral("MarkSiteFinished"));
        const qint32 site = Arg(args, 0, ValueKind::Long).toInt();
        if (!siteExists(site))
            return QVariant(RunResult::InvalidSite);
        Site& s = m_sites[site - 1];
        s.status = SiteStatus::Idle;
        s.text.clear();
        return QVariant(RunResult::Passed);
    });
    Answer(QXPgmrId::AbortOperation, [this](InvokeKind, QVariantList&) {
        // Only a running call is ended; an abort while idle is forgotten.
        if (m_running)
            m_abortRequested = true;
        return QVariant();
    });

    Answer(QXPgmrId::SiteStatusText, [this](InvokeKind, QVariantList& args) {
        const int index = Arg(args, 0, ValueKind::Long).toInt();
        return QVariant(index >= 0 && index < m_sites.size() ? m_sites.at(index).text : QString());
    });
    Answer(QXPgmrId::SiteErrorText, [this](InvokeKind, QVariantList& args) {
        return QVariant(RunResult::FailureText(Arg(args, 0, ValueKind::Long).toInt()));
    });
    Answer(QXPgmrId::ErrorMessageText, [this](InvokeKind, QVariantList& args) {
        // The results of loads and saves have codes of their own.
        const qint32 result = Arg(args, 0, ValueKind::Long).toInt();
        const QString fileText = fileErrorText(result);
        return QVariant(fileText.isEmpty() ? RunResult::ResultText(result) : fileText);
    });
    Answer(QXPgmrId::IsStopResult, [this](InvokeKind, QVariantList& args) {
        return VbBool(RunResult::IsStop(Arg(args, 0, ValueKind::Long).toInt()));
    });
    Answer(QXPgmrId::SetPowerSupplyLogFolder, [this](InvokeKind, QVariantList& args) {
        // Handed once the run is prepared: the run asked for starts first.
        startAskedRun();
        setPowerSupplyLogFolder(Arg(args, 0, ValueKind::String).toString());
        return QVariant();
    });
    Answer(QXPgmrId::SetGuiReady, [this](InvokeKind, QVariantList& args) {
        m_guiReady = IsVbTrue(Arg(args, 0, ValueKind::Bool));
        if (m_guiReady)
            tellPlanNotes();
        if (m_guiReady && !(m_startKey && m_startKey->isActive()))
            armStartKey();
        if (m_guiReady)
            armPlannedChanges(false);
        return QVariant();
    });
}

void QXPgmrStandIn::resizeSites()
{
    m_sites.resize(qMax(1, model().siteCount));
}

namespace {

// Up to this many new entries of one kind are told one by one; more are
// told in one line with their count, so a plan of any size gives a reader a
// few lines.
constexpr qsizetype kEntriesToldByName = 10;

} // namespace

void QXPgmrStandIn::notePlanEntries(const QStringList& entries, const char* one, const char* many)
{
    QStringList fresh;
    for (const QString& entry : entries)
        if (!m_reportedEntries.contains(entry))
            fresh << entry;
    if (fresh.isEmpty())
        return;
    // An entry is shown as a line shows a name: cut and escaped.
    const auto shown = [](const QString& entry) { return logtext::Name(entry, 200); };
    if (fresh.size() <= kEntriesToldByName) {
        for (const QString& entry : fresh)
            m_planNotes.insert(entry, QString::fromLatin1(one).arg(shown(entry)));
        return;
    }
    const QString first = *std::min_element(fresh.cbegin(), fresh.cend());
    const QString note = QString::fromLatin1(many).arg(fresh.size()).arg(shown(first));
    m_planNotes.insert(note, note);
    for (const QString& entry : fresh)
        m_reportedEntries.insert(entry);
}

void QXPgmrStandIn::readRunPlan(bool atLoad)
{
    QString unread;
    const FaultPlan faults = FaultPlan::Read(EngineFolder(), &unread);
    if (faults.Entries() != m_readPlan.entries || m_readPlan.entries.isEmpty()) {
        m_readPlan.unreadable.clear();
        m_readPlan.unknown.clear();
        m_readPlan.plan = RunPlan::From(faults, m_readPlan.unreadable, m_readPlan.unknown);
        m_readPlan.entries = faults.Entries();
    }
    m_plan = m_readPlan.plan;
    // A plan file that is no regular file (a FIFO, a link to a device) or is
    // too large plans nothing; that is told like a mistyped entry.
    if (!unread.isEmpty())
        m_planNotes.insert(QStringLiteral("faultplan.ini: ") + unread,
                           QStringLiteral("The fault plan file \"%1\" is not read: %2.")
                               .arg(QDir(EngineFolder()).filePath(QStringLiteral("faultplan.ini")), unread));
    if (atLoad) {
        m_devicesInRun = 0;
        m_failingCalls = 0;
        m_startKeysLeft = m_plan.startKeyMs >= 0 ? m_plan.startKeyCount : 0;
        for (PlannedChange* change : {&m_moduleChange, &m_reset, &m_portChange})
            change->pending = m_plan.*(change->delayMs) >= 0;
    }
    notePlanEntries(m_readPlan.unreadable, "The fault plan entry \"%1\" cannot be read; it plans nothing.",
                    "%1 fault plan entries cannot be read (the first: \"%2\"); they plan nothing.");
    notePlanEntries(m_readPlan.unknown, "The fault plan entry \"%1\" is unknown; it plans nothing.",
                    "%1 fault plan entries are unknown (the first: \"%2\"); they plan nothing.");
    // The database loads while the station starts: its notes wait for its
    // status list (InitializeEngine194 or SetGuiReady).
    if (!atLoad || m_guiReady)
        tellPlanNotes();
}

void QXPgmrStandIn::startAskedRun()
{
    if (m_running || !std::exchange(m_runAsked, false))
        return;
    m_devicesInRun = 0;
    m_failingCalls = 0;
    m_psLog.SetFolder(QString());
    m_psWarned = false;
    m_runStarting = true;
}

void QXPgmrStandIn::forgetAskedRun()
{
    if (!m_running)
        m_runAsked = false;
}

void QXPgmrStandIn::tellPlanNotes()
{
    // Once each, as a status line (which the station also logs): a box
    // would stop an unattended station on a mistyped entry.
    for (auto it = m_planNotes.cbegin(); it != m_planNotes.cend(); ++it) {
        if (m_reportedEntries.contains(it.key()))
            continue;
        m_reportedEntries.insert(it.key());
        std::fprintf(stderr, "QXPgmr: %s\n", qPrintable(it.value()));
        RaiseEvent.StatusTextReported(it.value());
    }
    m_planNotes.clear();
}

void QXPgmrStandIn::failIfPlanned(const QString& member)
{
    if (m_plan.failingMember != member)
        return;
    ++m_failingCalls;
    if (m_plan.failingCall == 0 || m_plan.failingCall == m_failingCalls)
        Fail(E_FAIL, QStringLiteral("The programmer did not accept %1 (fault plan).").arg(member));
}

RunOptions QXPgmrStandIn::committedOptions() const
{
    const auto flag = [this](int dispid) { return IsVbTrue(Stored(dispid)); };
    const auto passes = [this](int dispid) { return std::clamp(Stored(dispid).toInt(), 0, 2); };
    RunOptions o;
    o.continuity = flag(QXPgmrId::ContinuityCheck);
    o.idCheck = flag(QXPgmrId::IdCheck) || Stored(QXPgmrId::AutoSelection).toInt() == 2;
    o.erase = flag(QXPgmrId::EraseOption);
    o.blankCheck = flag(QXPgmrId::BlankCheckOption);
    o.illegalBit = m_illegalBit && m_illegalBitLast;
    o.verifyMode = passes(QXPgmrId::VerifyMode);
    o.testMode = passes(QXPgmrId::TestMode);
    o.secureMode = flag(QXPgmrId::SecureMode);
    o.secureWithTest = passes(QXPgmrId::SecureWithTest);
    o.secureAfterVerify = Stored(QXPgmrId::SecureAfterVerify).toInt();
    return o;
}

qint32 QXPgmrStandIn::executeDeviceCommand(qint32 command)
{
    // -1: the device checksum the station asks for while it sets up a
    // special command, from inside a set-up request: nothing to raise.
    if (command == -1)
        return RunResult::Passed;
    // One call at a time: a second one from inside an event is refused.
    if (m_running)
        return RunResult::InvalidCommand;
    if (!m_device)
        return RunResult::NoDevice;
    const QString what = runsteps::CommandName(command);
    if (what.isEmpty())
        return RunResult::InvalidCommand;
    if (command == runsteps::CustomCommand) {
        if (!m_customArmed)
            return RunResult::InvalidCommand;
        reportRunStart();
        return runDevice(m_masterSite, what, m_customSteps, true, false);
    }
    reportRunStart();
    return runDevice(m_masterSite, what, runsteps::For(command, committedOptions()), true, command == 5);
}

qint32 QXPgmrStandIn::runOperation(qint32 variant)
{
    if (m_running)
        return RunResult::InvalidCommand;
    if (!m_device)
        return RunResult::NoDevice;
    if (variant < 0 || variant >= m_device->programVariants.size())
        return RunResult::InvalidCommand;
    RunSteps steps;
    steps.Add(RunStep::Program, 5);
    reportRunStart();
    return runDevice(m_masterSite, m_device->programVariants.at(variant).name, steps, true, false);
}

void QXPgmrStandIn::reportRunStart()
{
    // Only the first device of the station's run: a later one must not
    // clear a Stop pressed between devices.
    if (!std::exchange(m_runStarting, false))
        return;
    RaiseEvent.ResetButtons(true);
    // The run works the master site's device; the other sites of the
    // programmer take no part in it.
    for (qint32 site = 1; site <= m_sites.size(); ++site) {
        if (site != m_masterSite)
            RaiseEvent.SiteInfo(site, SiteStatus::NotApplicable);
    }
}

void QXPgmrStandIn::reportRun()
{
    // The engine's record of a run the station ended, with the counts as
    // the station (or its automatic handler) keeps them.
    qint32 quantity = 0, boxQuantity = 0, passed = 0, failed = 0, idleSites = 0, left = 0;
    bool handlerValue = false;
    RaiseEvent.RequestHandlerQuantity(quantity);
    RaiseEvent.RequestQuantity(boxQuantity);
    RaiseEvent.RequestHandlerValue3(passed);
    RaiseEvent.RequestHandlerValue4(failed);
    RaiseEvent.RequestHandlerValue1(left);
    RaiseEvent.RequestHandlerValue2(idleSites);
    RaiseEvent.RequestHandlerValue15(handlerValue);
    RaiseEvent.LogMessage(QStringLiteral("Run report: quantity %1 (quantity box %2), %3 passed, %4 failed, %5 left, "
                                         "%6 sites idle, handler value 15 %7.")
                              .arg(quantity)
                              .arg(boxQuantity)
                              .arg(passed)
                              .arg(failed)
                              .arg(left)
                              .arg(idleSites)
                              .arg(handlerValue ? QStringLiteral("True") : QStringLiteral("False")));
    m_runStarting = false;
    RaiseEvent.ResetButtons(false);
}

void QXPgmrStandIn::runCustomAction(const QString& selection)
{
    // "@Name:1,0,1,": the action by its tab caption, then one choice per
    // procedure in the engine's order, each "1," or "0,".
    const auto refuse = [&](const QString& why) {
        m_customArmed = false;
        Fail(E_INVALIDARG, QStringLiteral("The custom action selection \"%1\" cannot be run: %2.").arg(selection, why));
    };
    if (!m_device)
        refuse(QStringLiteral("no device is selected"));
    if (!selection.startsWith(QLatin1Char('@')))
        refuse(QStringLiteral("it does not start with \"@\""));
    const qsizetype colon = selection.indexOf(QLatin1Char(':'));
    if (colon < 0)
        refuse(QStringLiteral("there is no \":\" after the action's name"));
    QString name = selection.mid(1, colon - 1);
    name.remove(QLatin1Char('&')); // an accelerator of the tab caption
    const DeviceRecord::CustomAction* action = nullptr;
    for (const DeviceRecord::CustomAction& a : m_device->customActions) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            action = &a;
    }
    if (!action)
        refuse(QStringLiteral("the device %1 has no custom action \"%2\"").arg(m_device->Name(), name));
    QStringList choices = selection.mid(colon + 1).split(QLatin1Char(','));
    if (choices.last().isEmpty())
        choices.removeLast();
    else
        refuse(QStringLiteral("each choice must end in \",\""));
    for (const QString& c : choices) {
        if (c != QLatin1String("1") && c != QLatin1String("0"))
            refuse(QStringLiteral("\"%1\" stands where 1 or 0 is expected").arg(c));
    }
    if (choices.size() > action->procedures.size())
        refuse(QStringLiteral("%1 choices for the %2 procedures of \"%3\"")
                   .arg(choices.size())
                   .arg(action->procedures.size())
                   .arg(action->name));
    m_customSteps = RunSteps();
    for (int i = 0; i < action->procedures.size(); ++i) {
        // A required procedure always runs; a choice not given is off.
        const bool required = action->procedures.at(i).kind == QLatin1String("REQ");
        if (required || (i < choices.size() && choices.at(i) == QLatin1String("1")))
            m_customSteps.Add(RunStep::Custom, ProgressCode::FirstRow);
    }
    m_customArmed = true;
}

qint32 QXPgmrStandIn::repeatSiteCommand(qint32 site)
{
    if (m_running)
        return RunResult::InvalidCommand;
    if (!siteExists(site))
        return RunResult::InvalidSite;
    if (!m_device)
        return RunResult::NoDevice;
    // A session's sites, buttons and Stop belong to its handler.
    m_runStarting = false;
    // The station commits its options and answers the command to run, and
    // whether it is one of the device's execute variants.
    QVariantList setup = EventArgs({kNoCommand, VbBool(false), VbBool(false)});
    Raise(QStringLiteral("SetupOperationRequest"), setup);
    const qint32 command = setup.value(0).toInt();
    const bool special = Truthy(setup.value(1));
    const bool outOfRange = Truthy(setup.value(2));
    if (outOfRange)
        return RunResult::InvalidCommand;
    if (special) {
        if (command < 0 || command >= m_device->programVariants.size())
            return RunResult::InvalidCommand;
        RunSteps steps;
        steps.Add(RunStep::Program, 5);
        return runDevice(site, m_device->programVariants.at(command).name, steps, false, false);
    }
    const QString what = runsteps::CommandName(command);
    if (what.isEmpty() || (command == runsteps::CustomCommand && !m_customArmed))
        return RunResult::InvalidCommand;
    const RunSteps steps =
        command == runsteps::CustomCommand ? m_customSteps : runsteps::For(command, committedOptions());
    return runDevice(site, what, steps, false, command == 5);
}

qint32 QXPgmrStandIn::runDevice(int siteNumber, const QString& what, const RunSteps& steps, bool siteEvents,
                                bool isRead)
{
    // Whatever a handler throws, the engine is idle again afterwards.
    struct Running
    {
        bool& flag;
        explicit Running(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~Running() { flag = false; }
    } running(m_running);
    m_abortRequested = false;

    Site& site = m_sites[siteNumber - 1];
    const int device = ++m_devicesInRun;
    const PlannedFailure* planned = m_plan.devices.contains(device) ? &m_plan.devices[device]
        : m_plan.sites.contains(siteNumber)                         ? &m_plan.sites[siteNumber]
                                                                    : nullptr;
    const bool engineError = m_plan.engineErrorDevice == device;
    const QString prefix = QStringLiteral("Site %1: ").arg(siteNumber);
    const auto status = [this](const QString& text) {
        QVariantList args = EventArgs({text});
        Raise(QStringLiteral("StatusTextReported"), args);
    };
    const auto siteStatus = [this, siteEvents](qint32 state, qint32 code) {
        if (!siteEvents)
            return;
        QVariantList args = EventArgs({state, code});
        Raise(QStringLiteral("SiteStatusFromEngine"), args);
    };
    const auto progress = [this](qint32 code, qint32 value) {
        QVariantList args = EventArgs({code, value});
        Raise(QStringLiteral("OperationProgress"), args);
    };

    // A run that programs works on the device the operator or handler has
    // just put in the site: a new, blank one (its erase and blank check see
    // it so), whatever the site held before.
    if (std::any_of(steps.begin(), steps.end(), [](const RunStep& s) { return s.kind == RunStep::Program; })) {
        site.programmed = false;
        site.content.clear();
    }
    status(prefix + what + QStringLiteral(" started."));
    site.status = SiteStatus::Active;
    site.text = what + QStringLiteral("...");
    siteStatus(SiteStatus::Active, 0);
    progress(ProgressCode::Pump, 0);

    bool aborted = !wait(m_plan.deviceDelayMs + m_plan.siteDelayMs.value(siteNumber));
    bool stopped = false; // by the engine error
    qint32 failureCode = 0;
    const int quarterMs = m_plan.stepDelayMs / 4;
    for (const RunStep& step : steps) {
        if (aborted || stopped || failureCode)
            break;
        const bool failsHere = planned && planned->atStep && planned->step == step.kind;
        for (int quarter = 1; quarter <= 4; ++quarter) {
            if (!wait(quarterMs)) {
                aborted = true;
                break;
            }
            progress(step.progressCode, quarter * 25);
            if (quarter != 2)
                continue;
            // Halfway through its first step the device meets its fate.
            if (engineError) {
                QVariantList args =
                    EventArgs({QStringLiteral("The programmer on port %1 does not answer (site %2, %3).")
                                   .arg(m_port)
                                   .arg(siteNumber)
                                   .arg(what)});
                Raise(QStringLiteral("SysInfoMessage"), args);
                stopped = true;
                break;
            }
            // The plan decides first; else the device itself answers a
            // verify or a blank check.
            if (failsHere) {
                failureCode = planned->code ? planned->code : runsteps::FailureCodeOf(step.kind);
                break;
            }
            if ((failureCode = checkDevice(site, step.kind)))
                break;
        }
        if (aborted || stopped || failureCode)
            break;
        QVariantList args = EventArgs({step.progressCode});
        Raise(QStringLiteral("OperationComplete"), args);
        if (step.kind == RunStep::Program) {
            programSite(site);
        } else if (step.kind == RunStep::Erase) {
            site.programmed = false;
            site.content.clear();
        }
        aborted = m_abortRequested;
    }
    aborted = aborted || m_abortRequested;
    if (!aborted && !stopped && !failureCode && engineError) {
        // A run without steps meets the engine error at its end.
        QVariantList args = EventArgs({QStringLiteral("The programmer on port %1 does not answer (site %2, %3).")
                                           .arg(m_port)
                                           .arg(siteNumber)
                                           .arg(what)});
        Raise(QStringLiteral("SysInfoMessage"), args);
        stopped = true;
    }
    if (!aborted && !stopped && !failureCode && planned && !planned->atStep)
        failureCode = planned->code;

    qint32 result = RunResult::Passed;
    if (aborted || stopped) {
        result = aborted ? RunResult::Aborted : RunResult::EngineError;
        site.status = SiteStatus::Idle;
        site.text.clear();
        siteStatus(SiteStatus::Idle, 0);
        status(prefix + what
               + (aborted ? QStringLiteral(" aborted.") : QStringLiteral(" stopped: programmer not responding.")));
    } else if (failureCode) {
        result = failureCode;
        site.status = SiteStatus::Failed;
        site.text = QStringLiteral("Failed");
        siteStatus(SiteStatus::Failed, failureCode);
        status(prefix + what + QStringLiteral(" failed: ") + RunResult::FailureText(failureCode) + QLatin1Char('.'));
    } else {
        if (isRead) {
            readIntoBuffer(site);
            QVariantList args = EventArgs({qint32(std::min<qint64>(DataBuffer::Instance().Size(), 0x7FFFFFFF))});
            Raise(QStringLiteral("BufferContentChanged"), args);
        }
        site.status = SiteStatus::Passed;
        site.text = QStringLiteral("Passed");
        siteStatus(SiteStatus::Passed, 0);
        status(prefix + what + QStringLiteral(" passed."));
    }
    writePowerSupplyLine(siteNumber, what, result, steps);
    return result;
}

bool QXPgmrStandIn::wait(int milliseconds)
{
    if (milliseconds <= 0)
        return !m_abortRequested;
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = milliseconds; left > 0; left = milliseconds - clock.elapsed()) {
        if (m_abortRequested)
            return false;
        Idle(int(qMin<qint64>(kPumpMs, left)), m_abortRequested);
        QVariantList args = EventArgs({ProgressCode::Pump, qint32(0)});
        Raise(QStringLiteral("OperationProgress"), args);
    }
    return !m_abortRequested;
}

qint64 QXPgmrStandIn::deviceBytes() const
{
    return std::clamp<qint64>(deviceBufferBytes(), 0, kMaxImageBytes);
}

quint8 QXPgmrStandIn::blankByte() const
{
    // A blank device reads its virgin value (algcfg.virgin, else FF).
    bool ok = false;
    const QString virgin = m_device ? m_device->config.value(QStringLiteral("algcfg.virgin")) : QString();
    const uint value = virgin.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? virgin.mid(2).toUInt(&ok, 16) : 0;
    return ok ? quint8(value & 0xFF) : quint8(0xFF);
}

const QByteArray& QXPgmrStandIn::bufferImage()
{
    // What a device takes when it is programmed from the buffer as it
    // stands: the buffer's first bytes, copied once for every device
    // programmed until the buffer changes.
    const DataBuffer& buffer = DataBuffer::Instance();
    const qint64 size = std::min(deviceBytes(), buffer.Size());
    if (m_imageRevision != buffer.Revision() || m_image.size() != size) {
        m_image = buffer.Bytes(0, size);
        m_imageRevision = buffer.Revision();
    }
    return m_image;
}

QXPgmrStandIn::Transfer QXPgmrStandIn::transfer() const
{
    Transfer t;
    if (!m_device)
        return t;
    // Addresses count words of the device's data width (a byte per fuse);
    // the buffer offset counts them too, so device word w meets buffer
    // word w + offset.
    const bool fuses = m_device->SizeInFuses();
    const qint64 width = fuses ? 8 : std::max(1, m_device->dataWidth);
    const qint64 low = std::max<qint64>(0, Stored(QXPgmrId::WordRangeLow).toLongLong());
    const qint64 high = Stored(QXPgmrId::WordRangeHigh).toLongLong();
    const qint64 device = deviceBufferBytes();
    t.first = std::min(low * width / 8, device);
    t.fullEnd = std::clamp((high + 1) * width / 8, t.first, device);
    t.end = std::max(t.first, std::min(t.fullEnd, deviceBytes()));
    t.shift = Stored(QXPgmrId::BufferOffset).toLongLong() * width / 8;
    // The device holds its words least significant byte first; big endian
    // transfers each word's bytes the other way round. A device that
    // offers no choice of byte order keeps its own.
    if (!fuses && width >= 16 && width % 8 == 0 && Stored(QXPgmrId::ByteOrder).toInt() != 0
        && m_device->Capability(QStringLiteral("DeviceSupportsByteOrder")) != 0)
        t.wordBytes = int(width / 8);
    return t;
}

QByteArray QXPgmrStandIn::patternBytes(const Transfer& t) const
{
    const DataBuffer& buffer = DataBuffer::Instance();
    const qint64 count = t.end - t.first;
    // Where the buffer has no bytes (before its start, past its end) it
    // gives its fill byte.
    QByteArray bytes(count, char(buffer.FillByte()));
    const qint64 address = t.first + t.shift;
    const qint64 from = std::max<qint64>(address, 0);
    const qint64 to = std::min(address + count, buffer.Size());
    if (to > from)
        buffer.Read(from, reinterpret_cast<quint8*>(bytes.data() + (from - address)), to - from);
    SwapWords(bytes, t.wordBytes);
    return bytes;
}

QByteArray QXPgmrStandIn::heldBytes(const Site& site, qint64 first, qint64 end) const
{
    QByteArray bytes(std::max<qint64>(0, end - first), char(blankByte()));
    if (!site.programmed)
        return bytes;
    const qint64 from = std::max(first, site.from);
    const qint64 to = std::min(end, site.to);
    if (to > from)
        std::memcpy(bytes.data() + (from - first), site.content.constData() + (from - site.contentAt),
                    size_t(to - from));
    return bytes;
}

void QXPgmrStandIn::programSite(Site& site)
{
    // A new device takes the operation's range from the buffer, at the
    // offset and in the byte order; the rest of it stays blank. Taken
    // straight from the buffer as it stands, the image is shared, not
    // copied.
    const Transfer t = transfer();
    if (t.Identity() && t.end <= bufferImage().size()) {
        site.content = bufferImage();
        site.contentAt = 0;
    } else {
        site.content = patternBytes(t);
        site.contentAt = t.first;
    }
    site.from = t.first;
    site.to = t.end;
    site.programmed = true;
}

qint32 QXPgmrStandIn::checkDevice(const Site& site, RunStep::Kind kind)
{
    if (kind != RunStep::Verify && kind != RunStep::BlankCheck)
        return 0;
    const Transfer t = transfer();
    if (kind == RunStep::BlankCheck) {
        // Only what was programmed can be other than blank.
        const qint64 from = std::max(t.first, site.from);
        const qint64 to = std::min(t.end, site.to);
        const quint8 blank = blankByte();
        const auto held = [&site](qint64 at) { return site.content.constData() + (at - site.contentAt); };
        const bool blankThroughout = !site.programmed || to <= from
            || std::all_of(held(from), held(to), [blank](char b) { return quint8(b) == blank; });
        return blankThroughout ? 0 : runsteps::FailureCodeOf(RunStep::BlankCheck);
    }
    // A device programmed from the buffer as it stands shares its image:
    // over what it programmed there is nothing to compare, so a run of
    // program and verify costs no more.
    if (site.programmed && t.Identity() && site.contentAt == 0 && site.from <= t.first && t.end <= site.to
        && site.content.constData() == bufferImage().constData() && site.content.size() == bufferImage().size())
        return 0;
    return heldBytes(site, t.first, t.end) == patternBytes(t) ? 0 : runsteps::FailureCodeOf(RunStep::Verify);
}

void QXPgmrStandIn::readIntoBuffer(const Site& site)
{
    // The buffer takes the device's size, and the operation's range of the
    // device lands at the offset, in the byte order; the rest of the buffer
    // keeps what it held. Blank comes in as whole pages of its value (no
    // memory), what was programmed over it.
    DataBuffer& buffer = DataBuffer::Instance();
    resizeBuffer(deviceBufferBytes());
    const Transfer t = transfer();
    const qint64 from = std::max<qint64>(t.first + t.shift, 0);
    const qint64 to = std::min(t.fullEnd + t.shift, buffer.Size());
    if (to > from)
        buffer.Fill(from, to - from, blankByte());
    if (!site.programmed)
        return;
    const qint64 first = std::max(t.first, site.from);
    const qint64 end = std::min(t.end, site.to);
    if (end <= first)
        return;
    QByteArray bytes = heldBytes(site, first, end);
    SwapWords(bytes, t.wordBytes);
    WriteClipped(buffer, first + t.shift, bytes);
}

void QXPgmrStandIn::writePowerSupplyLine(int site, const QString& what, qint32 result, const RunSteps& steps)
{
    if (!m_psLog.IsOn())
        return;
    // The programming voltage is on only for steps that write the device.
    bool writes = false;
    for (const RunStep& step : steps)
        writes = writes || step.kind == RunStep::Program || step.kind == RunStep::Erase || step.kind == RunStep::Secure;
    const int icc = 18 + (m_devicesInRun % 7);
    QString reason;
    if (!m_psLog.Append(QDateTime::currentDateTime(), site, what, result, 5000, writes ? 12500 : 0, icc, &reason)
        && !m_psWarned) {
        m_psWarned = true;
        warn(QStringLiteral("The power-supply log cannot be written to %1: %2.").arg(m_psLog.FilePath(), reason));
    }
}

void QXPgmrStandIn::setPowerSupplyLogFolder(const QString& folder)
{
    m_psWarned = false;
    QString reason;
    if (m_psLog.SetFolder(folder, &reason))
        return;
    m_psWarned = true;
    warn(QStringLiteral("The power-supply log cannot be written to %1: %2.").arg(folder, reason));
}

void QXPgmrStandIn::warn(const QString& text)
{
    // The station says whether it takes warnings now; one it does not take
    // still reaches its log.
    bool enabled = true;
    RaiseEvent.PgmrWarningMessagesEnabled(enabled);
    if (enabled)
        RaiseEvent.WarningMessage(text);
    else
        RaiseEvent.LogMessage(text);
}

void QXPgmrStandIn::armStartKey()
{
    if (m_plan.startKeyMs < 0 || m_startKeysLeft <= 0)
        return;
    if (!m_startKey) {
        m_startKey = std::make_unique<QTimer>();
        m_startKey->setSingleShot(true);
        QObject::connect(m_startKey.get(), &QTimer::timeout, m_startKey.get(), [this] { onStartKey(); });
    }
    m_startKey->start(m_plan.startKeyMs);
}

void QXPgmrStandIn::onStartKey()
{
    // The key counts from idle: while a call runs, while the station is
    // still starting (messages pumped before its main loop runs) or while a
    // modal box waits (a nested loop), it waits again.
    if (m_running || QThread::currentThread()->loopLevel() != 1) {
        m_startKey->start(m_plan.startKeyMs);
        return;
    }
    --m_startKeysLeft;
    QVariantList args;
    Raise(QStringLiteral("ExecuteOperationRequest"), args);
    armStartKey();
}

void QXPgmrStandIn::armPlannedChanges(bool restart)
{
    for (PlannedChange* change : {&m_moduleChange, &m_reset, &m_portChange}) {
        if (!change->pending || (!restart && change->timer && change->timer->isActive()))
            continue;
        if (!change->timer) {
            change->timer = std::make_unique<QTimer>();
            change->timer->setSingleShot(true);
            QObject::connect(change->timer.get(), &QTimer::timeout, change->timer.get(), [this, change] {
                // Like the start key, a change waits for an idle station:
                // never inside a call of the station's.
                if (m_running || QThread::currentThread()->loopLevel() != 1) {
                    change->timer->start(std::max(m_plan.*(change->delayMs), kPumpMs));
                    return;
                }
                change->pending = false;
                (this->*(change->act))();
            });
        }
        change->timer->start(m_plan.*(change->delayMs));
    }
}

void QXPgmrStandIn::onModuleChange()
{
    if (!m_device)
        return;
    const QString name = m_device->Name();
    selectDevice(name);
    RaiseEvent.StatusTextReported(
        QStringLiteral("The socket module was exchanged: the %1 is taken up again.").arg(name));
    RaiseEvent.ReloadForm(name);
}

void QXPgmrStandIn::onReset()
{
    // The programmer forgot what the station set: the options it commits
    // before a run and the device settings of its device options window.
    // The engine goes back to a new engine's values and asks for the
    // station's again.
    using namespace QXPgmrId;
    for (const int dispid : {ContinuityCheck, AutoContinuityCheck, IdCheck, AutoSelection, EraseOption,
                             BlankCheckOption, VerifyMode, TestMode, SecureMode, SecureWithTest, SecureAfterVerify,
                             CurrentDataPosition, CurrentBank, DisplayRadix, ClearBufferMode}) {
        const MemberInfo* member = FindMember(QXPgmrControl::Members(), dispid);
        Store(dispid, DefaultOf(member ? member->type : ValueKind::Variant));
    }
    m_illegalBit = false;
    m_illegalBitLast = false;
    RaiseEvent.StatusTextReported(
        QStringLiteral("The programmer was reset: its operation options and device settings are asked for again."));
    RaiseEvent.OperationOptionsChanged();
    RaiseEvent.DeviceConfigureOptionsChanged();
}

void QXPgmrStandIn::onPortChange()
{
    m_port = m_plan.portChangeTo;
    saveStation();
    const QString port = portName();
    RaiseEvent.StatusTextReported(
        m_port == 0 ? QStringLiteral("The programmer no longer answers: the engine runs in DEMO mode.")
                    : QStringLiteral("The programmer now answers on %1.").arg(port));
    RaiseEvent.UpdateCaption31(model().name, port);
}
