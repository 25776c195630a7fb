/*
 * Turns a fault plan's entries into a RunPlan. Each key is first looked up among the known plan
 * entries. Engine entries are only checked as numbers, entries of other readers are skipped, and
 * run entries are parsed into failures, delays, a failing call and timed events. Entries that
 * cannot be parsed go to unreadable and unknown keys go to unknown, both as "key=value". The plan
 * keeps every entry that did parse.
 */
#include "RunPlan.h"

#include "simplan/PlanEntries.h"

#include <limits>

namespace {

// A "0x" or "0X" prefix switches to base 16 on the rest, so "0x1F" and "31" both give 31. A sign
// before the prefix takes the decimal path and fails.
bool ReadNumber(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                      : text.toLongLong(&ok, 10);
    return ok;
}

// Accepts only low to INT_MAX, so "0" fails with low 1 but passes for the delays' low 0. On
// failure value is left as it was, which From relies on where it reads straight into a field.
bool ReadCount(const QString& text, int& value, qint64 low)
{
    qint64 n = 0;
    if (!ReadNumber(text.trimmed(), n) || n < low || n > std::numeric_limits<int>::max())
        return false;
    value = int(n);
    return true;
}

// "CODE", "CODE@STEP" or "@STEP".
bool ReadFailure(const QString& text, PlannedFailure& failure)
{
    // "@program" sets atStep and leaves code 0; the empty code then succeeds only because atStep
    // is set. A code of 0 is refused because 0 with a step means the step's own code. Codes must
    // fit qint32, so "0xFFFFFFFF" fails.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString code = (at < 0 ? text : text.left(at)).trimmed();
    if (at >= 0) {
        failure.atStep = true;
        if (!runsteps::StepFromName(text.mid(at + 1).trimmed(), failure.step))
            return false;
    }
    if (code.isEmpty())
        return failure.atStep;
    qint64 n = 0;
    if (!ReadNumber(code, n) || n == 0 || n < std::numeric_limits<qint32>::min()
        || n > std::numeric_limits<qint32>::max())
        return false;
    failure.code = qint32(n);
    return true;
}

// "name.N" → N (from 1).
bool ReadIndexed(const QString& key, const QString& prefix, int& index)
{
    // "device.3" gives 3. "device.0" or "device.x" fail, and the key then falls through to the
    // later branches of From.
    return key.startsWith(prefix) && ReadCount(key.mid(prefix.size()), index, 1);
}

} // namespace

const QStringList& RunPlan::FailableMembers()
{
    // This spelling is what failingMember gets, whatever letter case the entry used.
    static const QStringList members{
        QStringLiteral("ExecuteDeviceCommand"), QStringLiteral("RunOperation"),  QStringLiteral("RunCustomAction"),
        QStringLiteral("RepeatSiteCommand"),    QStringLiteral("MarkSiteReady"), QStringLiteral("MarkSiteFinished"),
    };
    return members;
}

RunPlan RunPlan::From(const FaultPlan& faults, QStringList& unreadable, QStringList& unknown)
{
    RunPlan plan;
    for (auto it = faults.Entries().cbegin(); it != faults.Entries().cend(); ++it) {
        const QString& key = it.key();
        const QString value = it.value().trimmed();
        int index = 0;
        bool ok = false;
        // The other entries are their readers' (the engine's other steps,
        // the handlers); one no reader knows plans nothing.
        const simplan::PlanEntry* entry = simplan::FindPlanEntry(key);
        if (!entry) {
            unknown.append(key + QLatin1Char('=') + it.value());
            continue;
        }
        // The number is only checked here; its value is dropped.
        if (entry->reader == simplan::PlanReader::Engine) {
            // A code (or jobslow's milliseconds), read where it is used.
            qint64 n = 0;
            ok = ReadNumber(value, n);
        } else if (entry->reader != simplan::PlanReader::EngineRun) {
            continue;
        } else if (ReadIndexed(key, QStringLiteral("device."), index)) {
            PlannedFailure failure;
            ok = ReadFailure(value, failure);
            if (ok)
                plan.devices.insert(index, failure);
        } else if (ReadIndexed(key, QStringLiteral("site."), index)) {
            PlannedFailure failure;
            ok = ReadFailure(value, failure);
            if (ok)
                plan.sites.insert(index, failure);
        } else if (key == QLatin1String("engineerror")) {
            // If reading fails, the field keeps 0, meaning no engine error.
            ok = ReadCount(value, plan.engineErrorDevice, 1);
        } else if (key == QLatin1String("callfail")) {
            // "runoperation:3" sets failingMember "RunOperation" and failingCall 3.
            // "RunOperation:0" fails the low bound of 1, and clearing the member then drops the
            // whole entry.
            const QStringList parts = value.split(QLatin1Char(':'));
            for (const QString& member : FailableMembers()) {
                if (member.compare(parts.first().trimmed(), Qt::CaseInsensitive) == 0)
                    plan.failingMember = member;
            }
            ok = !plan.failingMember.isEmpty() && parts.size() <= 2
                && (parts.size() == 1 || ReadCount(parts.at(1), plan.failingCall, 1));
            if (!ok)
                plan.failingMember.clear();
        } else if (key == QLatin1String("delay")) {
            // A bad delay falls back to the 200 ms default, not 0.
            ok = ReadCount(value, plan.stepDelayMs, 0);
            if (!ok)
                plan.stepDelayMs = kDefaultStepDelayMs;
        } else if (key == QLatin1String("delay.device")) {
            ok = ReadCount(value, plan.deviceDelayMs, 0);
        } else if (ReadIndexed(key, QStringLiteral("delay.site."), index)) {
            int ms = 0;
            ok = ReadCount(value, ms, 0);
            if (ok)
                plan.siteDelayMs.insert(index, ms);
        } else if (key == QLatin1String("start")) {
            const QStringList parts = value.split(QLatin1Char(':'));
            int ms = 0;
            int count = 1;
            // "500:3" gives 500 ms and three jobs, while "500" gives one job. Neither field is set
            // unless both parts parse.
            ok = parts.size() <= 2 && ReadCount(parts.first(), ms, 0)
                && (parts.size() == 1 || ReadCount(parts.at(1), count, 1));
            if (ok) {
                plan.startKeyMs = ms;
                plan.startKeyCount = count;
            }
        } else if (key == QLatin1String("module")) {
            // A failed read restores -1, so no module exchange is planned.
            ok = ReadCount(value, plan.moduleChangeMs, 0);
            if (!ok)
                plan.moduleChangeMs = -1;
        } else if (key == QLatin1String("reset")) {
            ok = ReadCount(value, plan.resetMs, 0);
            if (!ok)
                plan.resetMs = -1;
        } else if (key == QLatin1String("port")) {
            const QStringList parts = value.split(QLatin1Char(':'));
            int ms = 0;
            int port = 0;
            // Exactly two parts are needed: "1000:2" switches to port 2 after 1000 ms, while
            // "1000:4" fails because it is above kHighestPort.
            ok = parts.size() == 2 && ReadCount(parts.at(0), ms, 0) && ReadCount(parts.at(1), port, 0)
                && port <= kHighestPort;
            if (ok) {
                plan.portChangeMs = ms;
                plan.portChangeTo = port;
            }
        }
        // ok starts false, so a run key that matches no branch, such as "site.0", is reported
        // here.
        if (!ok)
            unreadable.append(key + QLatin1Char('=') + it.value());
    }
    return plan;
}
