#pragma once

// The one way a log line is added to a file (the job record log, the
// black-box log, the export log, the power-supply log, traces): the file is
// opened without blocking and only when it is the log's own regular file (a
// FIFO or a device in a log's place is refused with its kind, never waited
// on; a symbolic link or a second name of another file is never written
// through, as another user may plant one in a shared folder), each append
// lands whole or is cut back, and nothing already in the file is ever cut or
// rewritten.
//
// No lock is taken: several processes sharing a log each add a row with one
// append (O_APPEND, one write), which the system keeps whole, and no other
// process's lock can make a writer wait.
//
// Header only (see RegularFile.h).

#include "RegularFile.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>
#include <fcntl.h>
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

    enum class Made { Created, Exists, Failed };

    // Makes the log at path holding first (a header row and the first row)
    // when no file of that name is there yet, in one step: the bytes go into
    // a file of a passing name beside it, which is then linked to the log's
    // name, so that no other writer ever meets the log without its first
    // row. Exists when the name was taken (nothing is made then); Failed
    // with the reason.
    static Made CreateHolding(const QString& path, const QByteArray& first, QString& reason)
    {
        const QByteArray name = QFile::encodeName(path);
        QByteArray passing;
        int fd = -1;
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            passing = name + ".new-" + QByteArray::number(qint64(::getpid())) + '-'
                + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            do {
                fd = ::open(passing.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0 && errno != EEXIST) {
                reason = regularfile::SystemReason(errno);
                return Made::Failed;
            }
        }
        if (fd < 0) {
            reason = regularfile::SystemReason(EEXIST);
            return Made::Failed;
        }
        qsizetype done = 0;
        int error = 0;
        while (done < first.size() && error == 0) {
            const ssize_t n = ::write(fd, first.constData() + done, size_t(first.size() - done));
            if (n > 0)
                done += n;
            else if (n == 0 || errno != EINTR)
                error = n == 0 ? ENOSPC : errno;
        }
        if (::close(fd) != 0 && error == 0)
            error = errno;
        // Put in place only where no file is: never over another's log. A
        // file system without that kind of rename (a network one) gets a
        // second name instead, and the passing name goes again at once.
        bool placed = false;
        if (error == 0) {
            placed = ::renameat2(AT_FDCWD, passing.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0;
            if (!placed && (errno == EINVAL || errno == ENOSYS))
                placed = ::link(passing.constData(), name.constData()) == 0;
            if (!placed)
                error = errno;
        }
        [[maybe_unused]] const int gone = ::unlink(passing.constData());
        if (placed)
            return Made::Created;
        if (error == EEXIST)
            return Made::Exists;
        reason = regularfile::SystemReason(error);
        return Made::Failed;
    }

    // Opens the file for appending, made when missing (mode 0666 less the
    // umask); false with the reason when it is not the log's own regular file
    // or cannot be opened.
    bool Open(const QString& path, QString& reason)
    {
        QString ignored;
        Close(ignored);
        int error = 0;
        struct stat st = {};
        m_fd = regularfile::Open(path, O_WRONLY | O_APPEND | O_CREAT, 0666, reason, regularfile::Links::Refuse, &st,
                                 &error);
        // A log's reasons are the system's own words ("No space left on
        // device"), or the kind of what stands in the log's place.
        if (m_fd < 0 && error != 0)
            reason = regularfile::SystemReason(error);
        if (m_fd >= 0 && st.st_nlink > 1) {
            reason = QStringLiteral("it has other names (%1 hard links)").arg(qint64(st.st_nlink));
            ::close(m_fd);
            m_fd = -1;
        }
        return m_fd >= 0;
    }
    bool IsOpen() const { return m_fd >= 0; }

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
    // only, so that another process's rows never come between its parts:
    // what it does not take is cut back rather than tried again.
    bool Write(const QByteArray& bytes, QString& reason, bool oneWrite = false)
    {
        Span span;
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                (m_write ? m_write : ::write)(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            int error = n < 0 ? errno : 0;
            if (n > 0) {
                Note(span, n);
                done += n;
            }
            if (n > 0 && (done == bytes.size() || !oneWrite))
                continue;
            if (n == 0)
                error = ENOSPC;
            if (error == 0) {
                // One write took only part: a second one tells why (a file
                // size limit, a full disk); all of it is cut back.
                const ssize_t more = m_write ? 0 : ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
                error = more < 0 ? errno : ENOSPC;
                if (more > 0)
                    Note(span, more);
            }
            CutBack(span);
            reason = regularfile::SystemReason(error);
            return false;
        }
        if (span.whole) {
            if (m_appended.end < 0)
                m_appended = span;
            else
                m_appended = {m_appended.whole && m_appended.end == span.from, m_appended.from, span.end};
        }
        return true;
    }

    // Closes the file; false with the reason when the close tells of a
    // failure (a network file system tells a full disk only there), and what
    // this appender added is then cut off again, as long as nothing has been
    // appended after it.
    bool Close(QString& reason)
    {
        if (m_fd < 0)
            return true;
        const int holder = m_appended.end >= 0 ? ::dup(m_fd) : -1;
        const bool closed = ::close(m_fd) == 0;
        const int error = errno;
        m_fd = holder;
        if (!closed && holder >= 0)
            CutBack(m_appended);
        if (holder >= 0)
            ::close(holder);
        m_fd = -1;
        m_appended = {};
        if (!closed)
            reason = regularfile::SystemReason(error);
        return closed;
    }

    void SetWriteFunction(WriteFunction write) { m_write = write; }

private:
    // Where this appender's bytes stand in the file: from .. end, one run of
    // bytes when whole (no other writer's bytes between its parts).
    struct Span
    {
        bool whole = true;
        qint64 from = -1;
        qint64 end = -1;
    };

    // n bytes were just appended: an appending write leaves the descriptor's
    // offset at their end, wherever other writers had taken the file.
    void Note(Span& span, ssize_t n) const
    {
        const qint64 end = qint64(::lseek(m_fd, 0, SEEK_CUR));
        if (span.end >= 0 && end - n != span.end)
            span.whole = false;
        if (span.from < 0)
            span.from = end - n;
        span.end = end;
    }

    // Cuts the span off again, but only when it is whole and still the file's
    // end: another writer's rows after it are never cut.
    void CutBack(const Span& span) const
    {
        QString ignored;
        if (span.from >= 0 && span.whole && Size(ignored) == span.end) [[maybe_unused]]
            const int cut = ::ftruncate(m_fd, span.from);
    }

    int m_fd = -1;
    Span m_appended; // all this appender added since it opened
    WriteFunction m_write = nullptr;
};
