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

// Closes the descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool Read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& reason)
{
    bytes.clear();
    if (path.isEmpty()) {
        reason = QStringLiteral("it has no name");
        return false;
    }
    // Non-blocking, so that opening a FIFO returns at once; fstat then tells
    // what was opened, whatever a name or a link said before.
    Descriptor file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        reason = QStringLiteral("it cannot be opened (%1)").arg(ErrorText(errno));
        return false;
    }
    struct stat st = {};
    if (::fstat(file.fd, &st) != 0) {
        reason = QStringLiteral("it cannot be examined (%1)").arg(ErrorText(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = QStringLiteral("it is not a regular file");
        return false;
    }
    if (qint64(st.st_size) > maxBytes) {
        reason = QStringLiteral("it is larger (%1 bytes) than the %2 bytes it may hold").arg(st.st_size).arg(maxBytes);
        return false;
    }
    const qint64 size = qint64(st.st_size);
    try {
        bytes.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        bytes.clear();
        reason = QStringLiteral("there is not enough memory to read it");
        return false;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            bytes.clear();
            reason = n < 0 ? QStringLiteral("it cannot be read (%1)").arg(ErrorText(errno))
                           : QStringLiteral("it was cut short while it was read");
            return false;
        }
        done += n;
    }
    // A file that grew while it was read is not the one measured.
    char more = 0;
    ssize_t extra = 0;
    do {
        extra = ::read(file.fd, &more, 1);
    } while (extra < 0 && errno == EINTR);
    if (extra != 0) {
        bytes.clear();
        reason = QStringLiteral("it changed while it was read");
        return false;
    }
    return true;
}

} // namespace boundedread
