#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A process's peak memory (VmHWM), in KiB, from /proc; 0 when it cannot be
// read (the process is gone).
inline qint64 PeakKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
