// The file layer: every reader, writer, appender and lock opens without
// blocking and takes only a regular file. A FIFO, a link to /dev/zero, a
// directory, a file past the reader's bound (and, for a lock or a log, a link
// to a user's file or a second name of one) is refused at once, with its kind in
// the reason, without its size in memory, and left exactly as it was.
#include "OddFiles.h"
#include "PeakMemory.h"
#include "TestEnv.h"

#include "platform/BoundedRead.h"
#include "platform/FileAppender.h"
#include "platform/LockFile.h"
#include "platform/WholeFileWriter.h"

#include <QElapsedTimer>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

constexpr qint64 kBound = 1024 * 1024;
constexpr qint64 kPastBound = qint64(4) << 30;

// One opener of the layer: true when it took the file, else the reason.
struct Opener
{
    const char* name;
    std::function<bool(const QString& path, QString& reason)> open;
};

const Opener kReader{"bounded reader", [](const QString& path, QString& reason) {
                         QByteArray bytes;
                         return boundedread::Read(path, kBound, bytes, reason);
                     }};
const Opener kWriter{"whole-file writer", [](const QString& path, QString& reason) {
                         return WholeFileWriter::Save(path, "new content\n", &reason);
                     }};
const Opener kAppender{
    "appender", [](const QString& path, QString& reason) { return FileAppender::Append(path, "a line\r\n", &reason); }};
const Opener kLock{"lock", [](const QString& path, QString& reason) {
                       LockFile lock(path);
                       const bool taken = lock.TryTake() == LockFile::Result::Taken;
                       reason = lock.Reason();
                       return taken;
                   }};

class FileLayerTest : public TarvoTest
{};

TEST_F(FileLayerTest, WhatIsNoRegularFileOrTooLargeIsRefusedAtOnceWithItsKindAndLeftAsItWas)
{
    const struct
    {
        const char* target;
        std::function<void(const QString& path)> make;
        std::vector<const Opener*> openers;
        const char* reason;
    } cases[] = {
        {.target = "a FIFO",
         .make = MakeFifo,
         .openers = {&kReader, &kWriter, &kAppender, &kLock},
         .reason = "it is not a regular file (it is a FIFO)"},
        {.target = "a link to /dev/zero",
         .make = MakeDevZeroLink,
         .openers = {&kReader, &kWriter},
         .reason = "it is not a regular file (it is a character device)"},
        // A lock or a log never follows a link, whatever it names.
        {.target = "a link to /dev/zero",
         .make = MakeDevZeroLink,
         .openers = {&kLock, &kAppender},
         .reason = "it is not a regular file (it is a symbolic link)"},
        {.target = "a directory",
         .make = MakeDirectory,
         .openers = {&kReader, &kWriter, &kAppender, &kLock},
         .reason = "it is not a regular file (it is a directory)"},
        {.target = "a file past the bound",
         .make = [](const QString& path) { MakeSparseFile(path, kPastBound, "head"); },
         .openers = {&kReader},
         .reason = "it is larger (4294967296 bytes) than the 1048576 bytes it may hold"},
        {.target = "a link to a user's file",
         .make = [](const QString& path) { MakeLinkToFile(path, path + "-users-file.txt", "precious\n"); },
         .openers = {&kLock, &kAppender},
         .reason = "it is not a regular file (it is a symbolic link)"},
        {.target = "a second name of a user's file",
         .make =
             [](const QString& path) {
                 const QString users = path + "-users-other-file.txt";
                 MakeLinkToFile(path + "-unused-link", users, "precious\n");
                 ASSERT_EQ(::link(QFile::encodeName(users).constData(), QFile::encodeName(path).constData()), 0);
             },
         .openers = {&kLock, &kAppender},
         .reason = "it has other names (2 hard links)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (const Opener* opener : c.openers) {
            SCOPED_TRACE(std::string(opener->name) + " on " + c.target);
            const QString path = tempPath(QStringLiteral("target%1").arg(++n));
            ASSERT_NO_FATAL_FAILURE(c.make(path));
            const QString before = KindOf(path);
            const QString linkedBefore = KindOf(QFileInfo(path).canonicalFilePath());
            const auto folder = [&] {
                return QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
            };
            const QStringList around = folder();
            bool taken = true;
            QString reason;
            QElapsedTimer clock;
            clock.start();
            const qint64 rise = SelfPeakRiseKiB([&] { taken = opener->open(path, reason); });
            EXPECT_LT(clock.elapsed(), 1000);
            EXPECT_FALSE(taken);
            EXPECT_EQ(reason.toStdString(), c.reason);
            EXPECT_LT(rise, 100 * 1024) << "KiB";
            EXPECT_EQ(KindOf(path), before);
            EXPECT_EQ(KindOf(QFileInfo(path).canonicalFilePath()), linkedBefore);
            // Nothing was put beside it either (a writer's temporary file).
            EXPECT_EQ(folder(), around);
        }
    }
}

TEST_F(FileLayerTest, ARegularFileIsTakenAndALinkToOneIsFollowedExceptByALockOrALog)
{
    const QString file = tempPath("settings.ini");
    const QString link = tempPath("link.ini");
    ASSERT_NO_FATAL_FAILURE(MakeLinkToFile(link, file, "old\n"));

    QString reason;
    QByteArray bytes;
    ASSERT_TRUE(boundedread::Read(link, kBound, bytes, reason)) << reason.toStdString();
    EXPECT_EQ(bytes, "old\n");
    // A save through a link replaces the file the link names; the link stays.
    ASSERT_TRUE(WholeFileWriter::Save(link, "new\n", &reason)) << reason.toStdString();
    EXPECT_EQ(KindOf(link), "link -> " + file);
    // A log is appended only to its own file (the lock's rule, below).
    EXPECT_FALSE(FileAppender::Append(link, "more\n", &reason));
    ASSERT_TRUE(boundedread::Read(file, kBound, bytes, reason));
    EXPECT_EQ(bytes, "new\n");

    // The lock's own file: made, named after its holder, emptied again.
    const QString lockPath = tempPath("Station.lock");
    {
        LockFile lock(lockPath);
        ASSERT_EQ(lock.TryTake(), LockFile::Result::Taken) << lock.Reason().toStdString();
        ASSERT_TRUE(boundedread::Read(lockPath, kBound, bytes, reason));
        EXPECT_EQ(bytes, QByteArray::number(qint64(::getpid())) + '\n');
    }
    EXPECT_EQ(KindOf(lockPath), "file of 0 bytes");
}

TEST_F(FileLayerTest, AnAppendTheDiskTakesOnlyInPartIsCutBackAndTheFileKept)
{
    const QString log = tempPath("JobSum.log");
    QString reason;
    ASSERT_TRUE(FileAppender::Append(log, "first\r\n", &reason));
    static int calls = 0;
    calls = 0;
    FileAppender file;
    ASSERT_TRUE(file.Open(log, reason)) << reason.toStdString();
    // The disk takes three bytes, then is full.
    file.SetWriteFunction([](int fd, const void* data, size_t) -> ssize_t {
        if (calls++ > 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, 3);
    });
    EXPECT_FALSE(file.Write("second\r\n", reason));
    EXPECT_EQ(reason.toStdString(), std::strerror(ENOSPC));
    ASSERT_TRUE(file.Close(reason));
    QByteArray bytes;
    ASSERT_TRUE(boundedread::Read(log, kBound, bytes, reason));
    EXPECT_EQ(bytes, "first\r\n");
}

// With no lock, another station may append between this appender's writes:
// a row the disk took only in part is cut back when it is still the file's
// end, and another station's row after it is never cut.
int g_other = -1;
bool g_otherFirst = true;
ssize_t HalfWithAnotherStation(int fd, const void* data, size_t size)
{
    const auto other = [] { return ::write(g_other, "other\r\n", 7) == 7; };
    if (g_otherFirst && !other())
        return -1;
    const ssize_t n = ::write(fd, data, size / 2);
    if (!g_otherFirst && !other())
        return -1;
    return n;
}

TEST_F(FileLayerTest, ARowCutBackNeverCutsAnotherStationsRow)
{
    const QString log = tempPath("JobSum.log");
    for (const bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "the other row before" : "the other row after");
        QFile::remove(log);
        QString reason;
        ASSERT_TRUE(FileAppender::Append(log, "first\r\n", &reason));
        g_other = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND);
        ASSERT_GE(g_other, 0);
        g_otherFirst = otherFirst;
        FileAppender file;
        ASSERT_TRUE(file.Open(log, reason)) << reason.toStdString();
        file.SetWriteFunction(&HalfWithAnotherStation);
        EXPECT_FALSE(file.Write("second\r\n", reason, true));
        ASSERT_TRUE(file.Close(reason));
        ::close(g_other);
        QByteArray bytes;
        ASSERT_TRUE(boundedread::Read(log, kBound, bytes, reason));
        // Cut back when it was the end; else left, as cutting it would cut
        // the other's row.
        EXPECT_EQ(bytes, otherFirst ? QByteArray("first\r\nother\r\n") : QByteArray("first\r\nsecoother\r\n"));
    }
}

} // namespace
