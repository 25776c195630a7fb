#pragma once

// The fault plan's entries, as the engine and the simulated handlers read
// them: "faultplan.ini" [Faults] in the engine's folder, then the variable
// TARVO_ENGINE_FAULTS (entries separated by ";" or ","), which wins. Keys in
// lower case. Header only: each plug-in takes its own copy.

#include "PlainIni.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace simplan {

// *unread, when given, says why the file is there but not read.
inline QHash<QString, QString> FaultEntries(const QString& file, QString* unread = nullptr)
{
    if (unread)
        unread->clear();
    QHash<QString, QString> entries;
    if (QFileInfo::exists(file)) {
        // Taken again from the file only when it was read again (it
        // changed): a plan of many entries is looked at for every step.
        static PlainIni lastIni;
        static QHash<QString, QString> lastEntries;
        const PlainIni ini = PlainIni::Read(file, unread);
        if (!ini.SameReadAs(lastIni)) {
            lastEntries.clear();
            const QString faults = QStringLiteral("Faults");
            for (const QString& key : ini.Keys(faults))
                lastEntries.insert(key.toLower(), ini.Text(faults, key));
            lastIni = ini;
        }
        entries = lastEntries;
    }
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    for (const QString& entry : qEnvironmentVariable("TARVO_ENGINE_FAULTS").split(separators, Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            entries.insert(entry.left(eq).trimmed().toLower(), entry.mid(eq + 1).trimmed());
    }
    return entries;
}

} // namespace simplan
