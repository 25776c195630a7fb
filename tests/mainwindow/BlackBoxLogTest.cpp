// The black-box log: line format, the job header, the log folder, rotation
// into numbered archives, and that a failing file system loses no line.
#include "LogTestFixture.h"
#include "OddFiles.h"

#include "engine/H950HdlrControl.h"
#include "platform/DispatchObject.h"
#include "platform/UiService.h"

#include <QDateTime>
#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

using BlackBoxLogTest = LogTest;

// Dates a file or folder (to the second, so two calls give equal dates).
void SetModified(const QString& path, const QDateTime& when)
{
    // Nanoseconds are zero, so the date keeps whole seconds only; both the access and the
    // modification entries get the same value.
    const timespec t{time_t(when.toSecsSinceEpoch()), 0};
    const timespec times[2] = {t, t};
    // Flags 0 make utimensat follow a symbolic link, and AT_FDCWD resolves a relative path from
    // the working directory.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Archives qx0.log to qx159.log holding their own names, dated an hour ago.
void MakeArchives(const QString& folder)
{
    // An hour back leaves room on both sides: a case can date one archive days earlier to make it
    // the oldest, or date every archive an hour ahead.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Every number from 0 to 159 is taken, so unless a case frees one, rotation must reuse an
    // archive; the expected choices show no number past 159 is used.
    for (int n = 0; n < 160; ++n) {
        const QString path = folder + QStringLiteral("/qx%1.log").arg(n);
        // Each archive holds its own name, so a check can tell an untouched archive from the one
        // the log was moved onto.
        LogTest::writeFile(path, QStringLiteral("archive %1\r\n").arg(n).toUtf8());
        SetModified(path, hourAgo);
    }
}

TEST_F(BlackBoxLogTest, FirstLineOfEachRunArchivesThePreviousLog)
{
    // The engine's folder does not exist yet: the default log folder is made.
    WriteLogInfo(QStringLiteral("first run"), false);
    // A line passed false is written as given plus CRLF; lines passed true are checked with
    // isStamped instead.
    EXPECT_EQ(readAll(logFile()), QByteArray("first run\r\n"));
    // No earlier log exists, so the first line archives nothing.
    EXPECT_FALSE(QFile::exists(logFile(QStringLiteral("qx0.log"))));

    blackbox::RequestRotation(); // the program starts again
    // The next line after a request moves the whole previous file to the first free archive,
    // qx0.log here, before it is written.
    WriteLogInfo(QStringLiteral("second run"), true);
    // Only the first line after a request rotates; this one is appended to the fresh file.
    WriteLogInfo(QStringLiteral("still second run"), false);

    EXPECT_EQ(readAll(logFile(QStringLiteral("qx0.log"))), QByteArray("first run\r\n"));
    const QStringList now = lines(logFile());
    ASSERT_EQ(now.size(), 2) << readAll(logFile()).constData();
    EXPECT_TRUE(isStamped(now[0], QStringLiteral("second run"))) << now[0].toStdString();
    EXPECT_EQ(now[1], QStringLiteral("still second run"));
    // One request gives one archive, so qx1.log never appears.
    EXPECT_FALSE(QFile::exists(logFile(QStringLiteral("qx1.log"))));
}

TEST_F(BlackBoxLogTest, JobStartGetsTheJobHeaderFirst)
{
    // With these values the expected header reads the version as 442.1.9 and the algorithm
    // revision in hex as 2A.
    setEngineVersion(0x04420109, 0x2A);
    struct Case
    {
        const char* text;
        bool vexal;
        bool operatorMode;
        bool header;
    };
    // The header starts on "job starts" in any letter case and anywhere in the line, but not on
    // "Job Started".
    const Case cases[] = {
        {"Job Starts", false, false, true},
        {"*** job starts: 10 devices ***", true, true, true},
        {"JOB STARTS", false, true, true},
        {"Job Started", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from no log, so the line count belongs to that case alone.
        QFile::remove(logFile());
        control().Store(QXPgmrId::IsVexalMode, VbBool(c.vexal));
        blackbox::SetJobHeaderSource({[&] { return c.operatorMode; }, [] { return QStringLiteral("AM29F040 PLCC32"); },
                                      [] { return QStringLiteral("<Empty>"); }});
        WriteLogInfo(QString::fromLatin1(c.text), true);

        const QStringList written = lines(logFile());
        // Without a header only the line itself is written.
        if (!c.header) {
            ASSERT_EQ(written.size(), 1);
            continue;
        }
        // Five lines: version, mode, device, buffer, then the job line; only the last three are
        // checked for a time stamp.
        ASSERT_EQ(written.size(), 5) << readAll(logFile()).constData();
        // In Vexal mode the version line gains a leading D.
        EXPECT_EQ(written[0],
                  c.vexal ? QStringLiteral("DTarvo 442.1.9  Algo DB Rev. 2A")
                          : QStringLiteral("Tarvo 442.1.9  Algo DB Rev. 2A"));
        EXPECT_EQ(written[1], c.operatorMode ? QStringLiteral("Operator Mode") : QStringLiteral("Supervisor Mode"));
        EXPECT_TRUE(isStamped(written[2], QStringLiteral("Device: AM29F040 PLCC32"))) << written[2].toStdString();
        EXPECT_TRUE(isStamped(written[3], QStringLiteral("Buffer: <Empty>"))) << written[3].toStdString();
        EXPECT_TRUE(isStamped(written[4], QString::fromLatin1(c.text))) << written[4].toStdString();
    }
}

TEST_F(BlackBoxLogTest, HeaderLinesNeverStartAnotherHeader)
{
    // A data file may well be called so; its name must not start the header
    // again from inside the header.
    blackbox::SetJobHeaderSource({{}, {}, [] { return QStringLiteral("/data/job starts.hex"); }});
    // The job line is passed false, yet the header is still written in full.
    WriteLogInfo(QStringLiteral("Job Starts"), false);
    const QStringList written = lines(logFile());
    ASSERT_EQ(written.size(), 5) << readAll(logFile()).constData();
    // An empty operator-mode function counts as supervisor mode.
    EXPECT_EQ(written[1], QStringLiteral("Supervisor Mode"));
    // The buffer name contains "job starts" but appears once, as a header line, not as the start
    // of a second header.
    EXPECT_TRUE(isStamped(written[3], QStringLiteral("Buffer: /data/job starts.hex")));
}

TEST_F(BlackBoxLogTest, RotationTakesTheFirstFreeNumberElseTheOldestArchive)
{
    const QDateTime now = QDateTime::currentDateTime();
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> arrange;
        int expected;
    };
    // In the last case every archive gets the same date, so all tie as oldest and the lowest
    // number, 0, is chosen.
    const Case cases[] = {
        {"number 3 free", [](const QString& f) { QFile::remove(f + "/qx3.log"); }, 3},
        {"look-alike names take no number",
         [](const QString& f) {
             // Renaming frees number 3 and the copies add qx03.log, qx3.log.bak and qx3; none of
             // them may count as archive 3, so 3 is still chosen.
             QFile::rename(f + "/qx3.log", f + "/qx03.log");
             QFile::copy(f + "/qx03.log", f + "/qx3.log.bak");
             QFile::copy(f + "/qx03.log", f + "/qx3");
         },
         3},
        {"oldest archive", [&](const QString& f) { SetModified(f + "/qx57.log", now.addDays(-2)); }, 57},
        {"equal oldest dates: the lower number",
         [&](const QString& f) {
             // Two archives share the oldest date; 10 wins over 20 even though 20 was dated first.
             SetModified(f + "/qx20.log", now.addDays(-2));
             SetModified(f + "/qx10.log", now.addDays(-2));
         },
         10},
        {"all dated after now",
         [&](const QString& f) {
             for (int n = 0; n < 160; ++n)
                 SetModified(f + QStringLiteral("/qx%1.log").arg(n), now.addSecs(3600));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps one case's arrangement from reaching the next.
        QDir(logFolder()).removeRecursively();
        MakeArchives(logFolder());
        c.arrange(logFolder());
        writeFile(logFile(), "current\r\n");
        blackbox::RequestRotation();

        WriteLogInfo(QStringLiteral("next"), false);

        const QString chosen = logFile(QStringLiteral("qx%1.log").arg(c.expected));
        EXPECT_EQ(readAll(chosen), QByteArray("current\r\n"));
        EXPECT_EQ(readAll(logFile()), QByteArray("next\r\n"));
        // Exactly one archive may hold the moved text, so the log went to a single place.
        int moved = 0;
        for (int n = 0; n < 160; ++n)
            moved += readAll(logFile(QStringLiteral("qx%1.log").arg(n))) == "current\r\n" ? 1 : 0;
        EXPECT_EQ(moved, 1);
    }
}

TEST_F(BlackBoxLogTest, RotatesOnlyOnceTheFileHasPassedTheLimit)
{
    struct Case
    {
        qint64 size;
        bool rotates;
    };
    // A file of 1048576 bytes stays; one byte more rotates at the next line.
    for (const Case c : {Case{1048576, false}, Case{1048577, true}}) {
        SCOPED_TRACE(c.size);
        QDir(logFolder()).removeRecursively();
        blackbox::RequestRotation();
        // c.size minus 2 letters plus the CRLF ending make the file exactly c.size bytes.
        WriteLogInfo(QString(int(c.size - 2), QLatin1Char('x')), false);
        ASSERT_EQ(QFileInfo(logFile()).size(), c.size);

        WriteLogInfo(QStringLiteral("next"), false);

        if (c.rotates) {
            EXPECT_EQ(QFileInfo(logFile(QStringLiteral("qx0.log"))).size(), c.size);
            EXPECT_EQ(readAll(logFile()), QByteArray("next\r\n"));
        } else {
            EXPECT_FALSE(QFile::exists(logFile(QStringLiteral("qx0.log"))));
            // Without rotation "next\r\n" adds 6 bytes to the same file.
            EXPECT_EQ(QFileInfo(logFile()).size(), c.size + 6);
        }
    }
}

TEST_F(BlackBoxLogTest, FailedMoveToTheArchiveKeepsTheLog)
{
    // The oldest archive name is taken by a folder, so the move fails.
    MakeArchives(logFolder());
    QFile::remove(logFile(QStringLiteral("qx7.log")));
    QDir().mkpath(logFile(QStringLiteral("qx7.log")) + "/inside");
    // Three days back makes this folder the oldest qx7.log, so rotation picks it and the move
    // fails.
    SetModified(logFile(QStringLiteral("qx7.log")), QDateTime::currentDateTime().addDays(-3));
    writeFile(logFile(), "kept\r\n");
    blackbox::RequestRotation();

    WriteLogInfo(QStringLiteral("after"), false);

    // The failed move leaves the old log in place and the next line is appended to it.
    EXPECT_EQ(readAll(logFile()), QByteArray("kept\r\nafter\r\n"));
    EXPECT_TRUE(QFileInfo(logFile(QStringLiteral("qx7.log"))).isDir());
    // No other archive is taken in its place; qx6.log still holds its own text.
    EXPECT_EQ(readAll(logFile(QStringLiteral("qx6.log"))), QByteArray("archive 6\r\n"));
}

TEST_F(BlackBoxLogTest, LogThatDoesNotOpenFallsBackToQxDat)
{
    // What stands in the log's place is never waited on (a FIFO) nor written
    // into (a device swallows the lines) nor through (a link another user
    // planted to the station user's file): each line goes to "qx.dat", the
    // refusal is told once, and the stand-in, and what it leads to, is left
    // as it was.
    const QString rc = tempPath(QStringLiteral("home/.bashrc"));
    QDir().mkpath(tempPath(QStringLiteral("home")));
    const OddFileCase cases[] = {
        {.name = "a directory", .make = MakeDirectory, .kind = "a directory"},
        {.name = "a FIFO", .make = MakeFifo, .kind = "a FIFO"},
        {.name = "a link to /dev/zero", .make = MakeDevZeroLink, .kind = "a symbolic link"},
        {.name = "a link to the user's file",
         .make = [&](const QString& path) { MakeLinkToFile(path, rc, "alias ll='ls -l'\n"); },
         .kind = "a symbolic link"},
        {.name = "a dangling link",
         .make = [&](const QString& path) { ASSERT_TRUE(QFile::link(rc + ".new", path)); },
         .kind = "a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing once first makes the log folder exist before the log is replaced by the odd
        // file.
        WriteLogInfo(QStringLiteral("first"), false);
        QFile::remove(logFile());
        QFile::remove(logFile(QStringLiteral("qx.dat")));
        ASSERT_NO_FATAL_FAILURE(c.make(logFile()));
        // The kind is taken before the writes so the check after them shows the odd file left as
        // it was.
        const QString before = KindOf(logFile());

        testing::internal::CaptureStderr();
        WriteLogInfo(QStringLiteral("second"), false);
        WriteLogInfo(QStringLiteral("third"), false);
        const QString told = QString::fromStdString(testing::internal::GetCapturedStderr());

        // Both lines land in qx.dat in order, so the fallback holds for every line, not only the
        // first.
        EXPECT_EQ(readAll(logFile(QStringLiteral("qx.dat"))), QByteArray("second\r\nthird\r\n"));
        EXPECT_EQ(KindOf(logFile()), before);
        // The refusal names the file's kind and is told once on stderr across both lines.
        EXPECT_EQ(told.count(QStringLiteral("it is not a regular file (it is %1)").arg(c.kind)), 1)
            << told.toStdString();
        // Only the link-to-the-user's-file case creates rc; its content must stay as written.
        if (QFileInfo::exists(rc)) {
            EXPECT_EQ(readAll(rc), QByteArray("alias ll='ls -l'\n"));
        }
        // Writing through the dangling link would create its target; it must not exist.
        EXPECT_FALSE(QFileInfo::exists(rc + ".new"));
        // Cleanup covers every kind: remove takes files, FIFOs and links, removeRecursively the
        // directory.
        QFile::remove(logFile());
        QDir(logFile()).removeRecursively();
        QFile::remove(rc);
    }
}

TEST_F(BlackBoxLogTest, ConfiguredFolderIsUsedAndNeverCreated)
{
    const QString configured = tempPath(QStringLiteral("station-logs"));
    QDir().mkpath(configured);
    setConfiguredLogFolder(configured);
    WriteLogInfo(QStringLiteral("to the configured folder"), false);
    EXPECT_EQ(readAll(configured + "/BlackBox.log"), QByteArray("to the configured folder\r\n"));
    // A configured folder replaces the default one, which is not even created.
    EXPECT_FALSE(QFileInfo::exists(logFolder()));

    // A configured folder that is gone: both files fail, the operator (of an
    // engine that shows its messages) may retry, and a line given up goes to
    // stderr.
    QDir(configured).removeRecursively();
    control().Store(QXPgmrId::ShowErrorMessages, VbBool(true));
    // Two queued answers: Retry makes it try again, Cancel gives the line up.
    ui().Answer(vb::vbRetry);
    ui().Answer(vb::vbCancel);
    testing::internal::CaptureStderr();
    WriteLogInfo(QStringLiteral("nowhere to go"), false);
    const std::string err = testing::internal::GetCapturedStderr();

    // Each shown box is title, text and button flags joined by tabs, then the answer it got: 4 for
    // Retry, then 2 for Cancel.
    const QString box = QStringLiteral("Hard Drive Access Error\tCannot create BlackBox log file.\t%1\t")
                            .arg(vb::vbRetryCancel | vb::vbDefaultButton2);
    EXPECT_EQ(ui().Shown().join('\n').toStdString(), QStringList({box + "4", box + "2"}).join('\n').toStdString());
    EXPECT_NE(err.find("nowhere to go"), std::string::npos) << err;
    // Neither the gone configured folder nor the default one is recreated by the failure.
    EXPECT_FALSE(QFileInfo::exists(configured));
    EXPECT_FALSE(QFileInfo::exists(logFolder()));

    // An engine set to show no messages runs unattended: nobody is asked,
    // the line goes to stderr.
    control().Store(QXPgmrId::ShowErrorMessages, VbBool(false));
    testing::internal::CaptureStderr();
    WriteLogInfo(QStringLiteral("unattended"), false);
    const std::string unattended = testing::internal::GetCapturedStderr();
    EXPECT_NE(unattended.find("unattended"), std::string::npos) << unattended;
    // Still the two earlier boxes: nothing new was shown.
    EXPECT_EQ(ui().Shown().size(), 2);
}

TEST_F(BlackBoxLogTest, WithoutAnyLogFolderTheLineGoesToStderr)
{
    SetHostEngine(nullptr); // no main window and no folder configured
    testing::internal::CaptureStderr();
    WriteLogInfo(QStringLiteral("early line"), false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("early line"), std::string::npos) << err;
    // With no folder at all no box is shown either.
    EXPECT_TRUE(ui().Shown().isEmpty());
}

// The automatic-handler control, recording the calls it gets.
class RecordingHandler : public DispatchObject
{
public:
    // It carries the automatic-handler control's class name and members, so it can be attached
    // where that control is expected.
    RecordingHandler()
        : DispatchObject(QString::fromLatin1(H950HdlrControl::ClassName), H950HdlrControl::Members())
    {
        AnswerUndeclaredAsFake();
    }
    QVariant Invoke(int dispid, InvokeKind kind, QVariantList& args) override
    {
        // A property put is recorded as dispid=value from the last argument; any other call as the
        // bare dispid.
        calls << (kind == InvokeKind::PropertyPut ? QStringLiteral("%1=%2").arg(dispid).arg(args.last().toString())
                                                  : QString::number(dispid));
        // The call then goes on to the base, so the object answers as it would unrecorded.
        return DispatchObject::Invoke(dispid, kind, args);
    }
    QStringList calls;
};

TEST(SetHandlerStateInfoTest, SendsTheCommandOfTheHandlerType)
{
    struct Case
    {
        qint32 type;
        QStringList calls;
    };
    // Type 0 makes only call 1001; types 1 and 2 set member 28 to the handler name, then call
    // 1000; 3 and -1 make no call.
    const Case cases[] = {
        {0, {"1001"}}, {1, {"28=SNH950", "1000"}}, {2, {"28=SNH950", "1000"}}, {3, {}}, {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        H950HdlrControl handler;
        auto* control = new RecordingHandler();
        // The handler owns the control; the raw pointer serves for reading calls while the handler
        // lives, to the end of the iteration.
        handler.Attach(std::unique_ptr<IDispatchControl>(control));
        SetHandlerStateInfo(c.type, QStringLiteral("SNH950"), handler);
        EXPECT_EQ(control->calls, c.calls);
    }
}

// A disk that fills in the middle of a line: write(2) takes only part of it.
ssize_t HalfWrite(int fd, const void* data, size_t size)
{
    // Returns a short count, fewer bytes than asked.
    return ::write(fd, data, size / 2);
}
// A disk that is full: nothing is taken.
ssize_t FullDisk(int, const void*, size_t)
{
    // write(2) reports failure as -1 with errno set.
    errno = ENOSPC;
    return -1;
}

TEST_F(BlackBoxLogTest, ALineIsWrittenWholeOrNotAtAll)
{
    WriteLogInfo(QStringLiteral("before"), false);
    for (const blackbox::WriteFunction write : {&HalfWrite, &FullDisk}) {
        blackbox::SetWriteFunction(write);
        testing::internal::CaptureStderr();
        WriteLogInfo(QStringLiteral("the line that does not fit"), false);
        const std::string err = testing::internal::GetCapturedStderr();
        // nullptr restores the normal write function for the lines that follow.
        blackbox::SetWriteFunction(nullptr);

        // No partial bytes stay behind: the file holds only the earlier line.
        EXPECT_EQ(readAll(logFile()), QByteArray("before\r\n"));
        // The line that failed is not lost but goes to stderr.
        EXPECT_NE(err.find("the line that does not fit"), std::string::npos) << err;
    }
    WriteLogInfo(QStringLiteral("after"), false);
    EXPECT_EQ(readAll(logFile()), QByteArray("before\r\nafter\r\n"));
    // Neither failed write showed a message box.
    EXPECT_TRUE(ui().Shown().isEmpty());
}

TEST_F(BlackBoxLogTest, AChangedLogFolderTakesEffectAtTheNextLine)
{
    WriteLogInfo(QStringLiteral("default"), false);
    const QString first = tempPath(QStringLiteral("first-logs"));
    const QString second = tempPath(QStringLiteral("second-logs"));
    QDir().mkpath(first);
    QDir().mkpath(second);

    setConfiguredLogFolder(first);
    WriteLogInfo(QStringLiteral("one"), false);
    setConfiguredLogFolder(second);
    WriteLogInfo(QStringLiteral("two"), false);

    // Each line lands only in the folder configured when it is written; earlier files are not
    // moved.
    EXPECT_EQ(readAll(logFile()), QByteArray("default\r\n"));
    EXPECT_EQ(readAll(first + "/BlackBox.log"), QByteArray("one\r\n"));
    EXPECT_EQ(readAll(second + "/BlackBox.log"), QByteArray("two\r\n"));
}

TEST_F(BlackBoxLogTest, ALogEmptiedFromOutsideIsNotRotatedEarly)
{
    // 1048476 x's plus CRLF make 1048478 bytes, under the 1048576-byte limit.
    WriteLogInfo(QString(1048576 - 100, QLatin1Char('x')), false);
    QFile::resize(logFile(), 0);
    // A running count would reach 1048478 + 202 and pass the limit; the file on disk holds only
    // these 202 bytes.
    WriteLogInfo(QString(200, QLatin1Char('y')), false);
    WriteLogInfo(QStringLiteral("next"), false);

    // No archive exists, so the decision went by the file's actual size.
    EXPECT_FALSE(QFile::exists(logFile(QStringLiteral("qx0.log"))));
    EXPECT_EQ(QFileInfo(logFile()).size(), 202 + 6);
}

} // namespace
