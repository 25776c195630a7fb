// Files another process puts in the place of one the station opens: a FIFO
// as the shared job record log, a handler job file swapped between a valid
// file and a FIFO while clients load it. Each runs in a child process that
// must end within seconds: before, the child waited for good in open(). The
// swapped handler job file also as a client on a private bus meets it, the
// station the bus started loading it.
#include "ChildRole.h"
#include "OddFiles.h"
#include "PrivateBusTest.h"
#include "TestEnv.h"

#include "h950hdlr/H950HdlrJobFile.h"
#include "records/JobRecordLog.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// A handler job file x.aqx in the folder that another process swaps, from
// Start() to Stop(): the name stands for a valid file, then for a FIFO, in
// turn (rename(2) replaces in one step). Each stays in place for a while
// that grows from nothing to 30 ms and starts again, so that swaps land in
// the middle of a load and a slow loader (a sanitizer build) still meets
// the valid file whole.
class SwappedJobFile
{
public:
    explicit SwappedJobFile(const QString& folder)
        : job(folder + "/x.aqx"),
          m_valid(folder + "/valid.aqx"),
          m_fifo(folder + "/fifo.aqx")
    {
        QFile file(m_valid);
        m_ready = file.open(QIODevice::WriteOnly) && file.write("[H950Job]\r\nQuantity=5\r\nPackage=PLCC32\r\n") > 0;
        file.close();
        m_ready = m_ready && QFile::copy(m_valid, job);
    }
    ~SwappedJobFile() { Stop(); }
    bool Ready() const { return m_ready; }

    void Start()
    {
        m_stop = false;
        m_swapper = std::thread([this] {
            for (int i = 0; !m_stop; ++i) {
                if (i % 2 == 0) {
                    ::mkfifo(QFile::encodeName(m_fifo).constData(), 0600);
                    std::rename(QFile::encodeName(m_fifo).constData(), QFile::encodeName(job).constData());
                } else {
                    QFile::copy(m_valid, job + ".new");
                    std::rename(QFile::encodeName(job + ".new").constData(), QFile::encodeName(job).constData());
                }
                static constexpr int kHoldMs[] = {0, 1, 3, 10, 30};
                std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs[(i / 2) % std::size(kHoldMs)]));
            }
        });
    }
    void Stop()
    {
        m_stop = true;
        if (m_swapper.joinable())
            m_swapper.join();
    }
    // The valid file in the name's place again.
    bool Restore() { return QFile::remove(job) && QFile::copy(m_valid, job); }

    const QString job;

private:
    const QString m_valid;
    const QString m_fifo;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::thread m_swapper;
};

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
    SwappedJobFile swapped(tempPath());
    ASSERT_TRUE(swapped.Ready());
    const QString& job = swapped.job;

    swapped.Start();
    const ProcessResult r = RunChildRole(childEnvironment(), "load-handler-job-file", {job, "1500"}, 10000);
    swapped.Stop();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    int loaded = 0, refused = 0;
    ASSERT_EQ(std::sscanf(r.out.toLatin1().constData(), "loaded %d refused %d", &loaded, &refused), 2)
        << r.out.toStdString();
    // Both kinds were met: the valid file loads, the FIFO is refused.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// "<job> <seconds>": loads the handler job file through the station, over
// and over for the given seconds; prints whether the slowest call took under
// five seconds (a load held by the FIFO waits for good), then each answer
// met (ok or the error's last name) with the first message of each error.
const char kLoadLoop[] = R"(
import time
job, seconds = sys.argv[1], float(sys.argv[2])
end = time.monotonic() + seconds
slowest, answers = 0.0, {}
while time.monotonic() < end:
    start = time.monotonic()
    try:
        jc.LoadAqxFile(job, timeout=20)
        answer = ('ok', '')
    except dbus.DBusException as e:
        answer = (e.get_dbus_name().split('.')[-1], e.get_dbus_message())
    slowest = max(slowest, time.monotonic() - start)
    answers.setdefault(answer[0], answer[1])
print('slowest', 'under five seconds' if slowest < 5 else 'took %.1f s' % slowest)
for name in sorted(answers):
    print(name, answers[name])
)";

class OddFilesInPlaceBusTest : public PrivateBusTest
{};

TEST_F(OddFilesInPlaceBusTest, AHandlerJobFileSwappedWithAFifoNeverHoldsAClientsLoad)
{
    SwappedJobFile swapped(tempPath());
    ASSERT_TRUE(swapped.Ready());
    const QString& job = swapped.job;
    // The station the bus starts is in autohandler mode.
    SelectDeviceAtStart(QStringLiteral("AM27C512"));
    SaveSettingValue("Tarvo", "Handler", "Type", qint32(1));
    StartDaemon(BusEnvironment());
    // The bus starts the station before the swaps begin.
    const ProcessResult first = RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kLoadLoop), job, "0"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

    swapped.Start();
    const ProcessResult r = RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kLoadLoop), job, "3"}, 120000);
    swapped.Stop();
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "slowest under five seconds") << r.out.toStdString();
    // Both were met: the valid file loads; the FIFO is refused with its
    // kind (a swap between the look at the name and the handler's load is
    // refused by the handler).
    EXPECT_TRUE(lines.contains("ok ")) << r.out.toStdString();
    const QString refusal = "CJOBCONTROL_E_FILENOTFOUND 0x80040227 CJobControl: The file " + job
        + " could not be accessed: it is not a regular file (it is a FIFO).";
    EXPECT_TRUE(lines.contains(refusal)) << r.out.toStdString();
    for (const QString& line : lines.mid(1))
        EXPECT_TRUE(line == "ok " || line == refusal
                    || line.startsWith("CJOBCONTROL_E_ERRORLOADINGFILE 0x80040228 CJobControl: There was a problem "
                                       "loading the .aqx file."))
            << r.out.toStdString();

    // The station still answers: the valid file loads.
    ASSERT_TRUE(swapped.Restore());
    const ProcessResult after = RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kLoadLoop), job, "0.1"});
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_EQ(after.out.toStdString(), "slowest under five seconds\nok \n");
}

} // namespace
