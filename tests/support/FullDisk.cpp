/*
 * Mounts a size-limited tmpfs in a temporary folder for full-disk tests, and records a reason
 * instead when that fails. Put writes files there while space remains. Fill then writes zeros into
 * one hidden file until ENOSPC and may give room bytes back, and Free removes that file. The
 * destructor unmounts only what the constructor mounted.
 */
#include "FullDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const QString kFillName = QStringLiteral(".fill");
}

FullDisk::FullDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder for the mount point");
        return;
    }
    // With the default of 1 << 20 bytes this reads size=1048576,mode=0755.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tarvo-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_reason = QStringLiteral("a tmpfs cannot be mounted here (%1); the full-disk cases need root")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    if (!m_mounted)
        return;
    const QByteArray point = QFile::encodeName(m_dir.path());
    // A file still open somewhere keeps the mount busy: detach it then.
    if (::umount(point.constData()) != 0)
        ::umount2(point.constData(), MNT_DETACH);
}

QString FullDisk::Path(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

bool FullDisk::Fill(qint64 room)
{
    const int fd =
        ::open(QFile::encodeName(Path(kFillName)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, '\0');
    bool full = false;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Only ENOSPC counts as full; a zero-length write or another error leaves the disk
            // unfilled.
            full = n < 0 && errno == ENOSPC;
            break;
        }
    }
    if (full && room > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // Trims room bytes off the fill file: with 1048576 bytes written and a room of 4096,
        // 1044480 remain. A room larger than the file fails.
        full = size >= room && ::ftruncate(fd, size - off_t(room)) == 0;
    }
    ::close(fd);
    return full;
}

void FullDisk::Free()
{
    QFile::remove(Path(kFillName));
}

bool FullDisk::Put(const QString& name, const QByteArray& bytes) const
{
    QFile file(Path(name));
    // The write and the flush must both succeed, so a short write on a full disk returns false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray FullDisk::Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
