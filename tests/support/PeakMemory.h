#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The sanitizer build runs several times slower and keeps freed memory in
// quarantine for a while: a bound of time or memory meant for the normal
// build is widened there by these factors, still far below what an unbounded
// read would cost.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kTimeBoundScale = 10;
inline constexpr int kMemoryBoundScale = 2;
#else
inline constexpr int kTimeBoundScale = 1;
inline constexpr int kMemoryBoundScale = 1;
#endif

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

// A line of this process's /proc/self/status ("VmRSS", "VmHWM"), in KiB; -1
// when it cannot be read.
inline qint64 SelfStatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// How far this process's peak memory rose (KiB) while call ran; -1 when the
// kernel does not let the peak be started again.
template <typename Call>
qint64 SelfPeakRiseKiB(Call&& call)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 before = SelfStatusKiB("VmRSS");
    call();
    return SelfStatusKiB("VmHWM") - before;
}
