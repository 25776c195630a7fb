#pragma once

#include "RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Replaces a file whole, or leaves it as it was. Every file the station, the
// engine and the handlers write whole goes through here. Only a regular file
// is replaced (a FIFO, a device or a directory in its place is refused with
// its kind); a link to a regular file stays a link and the file it names is
// replaced.
//
// QSaveFile alone is not enough: its commit() flushes what is still buffered
// and, when that flush fails (a full disk), still puts the short file in the
// target's place and answers true. So the bytes are flushed and synced here,
// the size on disk is compared with what was written, and only then is the
// file committed; any failure cancels, removing the new file and keeping the
// old one.
//
// Header only, so that the companions and the buffer library that compile
// without the platform library can use it too.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString& path)
        : m_file(path)
    {
    }
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // The whole job in one call: true when bytes is now the file's content.
    static bool Save(const QString& path, const QByteArray& bytes, QString* error = nullptr)
    {
        WholeFileWriter writer(path);
        const bool saved = writer.Open() && writer.Write(bytes) && writer.Commit();
        if (!saved && error)
            *error = writer.ErrorString();
        return saved;
    }

    bool Open()
    {
        // QSaveFile follows a link to its target and puts the new file in
        // the target's place: a name that stands for a device, a FIFO or a
        // folder (a link to /dev/zero, say) is refused, so that no save ever
        // replaces one.
        // A link to a regular file is kept a link: the file it names is
        // replaced, as editors do.
        if (const QString refusal = regularfile::RefusalOf(m_file.fileName()); !refusal.isEmpty())
            return Fail(refusal);
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    // For writers that stream into a device; they check each write's count
    // and, when one falls short, hand DeviceFailed the errno it left.
    QIODevice& Device() { return m_file; }
    void DeviceFailed(int callErrno) { Fail(FailureReason(callErrno)); }

    bool Write(const char* data, qint64 size)
    {
        if (m_failed)
            return false;
        errno = 0;
        if (m_file.write(data, size) == size)
            return true;
        return Fail(FailureReason(errno));
    }
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // Hands what is written so far to the file system.
    bool Flush()
    {
        if (m_failed)
            return false;
        errno = 0;
        return m_file.flush() || Fail(FailureReason(errno));
    }

    // Puts the new file in the old one's place; false (old file kept) when
    // any of it did not reach the disk. The file is expected written from its
    // start to its end, in order.
    bool Commit()
    {
        if (m_failed)
            return false;
        errno = 0;
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            return Fail(FailureReason(errno));
        // Some file systems (network ones, those that allocate late) tell
        // a full disk only when the data is synced.
        if (::fdatasync(m_file.handle()) != 0 && errno != EINVAL)
            return Fail(QString::fromLocal8Bit(std::strerror(errno)));
        struct stat st
        {};
        if (::fstat(m_file.handle(), &st) != 0)
            return Fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (qint64(st.st_size) != m_file.pos())
            return Fail(QStringLiteral("only %1 of %2 bytes were written").arg(qint64(st.st_size)).arg(m_file.pos()));
        if (!m_file.commit() || m_file.error() != QFileDevice::NoError) {
            m_failed = true;
            m_error = m_file.errorString();
            return false;
        }
        return true;
    }

    // Drops what was written, for the reason given; the old file stays.
    void Cancel(const QString& why = QStringLiteral("the writing was cancelled")) { Fail(why); }

    QString ErrorString() const { return m_error; }
    QString FileName() const { return m_file.fileName(); }

private:
    // Why the file's last call failed. A write that stops part-way (the disk
    // filled during it) leaves the file without a reason of its own, so it
    // would say "Unknown error"; the system's reason is then in the errno
    // the refused write() left, which the caller cleared before the call.
    QString FailureReason(int callErrno) const
    {
        const QString own = m_file.errorString();
        if (callErrno == 0 || own != QFile().errorString())
            return own;
        return QString::fromLocal8Bit(std::strerror(callErrno));
    }

    bool Fail(const QString& why)
    {
        if (!m_failed) {
            m_failed = true;
            m_error = why;
            // Removes the new file at once: on a full disk its space is
            // wanted back.
            if (m_file.isOpen()) {
                m_file.cancelWriting();
                m_file.commit();
            }
        }
        return false;
    }

    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};
