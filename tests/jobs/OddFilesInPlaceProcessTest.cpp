// Files another process puts in the place of one the station opens: a FIFO
// as the shared job record log, a handler job file swapped between a valid
// file and a FIFO while clients load it. Each runs in a child process that
// must end within seconds: before, the child waited for good in open().
#include "ChildRole.h"
#include "OddFiles.h"
#include "TestEnv.h"

#include "h950hdlr/H950HdlrJobFile.h"
#include "records/JobRecordLog.h"

#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Appends one record to the job record log of the folder; prints the reason
// when it is refused.
const ChildRole kAppendRecord("append-job-record", [](const QStringList& args) {
    QString error;
    const bool written = JobRecordLog::Append(args.value(0), "User,\r\n", "someone,\r\n", &error);
    std::printf("%s\n", written ? "written" : qPrintable(error));
    return 0;
});

// Loads the handler job file over and over for the given milliseconds;
// prints how many loads took it and how many were refused.
const ChildRole kLoadJobFile("load-handler-job-file", [](const QStringList& args) {
    QElapsedTimer clock;
    clock.start();
    int loaded = 0, refused = 0;
    while (clock.elapsed() < args.value(1).toLongLong())
        (H950HdlrJobFile::Load(args.value(0), [](int, const QVariant&) {}) ? loaded : refused)++;
    std::printf("loaded %d refused %d\n", loaded, refused);
    return 0;
});

class OddFilesInPlaceProcessTest : public TarvoTest
{};

TEST_F(OddFilesInPlaceProcessTest, AFifoAsTheSharedJobRecordLogIsRefusedAtOnce)
{
    const QString folder = tempPath("QXELOG");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString log = JobRecordLog::FilePath(folder);
    ASSERT_NO_FATAL_FAILURE(MakeFifo(log));

    const ProcessResult r = RunChildRole(childEnvironment(), "append-job-record", {folder}, 10000);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("JobSum.log: it is not a regular file (it is a FIFO)")) << r.out.toStdString();
    EXPECT_EQ(KindOf(log), "fifo");
}

TEST_F(OddFilesInPlaceProcessTest, AHandlerJobFileSwappedWithAFifoNeverHoldsTheLoad)
{
    const QString job = tempPath("x.aqx");
    const QString valid = tempPath("valid.aqx");
    const QString fifo = tempPath("fifo.aqx");
    {
        QFile file(valid);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[H950Job]\r\nQuantity=5\r\nPackage=PLCC32\r\n");
    }
    ASSERT_TRUE(QFile::copy(valid, job));

    // Another process's swaps, as fast as they go: the name stands for the
    // valid file, then for a FIFO, in turn (rename(2) replaces in one step).
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (int i = 0; !stop; ++i) {
            if (i % 2 == 0) {
                ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
                std::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(job).constData());
            } else {
                QFile::copy(valid, job + ".new");
                std::rename(QFile::encodeName(job + ".new").constData(), QFile::encodeName(job).constData());
            }
        }
    });
    const ProcessResult r = RunChildRole(childEnvironment(), "load-handler-job-file", {job, "1500"}, 10000);
    stop = true;
    swapper.join();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    int loaded = 0, refused = 0;
    ASSERT_EQ(std::sscanf(r.out.toLatin1().constData(), "loaded %d refused %d", &loaded, &refused), 2)
        << r.out.toStdString();
    // Both kinds were met: the valid file loads, the FIFO is refused.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
