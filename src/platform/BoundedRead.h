#pragma once

// The one way the station, the engine, the handlers and the buffer library
// read a file they are named (a data pattern, its secure note, a job, a
// linked load, the engine's settings files, a handler's job file): only a
// regular file, opened without blocking, and never more of it than the
// caller's bound. A FIFO, a directory, a device (a link to /dev/zero) or a
// file larger than the bound is refused with its reason before anything is
// allocated for it, so no file stalls the station or fills its memory.
//
// Header only (see RegularFile.h).

#include "RegularFile.h"

#include <QByteArray>
#include <QString>

#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace boundedread {

// An open regular file, read in the parts its caller asks for.
class File
{
public:
    File() = default;
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False, with the reason, when the path names no regular file or it
    // cannot be opened; nothing is read.
    bool Open(const QString& path, QString& reason)
    {
        close();
        struct stat st = {};
        m_fd = regularfile::Open(path, O_RDONLY, 0, reason, regularfile::Links::Follow, &st);
        if (m_fd < 0)
            return false;
        m_size = qint64(st.st_size);
        m_status = st;
        return true;
    }
    // The size the file had when it was opened.
    qint64 Size() const { return m_size; }
    // What fstat told of the file when it was opened.
    const struct stat& Status() const { return m_status; }
    // Exactly length bytes from offset into out; false, with the reason, when
    // fewer come (the file was cut while it was read) or reading fails.
    bool ReadAt(qint64 offset, char* out, qint64 length, QString& reason) const
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pread(m_fd, out + done, size_t(length - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                reason = n < 0 ? QStringLiteral("it cannot be read (%1)").arg(regularfile::SystemReason(errno))
                               : QStringLiteral("it was cut short while it was read");
                return false;
            }
            done += n;
        }
        return true;
    }
    // True when nothing lies past end: the file did not grow while it was
    // read.
    bool EndsAt(qint64 end) const
    {
        char more = 0;
        ssize_t extra = 0;
        do {
            extra = ::pread(m_fd, &more, 1, off_t(end));
        } while (extra < 0 && errno == EINTR);
        return extra == 0;
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_size = 0;
        m_status = {};
    }

    int m_fd = -1;
    qint64 m_size = 0;
    struct stat m_status = {};
};

// The whole file when it holds at most maxBytes; false, with the reason,
// when it is not read (bytes is then empty). A file that changed while it
// was read is refused too. *status, when given, is what fstat told of the
// file read.
inline bool Read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& reason,
                 struct stat* status = nullptr)
{
    bytes.clear();
    File file;
    if (!file.Open(path, reason))
        return false;
    const qint64 size = file.Size();
    if (size > maxBytes) {
        reason = QStringLiteral("it is larger (%1 bytes) than the %2 bytes it may hold").arg(size).arg(maxBytes);
        return false;
    }
    try {
        bytes.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        bytes.clear();
        reason = QStringLiteral("there is not enough memory to read it");
        return false;
    }
    if (!file.ReadAt(0, bytes.data(), size, reason)) {
        bytes.clear();
        return false;
    }
    // A file that grew while it was read is not the one measured.
    if (!file.EndsAt(size)) {
        bytes.clear();
        reason = QStringLiteral("it changed while it was read");
        return false;
    }
    if (status)
        *status = file.Status();
    return true;
}

} // namespace boundedread
