#pragma once

// The one rule every open of the file layer keeps (the bounded reader, the
// whole-file writer, the appender and the lock opener): only a regular file
// is taken, and opening one never blocks. A FIFO whose writer never comes, a
// device (a link to /dev/zero), a directory or a socket is refused with its
// kind in the reason, before anything is read from it or written to it.
//
// Header only, as is the rest of the layer, so that the buffer library, the
// plug-ins' sources compiled into tests and the fuzz harnesses reach it
// without linking the platform library.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {

inline QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this kind is not taken; empty for a regular file.
inline QString KindRefusal(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    const char* kind = S_ISDIR(mode) ? "a directory"
        : S_ISFIFO(mode)             ? "a FIFO"
        : S_ISCHR(mode)              ? "a character device"
        : S_ISBLK(mode)              ? "a block device"
        : S_ISSOCK(mode)             ? "a socket"
        : S_ISLNK(mode)              ? "a symbolic link"
                                     : "of an unknown kind";
    return QStringLiteral("it is not a regular file (it is %1)").arg(QString::fromLatin1(kind));
}

enum class Links { Follow, Refuse };

// Opens path with flags (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...; the
// layer adds O_NONBLOCK, O_NOCTTY and O_CLOEXEC, and O_NOFOLLOW when links
// are refused). Answers the descriptor, or -1 with the reason. What the name
// stands for is looked at first, so that a device is never opened at all;
// fstat then tells what was opened, whatever the name said a moment before
// (a file swapped for a FIFO between the two). *opened, when given, is the
// opened file's status; *systemError the system's error number when that is
// why the file was not opened (0 when it was refused for its kind).
inline int Open(const QString& path, int flags, mode_t mode, QString& reason, Links links = Links::Follow,
                struct stat* opened = nullptr, int* systemError = nullptr)
{
    if (systemError)
        *systemError = 0;
    if (path.isEmpty()) {
        reason = QStringLiteral("it has no name");
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    const int looked = links == Links::Refuse ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st);
    if (looked == 0) {
        if (const QString refusal = KindRefusal(st.st_mode); !refusal.isEmpty()) {
            reason = refusal;
            return -1;
        }
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        if (systemError)
            *systemError = errno;
        reason = QStringLiteral("it cannot be opened (%1)").arg(SystemReason(errno));
        return -1;
    }
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(name.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (systemError && !(errno == ELOOP && links == Links::Refuse))
            *systemError = errno;
        reason = errno == ELOOP && links == Links::Refuse
            ? KindRefusal(S_IFLNK)
            : QStringLiteral("it cannot be opened (%1)").arg(SystemReason(errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISREG(st.st_mode) ? QStringLiteral("it cannot be examined (%1)").arg(SystemReason(errno))
                                     : KindRefusal(st.st_mode);
        ::close(fd);
        return -1;
    }
    if (opened)
        *opened = st;
    return fd;
}

// The kind refusal of what path names now (following links), empty for a
// regular file or no file at all: for a writer that replaces the file and so
// never opens it.
inline QString RefusalOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return KindRefusal(st.st_mode);
}

} // namespace regularfile
