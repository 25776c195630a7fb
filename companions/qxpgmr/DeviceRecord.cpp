/*
 * Derives display text and values from a device record's fields: its custom actions flattened into
 * one string, its size as text, a named parameter as a number or text, whether a program variant
 * runs concurrently, and its buffer size in bytes.
 */
#include "DeviceRecord.h"

#include <algorithm>

QString DeviceRecord::CustomActionList() const
{
    QString list;
    for (const CustomAction& action : customActions) {
        // Actions are appended with no separator between them; for example, action A with
        // procedures P|x and Q|y gives "@A:P|x:Q|y".
        list += QLatin1Char('@') + action.name + QLatin1Char(':');
        QStringList procedures;
        for (const Procedure& p : action.procedures)
            procedures << p.kind + QLatin1Char('|') + p.alternatives;
        list += procedures.join(QLatin1Char(':'));
    }
    return list;
}

QString DeviceRecord::SizeText(bool hex) const
{
    if (size <= 0)
        return {};
    const QString count = hex ? QString::number(size, 16).toUpper() + QLatin1Char('h') : QString::number(size);
    if (SizeInFuses())
        return count + QStringLiteral(" Fuses");
    return count + QStringLiteral(" x ") + QString::number(dataWidth);
}

QVariant DeviceRecord::Parameter(const QString& name) const
{
    const auto it = parameters.constFind(name);
    if (it == parameters.constEnd())
        return {};
    const QString text = it->trimmed();
    bool ok = false;
    // The "0x" prefix matches either case, so "0X1F" gives 31; text that does not parse comes back
    // untrimmed as a string.
    const qint32 number =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? QVariant::fromValue(number) : QVariant(*it);
}

bool DeviceRecord::RunsConcurrently(const QString& variant) const
{
    // The first variant with a matching name decides; an unknown name gives false.
    for (const Variant& v : programVariants) {
        if (v.name == variant)
            return v.concurrent;
    }
    return false;
}

qint64 DeviceRecord::BufferBytes() const
{
    if (SizeInFuses())
        return size;
    // Rounds up to whole bytes, and a dataWidth below 1 counts as 1; for example, size 10 at width
    // 12 gives (120+7)/8 = 15.
    return (size * std::max(1, dataWidth) + 7) / 8;
}
