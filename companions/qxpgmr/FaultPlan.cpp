/*
 * Reads the fault plan's entries from "faultplan.ini" in the engine folder through
 * simplan::FaultEntries, and turns one step's entry into a numeric code.
 */
#include "FaultPlan.h"

#include <QDir>
#include "simplan/FaultEntries.h"

FaultPlan FaultPlan::Read(const QString& engineFolder, QString* unread)
{
    FaultPlan plan;
    plan.m_entries = simplan::FaultEntries(QDir(engineFolder).filePath(QStringLiteral("faultplan.ini")), unread);
    return plan;
}

qint32 FaultPlan::Code(const QString& step) const
{
    // Looked up in lower case, so "Load" and "load" find the same entry.
    const QString text = m_entries.value(step.toLower()).trimmed();
    bool ok = false;
    // For example, "0x7E" gives 126, "0xFFFFFFFF" wraps to -1, and "abc" gives 0.
    const qint32 code = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? qint32(text.mid(2).toUInt(&ok, 16))
                                                                                  : text.toInt(&ok, 10);
    return ok ? code : 0;
}
