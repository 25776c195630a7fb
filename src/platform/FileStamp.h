#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>

// What stat() tells of a file: enough to see that it was replaced or written
// since, without reading it (see trusted() for when that holds). Header only,
// as the file layer is: the settings readers of the plug-ins use it too.
struct FileStamp
{
    bool valid = false;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    timespec readAt{}; // the clock just before the file's bytes were read

    static FileStamp Of(const struct stat& st, const timespec& readAt);
    static FileStamp Missing();
    // The file's stamp now, read at this moment; Missing when there is no
    // such file, invalid when it cannot be looked at.
    static FileStamp Now(const QString& path);

    bool sameFile(const FileStamp& other) const;

    // File times come from a coarse clock: a file rewritten within one tick
    // of the bytes we read may keep its times. Only a file whose last change
    // lies well before that read can be judged by its stamp alone (as git
    // judges its index); a "racy" one is read and compared again.
    bool trusted() const;
};

inline FileStamp FileStamp::Of(const struct stat& st, const timespec& readAt)
{
    return {true, true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, readAt};
}

inline FileStamp FileStamp::Missing()
{
    return {true, false, 0, 0, 0, {}, {}, {}};
}

inline FileStamp FileStamp::Now(const QString& path)
{
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return Of(st, readAt);
    return errno == ENOENT || errno == ENOTDIR ? Missing() : FileStamp();
}

inline bool FileStamp::sameFile(const FileStamp& other) const
{
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (!valid || !other.valid || exists != other.exists)
        return false;
    return !exists
        || (device == other.device && inode == other.inode && size == other.size && same(modified, other.modified)
            && same(changed, other.changed));
}

inline bool FileStamp::trusted() const
{
    if (!valid)
        return false;
    if (!exists)
        return true;
    // A file system that keeps fractions of a second takes its times from the
    // kernel's clock, which ticks every few milliseconds (10 at the slowest);
    // one that keeps whole seconds (FAT keeps two) ticks with those. A
    // restart of the station within a second of its close must not pay for
    // the slow case on every settings read.
    constexpr int64_t kFineMarginNs = 20'000'000;
    constexpr int64_t kWholeSecondsMarginNs = 2'000'000'000;
    const bool wholeSeconds = modified.tv_nsec == 0 && changed.tv_nsec == 0;
    const int64_t margin = wholeSeconds ? kWholeSecondsMarginNs : kFineMarginNs;
    const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return std::max(ns(modified), ns(changed)) + margin < ns(readAt);
}
