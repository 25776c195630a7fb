#pragma once

// Files that are not what a name usually stands for, made in a test's
// folder: a FIFO (an open for reading or writing waits for the other end), a
// link to /dev/zero (endless bytes), a directory, a sparse file far larger
// than the disk it takes, a link to a regular file, a socket.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A row of a table of odd files: what it is, how to make one at a path, and
// the kind a refusal names (none where the file is taken).
struct OddFileCase
{
    const char* name;
    std::function<void(const QString&)> make;
    const char* kind;
};

inline void MakeFifo(const QString& path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// A socket file nobody listens on at path (what a crashed server leaves).
inline void MakeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path.toStdString();
    ::close(fd);
}

inline void MakeDevZeroLink(const QString& path)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)) << path.toStdString();
}

inline void MakeDirectory(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// size bytes that cost no disk: head, then a hole read back as zeros.
inline void MakeSparseFile(const QString& path, qint64 size, const QByteArray& head = QByteArray())
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(head), head.size());
    ASSERT_TRUE(file.resize(size));
}

// A regular file of bytes at target and a symbolic link to it at path.
inline void MakeLinkToFile(const QString& path, const QString& target, const QByteArray& bytes)
{
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << target.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// What a path is now, in a word ("fifo", "link -> /dev/zero", "directory",
// "file of N bytes", "missing"), to show it was left as it was.
inline QString KindOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link -> ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("directory of %1 entries")
            .arg(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).size());
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file of %1 bytes").arg(qint64(st.st_size));
    return QStringLiteral("other");
}
