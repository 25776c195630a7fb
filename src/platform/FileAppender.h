#pragma once

// The one way a log line is added to a file (the job record log, the
// black-box log, the export log, the power-supply log, traces): the file is
// opened without blocking and only when it is a regular file (a FIFO or a
// device in a log's place is refused with its kind, never waited on), each
// append lands whole or is cut back to where the file ended, and nothing
// already in the file is ever cut or rewritten.
//
// Header only (see RegularFile.h).

#include "RegularFile.h"

#include <QByteArray>
#include <QString>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class FileAppender
{
public:
    // A stand-in for write(2), for tests that make the disk refuse bytes.
    using WriteFunction = ssize_t (*)(int, const void*, size_t);

    FileAppender() = default;
    ~FileAppender()
    {
        QString ignored;
        Close(ignored);
    }
    FileAppender(const FileAppender&) = delete;
    FileAppender& operator=(const FileAppender&) = delete;

    // One line (or a few) added in one call: true when all of bytes is now at
    // the file's end; false with the reason, the file as it was.
    static bool Append(const QString& path, const QByteArray& bytes, QString* reason = nullptr)
    {
        FileAppender file;
        QString why;
        const bool done = file.Open(path, why) && file.Write(bytes, why) && file.Close(why);
        if (!done && reason)
            *reason = why;
        return done;
    }

    // Opens the file for appending, made when missing (mode 0666 less the
    // umask); false with the reason when it is not a regular file or cannot
    // be opened.
    bool Open(const QString& path, QString& reason)
    {
        QString ignored;
        Close(ignored);
        int error = 0;
        m_fd = regularfile::Open(path, O_WRONLY | O_APPEND | O_CREAT, 0666, reason, regularfile::Links::Follow, nullptr,
                                 &error);
        // A log's reasons are the system's own words ("No space left on
        // device"), or the kind of what stands in the log's place.
        if (m_fd < 0 && error != 0)
            reason = regularfile::SystemReason(error);
        return m_fd >= 0;
    }
    bool IsOpen() const { return m_fd >= 0; }

    // Takes the file's exclusive lock, waiting for the other holders (each
    // holds it for one append): appends of several processes sharing the
    // file stay whole and in order. Held until Close.
    bool Lock(QString& reason)
    {
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                reason = regularfile::SystemReason(errno);
                return false;
            }
        }
        return true;
    }

    // The file's size now; -1 with the reason when it cannot be told.
    qint64 Size(QString& reason) const
    {
        struct stat st = {};
        if (::fstat(m_fd, &st) == 0)
            return qint64(st.st_size);
        reason = regularfile::SystemReason(errno);
        return -1;
    }

    // Appends all of bytes; a part the disk did not take (a full disk) is cut
    // off again so that no half line stays. With oneWrite, one write(2)
    // only: what it does not take is cut back rather than tried again.
    bool Write(const QByteArray& bytes, QString& reason, bool oneWrite = false)
    {
        const qint64 before = Size(reason);
        if (before < 0)
            return false;
        if (m_appendedFrom < 0)
            m_appendedFrom = before;
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                (m_write ? m_write : ::write)(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || (oneWrite && n != bytes.size())) {
                const int error = n < 0 ? errno : ENOSPC;
                // Appended at the end: the part written is the file's last bytes.
                if (done + qMax<ssize_t>(n, 0) > 0) {
                    const qint64 now = Size(reason);
                    if (now >= 0) [[maybe_unused]]
                        const int cut = ::ftruncate(m_fd, now - done - qMax<ssize_t>(n, 0));
                }
                reason = regularfile::SystemReason(error);
                return false;
            }
            done += n;
        }
        return true;
    }

    // Closes the file; false with the reason when the close tells of a
    // failure (a network file system tells a full disk only there), and what
    // this appender added is then cut off again. The lock is held by a
    // second descriptor until that is done, so that no other station appends
    // in between.
    bool Close(QString& reason)
    {
        if (m_fd < 0)
            return true;
        const int holder = m_appendedFrom >= 0 ? ::dup(m_fd) : -1;
        const bool closed = ::close(m_fd) == 0;
        const int error = errno;
        if (!closed && holder >= 0) [[maybe_unused]]
            const int cut = ::ftruncate(holder, m_appendedFrom);
        if (holder >= 0)
            ::close(holder);
        m_fd = -1;
        m_appendedFrom = -1;
        if (!closed)
            reason = regularfile::SystemReason(error);
        return closed;
    }

    void SetWriteFunction(WriteFunction write) { m_write = write; }

private:
    int m_fd = -1;
    qint64 m_appendedFrom = -1; // the file's size before this appender's first write
    WriteFunction m_write = nullptr;
};
