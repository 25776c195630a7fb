/*
 * Simulates a manual handler as a dispatch object that the host drives through
 * RunConcurrentSession. Mode 0 runs an operator session, which places devices itself at the plan's
 * pace. Modes 1 and 2 run a client session, which asks a client through the device arbiter (and,
 * in mode 2, the socket arbiter) to place, close, open and pick devices, and waits for its
 * notices. Each device is tested by raising RepeatCommandRequest and reading the host's answer,
 * and every site status goes through RaiseSiteStatus, which may trace it. m_running,
 * m_abortRequested, m_wait and the notice sets are shared between the session loop and the
 * handlers that notices and AbortSession reach while the loop pumps events.
 */
#include "ManualHdlStandIn.h"

#include "simplan/NotSimulated.h"
#include "simplan/ReportValues.h"

#include "ManualHdlPlan.h"

#include "engine/EngineCodes.h"
#include "engine/ManualHdlControl.h"
#include "platform/Companion.h"

#include <QCoreApplication>
#include "platform/FileAppender.h"
#include "platform/EventPump.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>
#include <QEventLoop>
#include <QTimer>
#include <QVector>

namespace {

// The operator gives up after this many rounds in a row without a pass.
constexpr int kRoundsWithoutPass = 3;
// While it waits for a client the session asks the host this often whether
// it was aborted; a client's notice or AbortSession ends the wait at once.
constexpr int kAbortPollMs = 50;

// True when every item is in set. An empty items list gives true, so a wait on no sites ends at
// once.
bool ContainsAll(const QSet<qint32>& set, const QVector<qint32>& items)
{
    for (const qint32 item : items) {
        if (!set.contains(item))
            return false;
    }
    return true;
}

} // namespace

ManualHdlStandIn::ManualHdlStandIn()
    : DispatchObject(QString::fromLatin1(ManualHdlControl::ClassName), ManualHdlControl::Members()),
      m_deviceArbiter(std::make_shared<ArbiterStandIn>(QString::fromLatin1(ManualHdlDeviceArbiterControl::ClassName),
                                                       ManualHdlDeviceArbiterControl::Members())),
      m_socketArbiter(std::make_shared<ArbiterStandIn>(QString::fromLatin1(ManualHdlSocketArbiterControl::ClassName),
                                                       ManualHdlSocketArbiterControl::Members()))
{
    // Both arbiters share one listener, so Notice tells their notices apart only by member name.
    const auto notice = [this](const QString& member, const QVariantList& args) { Notice(member, args); };
    m_deviceArbiter->SetListener(notice);
    m_socketArbiter->SetListener(notice);
    On(ManualHdlId::ThreadCommUtil,
       [this](InvokeKind, QVariantList&) { return companion::ObjectValue(m_socketArbiter); });
    On(ManualHdlId::SetHostWindowHandle, [this](InvokeKind, QVariantList& args) {
        // Setting the handle announces the arbiters again, so a host that sets it late still
        // receives them.
        m_hostWindowHandle = Arg(args, 0, ValueKind::Variant).toLongLong();
        AnnounceAutomation();
        return QVariant();
    });
    On(ManualHdlId::RunConcurrentSession, [this](InvokeKind, QVariantList& args) {
        return QVariant(
            RunConcurrentSession(Arg(args, 0, ValueKind::Long).toInt(), Arg(args, 1, ValueKind::Long).toInt()));
    });
    On(ManualHdlId::AbortSession, [this](InvokeKind, QVariantList&) {
        // Only a running session ends; an abort while idle is forgotten.
        if (m_running)
            m_abortRequested = true;
        // Quitting the wait loop makes WaitFor check for the abort now rather than when its poll
        // timer fires.
        if (m_wait)
            m_wait->quit();
        return QVariant();
    });
    // Units per hour of the last session (or as the environment sets it,
    // ApplyReportValues).
    Stores({ManualHdlId::SessionValue1004});
    Raises({"SessionOperationBegan", "SiteStatusChanged", "RunStatisticsChanged", "IsSessionAborted",
            "RepeatCommandRequest", "SetThreadCommUtilPtr", "SetDeviceAutomationArbiter", "AbortSession",
            "MasterSiteRequest"});
    DeclareNotSimulated(simulation::kNotSimulated);
    ApplyReportValues();
}

ManualHdlStandIn::~ManualHdlStandIn()
{
    // The host may hold the arbiters longer: they tell nobody from now on.
    m_deviceArbiter->SetListener({});
    m_socketArbiter->SetListener({});
}

void ManualHdlStandIn::Notice(const QString& member, const QVariantList& args)
{
    // A notice without arguments counts as site 0.
    const qint32 value = args.isEmpty() ? 0 : args.first().toInt();
    if (member == QLatin1String("NotifyDevicePlaced"))
        m_placed.insert(value);
    else if (member == QLatin1String("NotifyDevicePicked"))
        m_picked.insert(value);
    else if (member == QLatin1String("NotifySiteClosed"))
        m_closed.insert(value);
    else if (member == QLatin1String("NotifySiteOpened"))
        m_opened.insert(value);
    else if (member == QLatin1String("NotifyBeginPartialSites"))
        m_partialsAsked = true;
    else if (member == QLatin1String("AttachThreadCommUtil"))
        m_socketAttached = true;
    else if (member == QLatin1String("NotifyDoubleAbort") && m_running)
        m_abortRequested = true;
    // Every notice, even one whose member is not matched above, wakes a waiting loop so that its
    // condition is checked again.
    if (m_wait)
        m_wait->quit();
}

void ManualHdlStandIn::RaiseSiteStatus(qint32 site, qint32 status, qint32 code)
{
    if (m_tracing) {
        // Taken before the host hears of it: the trace measures the host.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // Each trace line holds the steady clock in nanoseconds, the site and the status,
        // separated by spaces.
        m_trace += QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())) + ' '
            + QByteArray::number(site) + ' ' + QByteArray::number(status) + '\n';
    }
    RaiseEvent.SiteStatusChanged(site, status, code);
}

void ManualHdlStandIn::WriteTrace()
{
    // The buffer is emptied whether or not the append worked, so a trace that cannot be written is
    // not retried with the next session's lines.
    if (!m_tracing || m_trace.isEmpty())
        return;
    // A trace that is refused (a FIFO, a link) is told once.
    static bool told = false;
    const QString path = qEnvironmentVariable("TARVO_MANUALHDL_TRACE");
    QString reason;
    // std::exchange sets told and returns its old value, so only the first refusal in the process
    // is printed.
    if (!FileAppender::Append(path, m_trace, &reason) && !std::exchange(told, true))
        std::fprintf(stderr, "TARVO_MANUALHDL_TRACE: cannot write %s: %s\n", qPrintable(path), qPrintable(reason));
    m_trace.clear();
}

// Runs a new event loop for each turn, which ends after kAbortPollMs or when Notice or
// AbortSession quits it through m_wait, and then checks done again. m_wait is cleared after each
// turn, so a later quit never reaches a finished loop. It returns false when an abort came, even
// in the same turn that done became true.
bool ManualHdlStandIn::WaitFor(const std::function<bool()>& done)
{
    while (!done()) {
        if (Aborted())
            return false;
        QEventLoop loop;
        m_wait = &loop;
        QTimer::singleShot(kAbortPollMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_wait = nullptr;
    }
    return !m_abortRequested;
}

void ManualHdlStandIn::AnnounceAutomation()
{
    // The session runs on the host's thread: there is no thread pointer to
    // hand over, only the value the socket arbiter is attached with.
    RaiseEvent.SetThreadCommUtilPtr(0);
    RaiseEvent.SetDeviceAutomationArbiter(companion::ObjectValue(m_deviceArbiter));
}

// A zero or negative ms handles the pending events once without waiting. This loop is not stored
// in m_wait, so an abort during the delay is seen only by the checks after it.
void ManualHdlStandIn::Pump(int ms)
{
    if (ms <= 0) {
        eventpump::ProcessEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Asks the host through the IsSessionAborted out-argument. m_abortRequested is read again because
// the host may call AbortSession while it handles the event.
bool ManualHdlStandIn::Aborted()
{
    if (m_abortRequested)
        return true;
    bool asked = false;
    RaiseEvent.IsSessionAborted(asked);
    return m_abortRequested || asked;
}

qint32 ManualHdlStandIn::RunConcurrentSession(qint32 copies, qint32 mode)
{
    // The checks run in this order: copies 0 during a running session gives kBadQuantity, not
    // kBusy.
    if (copies < 1)
        return kBadQuantity;
    if (m_running)
        return kBusy;
    if (mode < 0 || mode > 2)
        return kModeNotAvailable;
    m_running = true;
    m_abortRequested = false;
    // Whether to trace is decided once per session from the environment.
    m_tracing = !qEnvironmentVariableIsEmpty("TARVO_MANUALHDL_TRACE");
    m_devicesRun = 0;
    m_sessionClock.start();
    qint32 result = 0;
    try {
        result = mode == 0 ? RunOperatorSession(copies) : RunClientSession(copies, mode);
    } catch (...) {
        // On an exception the session is marked not running, so the next call is not refused as
        // busy. The trace is still written, but no rate is stored.
        m_wait = nullptr;
        m_running = false;
        WriteTrace();
        throw;
    }
    m_running = false;
    WriteTrace();
    // Also reached after an abort, so a session that ran devices before the abort stores its rate.
    StoreUnitsPerHour();
    return result;
}

qint32 ManualHdlStandIn::RunOperatorSession(qint32 copies)
{
    // The sockets are filled in ascending site order each round.
    const ManualHdlPlan plan = ManualHdlPlan::Read();
    const QVector<qint32> sockets = SocketsToFill(plan);
    if (sockets.isEmpty())
        return kNoSockets;

    AnnounceAutomation();
    RaiseEvent.SessionOperationBegan();
    qint32 passed = 0;
    qint32 failed = 0;
    int placed = 0;
    int roundsWithoutPass = 0;
    while (passed < copies) {
        if (Aborted())
            return 0;
        // The operator fills as many sockets as devices are still to pass.
        QVector<qint32> round;
        for (const qint32 site : sockets) {
            // A round holds no more sockets than devices still to pass. For example, with 5
            // copies, 3 passed and 4 sockets, only sites 1 and 2 are filled.
            if (passed + round.size() >= copies)
                break;
            // plan.abortAt counts placements over the whole session from 1. With abortAt 3, the
            // session aborts before the third device is placed.
            if (plan.abortAt != 0 && placed + 1 == plan.abortAt) {
                // The handler's own abort: the host presses Stop.
                m_abortRequested = true;
                RaiseEvent.AbortSession();
                return 0;
            }
            Pump(plan.delayMs);
            if (Aborted())
                return 0;
            ++placed;
            round << site;
            RaiseSiteStatus(site, SiteStatus::Ready, 0);
        }
        const qint32 passedBefore = passed;
        for (qsizetype i = 0; i < round.size(); ++i) {
            // active is how many devices of the round still wait after this one: for a round of
            // three it is 2, 1, then 0.
            RunDevice(round.at(i), copies, qint32(round.size() - i - 1), passed, failed);
            Pump(0);
            if (m_abortRequested)
                return 0;
        }
        // Any pass resets the count. Three rounds in a row in which nothing passes end the session
        // with kNothingPasses.
        roundsWithoutPass = passed == passedBefore ? roundsWithoutPass + 1 : 0;
        if (roundsWithoutPass >= kRoundsWithoutPass)
            return kNothingPasses;
    }
    // Every copy passed: the master site, which closes the session, is
    // shown passed.
    RaiseEvent.MasterSiteRequest();
    return plan.result;
}

// Sites are numbered from 1 to plan.sites, less those in plan.empty. For example, 4 sites with
// site 2 empty give 1, 3 and 4.
QVector<qint32> ManualHdlStandIn::SocketsToFill(const ManualHdlPlan& plan) const
{
    QVector<qint32> sockets;
    for (qint32 site = 1; site <= plan.sites; ++site) {
        if (!plan.empty.contains(site))
            sockets << site;
    }
    return sockets;
}

void ManualHdlStandIn::StoreUnitsPerHour()
{
    // Only a session that ran devices has a rate; the last one stays else.
    if (m_devicesRun > 0) {
        // Elapsed time is at least 1 ms, so the division never divides by zero. For example, 10
        // devices in 60000 ms give 10 * 3600000 / 60000 = 600 units per hour.
        const qint64 ms = std::max<qint64>(m_sessionClock.elapsed(), 1);
        const qint64 perHour = qint64(m_devicesRun) * 3600000 / ms;
        // A very short session can give a rate past qint32, so the rate is capped.
        Store(ManualHdlId::SessionValue1004, qint32(std::min<qint64>(perHour, std::numeric_limits<qint32>::max())));
    }
    ApplyReportValues();
}

void ManualHdlStandIn::RunDevice(qint32 site, qint32 copies, qint32 active, qint32& passed, qint32& failed)
{
    ++m_devicesRun;
    RaiseSiteStatus(site, SiteStatus::Active, 0);
    // A host that leaves the out-argument unset fails the device with code -1.
    qint32 deviceResult = -1;
    RaiseEvent.RepeatCommandRequest(site, deviceResult);
    if (deviceResult == 0) {
        ++passed;
        RaiseSiteStatus(site, SiteStatus::Passed, 0);
    } else {
        ++failed;
        RaiseSiteStatus(site, SiteStatus::Failed, deviceResult);
    }
    // The fourth value is how many copies are still to pass.
    RaiseEvent.RunStatisticsChanged(passed, failed, active, copies - passed, 0, 0);
}

qint32 ManualHdlStandIn::RunClientSession(qint32 copies, qint32 mode)
{
    const ManualHdlPlan plan = ManualHdlPlan::Read();
    const QVector<qint32> sockets = SocketsToFill(plan);
    if (sockets.isEmpty())
        return kNoSockets;

    // Reset before the announcement, so only an AttachThreadCommUtil notice that comes after it
    // makes mode 2 available.
    m_socketAttached = false;
    AnnounceAutomation();
    // Without a client on the arbiters nobody would ever place a device.
    if (!m_deviceArbiter->Bound() || (mode == 2 && !(m_socketArbiter->Bound() && m_socketAttached)))
        return kModeNotAvailable;
    const bool socketRound = mode == 2;
    // The socket arbiter speaks the client's numbers, from 0.
    const auto clientSocket = [](qint32 site) { return site - 1; };

    RaiseEvent.SessionOperationBegan();
    // A partial request left over from an earlier session is dropped.
    m_partialsAsked = false;
    qint32 passed = 0;
    qint32 failed = 0;
    int asked = 0;
    int roundsWithoutPass = 0;
    while (passed < copies) {
        if (Aborted())
            return 0;
        QVector<qint32> wanted;
        for (const qint32 site : sockets) {
            if (passed + wanted.size() >= copies)
                break;
            if (plan.abortAt != 0 && asked + 1 == plan.abortAt) {
                m_abortRequested = true;
                RaiseEvent.AbortSession();
                return 0;
            }
            ++asked;
            wanted << site;
        }
        // The sets are cleared each round before the requests go out, so notices from earlier
        // rounds cannot satisfy this round's waits.
        m_placed.clear();
        m_picked.clear();
        m_closed.clear();
        m_opened.clear();
        for (const qint32 site : wanted)
            RaiseDeviceEvent.DeviceReadyToPlace(site);

        // Every socket placed, or the client begins on those placed so far.
        bool partial = false;
        const bool placed = WaitFor([&] {
            if (ContainsAll(m_placed, wanted))
                return true;
            // The client's request is used once: the host is asked through GotBeginPartials, and
            // only a true answer ends the wait with the sites placed so far.
            if (m_partialsAsked && !m_placed.isEmpty()) {
                m_partialsAsked = false;
                bool begin = false;
                RaiseDeviceEvent.GotBeginPartials(begin);
                partial = begin;
            }
            return partial;
        });
        if (!placed)
            return 0;
        if (partial)
            RaiseDeviceEvent.ResetBeginPartialsFlag();
        // round keeps the order of wanted but holds only the sites that were placed.
        QVector<qint32> round;
        for (const qint32 site : wanted) {
            if (m_placed.contains(site))
                round << site;
        }

        if (socketRound) {
            QVector<qint32> closing;
            for (const qint32 site : round) {
                // Site 1 is client socket 0. The closing list holds the client's numbers because
                // m_closed is filled from the client's notices.
                closing << clientSocket(site);
                RaiseSocketEvent.SiteReadyToClose(clientSocket(site));
            }
            if (!WaitFor([&] { return ContainsAll(m_closed, closing); }))
                return 0;
        }

        for (const qint32 site : round)
            RaiseSiteStatus(site, SiteStatus::Ready, 0);
        const qint32 passedBefore = passed;
        for (qsizetype i = 0; i < round.size(); ++i) {
            RunDevice(round.at(i), copies, qint32(round.size() - i - 1), passed, failed);
            Pump(0);
            if (m_abortRequested)
                return 0;
        }

        if (socketRound) {
            QVector<qint32> opening;
            for (const qint32 site : round) {
                opening << clientSocket(site);
                RaiseSocketEvent.SiteReadyToOpen(clientSocket(site));
            }
            if (!WaitFor([&] { return ContainsAll(m_opened, opening); }))
                return 0;
        }
        for (const qint32 site : round)
            RaiseDeviceEvent.DeviceReadyToPick(site);
        // Picks are waited for in site numbers, as DeviceReadyToPick was raised with them.
        if (!WaitFor([&] { return ContainsAll(m_picked, round); }))
            return 0;

        roundsWithoutPass = passed == passedBefore ? roundsWithoutPass + 1 : 0;
        if (roundsWithoutPass >= kRoundsWithoutPass)
            return kNothingPasses;
    }
    // Every copy passed: the master site, which closes the session, is
    // shown passed.
    RaiseEvent.MasterSiteRequest();
    return plan.result;
}

void ManualHdlStandIn::ApplyReportValues()
{
    handlerplan::ForEachReportValue("TARVO_MANUALHDL_VALUES",
                                    [this](const QString& member, const QVariantList& index, const QVariant& value) {
                                        // A member the environment names that this object does not
                                        // know is skipped.
                                        const int dispid = GetIDOfName(member);
                                        if (dispid >= 0)
                                            Store(dispid, value, index);
                                    });
}
