/*
 * Helpers the buffer tests share: running srec_cat as a child process and turning its absence, a
 * hang or a failure into a test failure, reading and writing whole files, seeded random bytes, and
 * memory figures from /proc/self. ResetPeakMemory and StatusKiB work as a pair: writing 5 to
 * clear_refs restarts VmHWM, so VmHWM read afterwards minus VmRSS read at the reset gives how far
 * the peak rose in between.
 */
#include "BufferTestSupport.h"

#include "DataBuffer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <gtest/gtest.h>

namespace buffertest {

bool SrecCat(const QStringList& arguments, QByteArray* standardError)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "srec_cat is missing: install the package \"srecord\"";
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    // A run longer than 120 s counts as a failure instead of blocking the test run.
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "srec_cat did not finish: " << arguments.join(u' ').toStdString();
        return false;
    }
    const QByteArray err = process.readAllStandardError();
    if (standardError)
        *standardError = err;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "srec_cat " << arguments.join(u' ').toStdString() << " failed: " << err.toStdString();
        return false;
    }
    return true;
}

qint64 StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmRSS:   1234 kB": skipping the key's length plus one drops the colon,
    // and the first space-separated word left is the number.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool ResetPeakMemory()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray RandomBytes(qint64 count, std::mt19937& rng)
{
    QByteArray bytes(count, Qt::Uninitialized);
    qint64 i = 0;
    // Whole 32-bit draws fill four bytes at a time, and the last count % 4 bytes take the low byte
    // of one draw each, so a seed and count give the same bytes on a given host.
    for (; i + 4 <= count; i += 4) {
        const quint32 r = rng();
        memcpy(bytes.data() + i, &r, 4);
    }
    for (; i < count; ++i)
        bytes[i] = char(rng());
    return bytes;
}

QByteArray Contents(const DataBuffer& buffer)
{
    return buffer.Bytes(0, buffer.Size());
}

} // namespace buffertest
