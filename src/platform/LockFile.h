#pragma once

// The one way a lock file is taken (the single instance's lock in the
// runtime folder, the station's lock in the engine's folder): the name must
// be the lock's own regular file. A symbolic link is never followed
// (O_NOFOLLOW), a FIFO or a device is never opened or waited on, and a file
// with other names (a hard link to a user's file) is never written or cut:
// only the lock's own file holds its holder's PID and is emptied again.
//
// The lock is an flock lock: it goes with its holder, so one whose process
// has died is free again, and taking it costs no disk sync.
//
// Header only (see RegularFile.h).

#include "RegularFile.h"

#include <QByteArray>
#include <QString>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class LockFile
{
public:
    enum class Result { Taken, HeldElsewhere, Refused };

    explicit LockFile(const QString& path)
        : m_path(path)
    {
    }
    ~LockFile() { Release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Takes the lock without waiting: Taken (the file now names this
    // process), HeldElsewhere (a live process holds it) or Refused (the name
    // is not the lock's own regular file, or it cannot be made; Reason()
    // says why).
    Result TryTake()
    {
        if (m_fd >= 0)
            return Result::Taken;
        struct stat st = {};
        const int fd = regularfile::Open(m_path, O_RDWR | O_CREAT, 0644, m_reason, regularfile::Links::Refuse, &st);
        if (fd < 0)
            return Result::Refused;
        if (st.st_nlink > 1) {
            m_reason = QStringLiteral("it has other names (%1 hard links)").arg(qint64(st.st_nlink));
            ::close(fd);
            return Result::Refused;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldElsewhere;
            m_reason = regularfile::SystemReason(error);
            return Result::Refused;
        }
        // The file names its holder, for whoever looks.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        [[maybe_unused]] const bool named =
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
        m_fd = fd;
        return Result::Taken;
    }

    // Empties the file (an empty file names no holder) and lets the lock go.
    void Release()
    {
        if (m_fd < 0)
            return;
        [[maybe_unused]] const int emptied = ::ftruncate(m_fd, 0);
        ::close(m_fd);
        m_fd = -1;
    }

    bool Held() const { return m_fd >= 0; }
    QString Reason() const { return m_reason; }
    QString Path() const { return m_path; }

private:
    QString m_path;
    QString m_reason;
    int m_fd = -1;
};
