/*
 * Reads a named file only when it is a regular file. File::Open checks the name with stat, opens
 * it without blocking and checks the descriptor again with fstat. ReadAt reads exact ranges with
 * pread, and EndsAt probes one byte past an end. Read chains them: it opens the file, checks its
 * size against the bound, allocates the buffer, reads everything, and refuses a file that grew
 * during the read. File owns its descriptor and closes it when it is destroyed or opened again.
 */
#include "BoundedRead.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace boundedread {

namespace {

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this kind is not read; empty for a regular file.
QString KindRefusal(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    const char* kind = S_ISDIR(mode) ? "a directory"
        : S_ISFIFO(mode)             ? "a FIFO"
        : S_ISCHR(mode)              ? "a character device"
        : S_ISBLK(mode)              ? "a block device"
        : S_ISSOCK(mode)             ? "a socket"
                                     : "of an unknown kind";
    return QStringLiteral("it is not a regular file (it is %1)").arg(QString::fromLatin1(kind));
}

} // namespace

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool File::Open(const QString& path, QString& reason)
{
    // Opening again closes the previous descriptor and zeroes the size first, so a failed open
    // leaves the object closed.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_size = 0;
    if (path.isEmpty()) {
        reason = QStringLiteral("it has no name");
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // What the name stands for is looked at first, so that a device is never
    // opened at all; the open never blocks (a FIFO whose writer never comes),
    // and fstat then tells what was opened, whatever the name said before.
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0) {
        reason = QStringLiteral("it cannot be opened (%1)").arg(ErrorText(errno));
        return false;
    }
    if (const QString refusal = KindRefusal(st.st_mode); !refusal.isEmpty()) {
        reason = refusal;
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = QStringLiteral("it cannot be opened (%1)").arg(ErrorText(errno));
        return false;
    }
    // The descriptor is checked again because the name may point at something else between stat
    // and open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISREG(st.st_mode) ? QStringLiteral("it cannot be examined (%1)").arg(ErrorText(errno))
                                     : KindRefusal(st.st_mode);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = qint64(st.st_size);
    return true;
}

// Loops because pread may return fewer bytes than asked. EINTR is retried, and 0 means the file
// ended early. For example, with length 100 and a file now 60 bytes long, the second pread returns
// 0 and the read is reported as cut short. pread moves no file position, which is why the method
// is const.
bool File::ReadAt(qint64 offset, char* out, qint64 length, QString& reason) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, out + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = n < 0 ? QStringLiteral("it cannot be read (%1)").arg(ErrorText(errno))
                           : QStringLiteral("it was cut short while it was read");
            return false;
        }
        done += n;
    }
    return true;
}

// True only when pread at end returns 0. A read error also counts as "not at the end".
bool File::EndsAt(qint64 end) const
{
    char more = 0;
    ssize_t extra = 0;
    do {
        extra = ::pread(m_fd, &more, 1, off_t(end));
    } while (extra < 0 && errno == EINTR);
    return extra == 0;
}

bool Read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& reason)
{
    // bytes is cleared at the start and on every failure, so a caller never sees part of a file.
    bytes.clear();
    File file;
    if (!file.Open(path, reason))
        return false;
    const qint64 size = file.Size();
    // A file exactly maxBytes long is allowed.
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
    return true;
}

} // namespace boundedread
