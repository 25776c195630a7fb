// The job record log as other tools read it: through Python's csv module.

#include "ChildRole.h"
#include "OddFiles.h"
#include "ReportFixture.h"

#include "records/JobRecordLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The rows of a CSV file as Python's csv module reads them.
QList<QStringList> ReadCsv(const QString& path)
{
    // Python's csv reader checks the log with a reader it was not written by; opening with
    // newline='' keeps a quoted line break inside its field.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    // A missing python3 or a run over 60 s leaves stdout empty, which parses to no rows, so the
    // row-count checks fail instead of this helper.
    python.waitForFinished(60000);
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every other column stays empty; the number goes in the Passed column so concurrent appenders'
// rows can be counted and their order checked.
QStringList RecordFields(const QString& user, int n)
{
    QStringList fields(JobRecord::kColumnCount);
    fields[JobRecord::kUser] = user;
    fields[JobRecord::kPassed] = QString::number(n);
    return fields;
}

// Appends records to the log of a folder: args folder, user, count.
const ChildRole kAppender("jobsum-append", [](const QStringList& args) {
    // Each row is its own Append with the header line handed in, as several of these processes
    // append to one folder at once.
    const int count = args.value(2).toInt();
    for (int i = 0; i < count; ++i) {
        QString error;
        if (!JobRecordLog::Append(args.value(0), JobRecord::HeaderLine(),
                                  JobRecord::Line(RecordFields(args.value(1), i)), &error))
            return 2;
    }
    return 0;
});

// Appends one record as a user who may write the log but not its folder:
// args folder. Run by root, the child takes the unprivileged account first,
// as root would write anywhere.
const ChildRole kGuestAppender("jobsum-append-guest", [](const QStringList& args) {
    // setgid comes before setuid, since once the user is given up the process may no longer change
    // its group; exit 3 reports either call failing.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return 3;
    QString error;
    const bool written =
        JobRecordLog::Append(args.value(0), JobRecord::HeaderLine(), JobRecord::Line(RecordFields("guest", 7)), &error);
    // The error text is printed even on success, so the parent can show it when the exit code is
    // wrong.
    printf("%s\n", qPrintable(error));
    return written ? 0 : 2;
});

// Appends one record with the file size limited to a few bytes more than the
// log has: the write fails part way. args folder; exit 0 when the append
// reported the failure.
const ChildRole kFullDisk("jobsum-full", [](const QStringList& args) {
    // Ignoring SIGXFSZ turns a write past RLIMIT_FSIZE into a failed write with EFBIG instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const QString folder = args.value(0);
    const qint64 size = QFileInfo(JobRecordLog::FilePath(folder)).size();
    // The limit is 10 bytes past the log's size, fewer than one row of 162 commas plus CRLF, so
    // the append writes part of its line and then fails.
    rlimit limit{rlim_t(size + 10), rlim_t(size + 10)};
    setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    const bool written =
        JobRecordLog::Append(folder, JobRecord::HeaderLine(), JobRecord::Line(RecordFields("late", 1)), &error);
    printf("%s\n", qPrintable(error));
    // The exit code is inverted: 0 means the append reported its failure, which the test expects.
    return written ? 1 : 0;
});

// FourSiteJob fills the fixture's inputs, engine and sites with the job whose totals and site
// counts the row checks below expect.
class JobRecordLogTest : public ReportFixture
{
protected:
    // A job of 40 devices on four concurrent sites.
    void FourSiteJob()
    {
        // 38 passed of 40 gives the 95.00% overall yield; each site's 9 passed of 10 gives 90.00%.
        in.counters.lngNumPassed = 38;
        in.counters.lngNumFailed = 2;
        in.counters.lngNumFailedErase = 2;
        in.lngNumCopies = 40;
        in.actionIsRepeatable = true;
        in.firstSiteBoxVisible = true;
        engine->Set(QXPgmrId::IsConcurrentProgrammer, VbBool(true));
        engine->Set(QXPgmrId::SiteCount, 4);
        for (ScriptedSiteBox* site : AddSites(4)) {
            site->Set(SiteBoxId::SitePassedCount, 9);
            site->Set(SiteBoxId::SiteFailedCount, 1);
            site->Set(SiteBoxId::SiteTotalCount, 10);
        }
    }
};

// Two builds into one log must leave a header and two rows, the second build only appending after
// the first build's bytes.
TEST_F(JobRecordLogTest, RowsMatchTheHeaderAndAppendOnly)
{
    FourSiteJob();
    // A comma and quotes in the user name force CSV quoting, which Python's reader must undo to
    // the same text.
    in.user = "Smith, \"Jo\"";
    in.logDir = LogFolder() + "/"; // a trailing slash or not
    const QString log = in.logDir + "JobSum.log";
    Build();
    ASSERT_TRUE(report->RecordWritten()) << report->RecordError().toStdString();
    const QByteArray first = Contents(log);
    document.clear();
    Build();
    const QByteArray second = Contents(log);
    EXPECT_TRUE(second.startsWith(first));
    EXPECT_TRUE(second.endsWith("\r\n"));

    const QList<QStringList> rows = ReadCsv(log);
    ASSERT_EQ(rows.size(), 3);
    QStringList header = JobRecord::HeaderTitles();
    // 162 titles; each row below reads as 163 fields because of the comma after the last one.
    EXPECT_EQ(header.size(), 162);
    EXPECT_EQ(header.mid(0, 5),
              (QStringList{"User", "Handler Type", "Date & Time", "Successful operations:", "Already secured     :"}));
    EXPECT_EQ(header.mid(15, 4), (QStringList{"All other failures:", "Overall Yield", "Units/Hour", "Site 1 Passed"}));
    EXPECT_EQ(header.last(), "Site 24 SM Odometer Socket");
    header << ""; // every field is followed by a comma
    EXPECT_EQ(rows[0], header);
    for (const QStringList& row : rows.mid(1)) {
        ASSERT_EQ(row.size(), 163);
        EXPECT_EQ(row[0], "Smith, \"Jo\"");
        EXPECT_EQ(row[1], "Concurrent handler");
        EXPECT_EQ(row[2], "Wed Dec 09 14:03:07 2026");
        EXPECT_EQ(row.mid(3, 5), (QStringList{"38", "0", "0", "0", "2"}));
        EXPECT_EQ(row[16], "95.00%");
        EXPECT_EQ(row[17], "0"); // the concurrent manual handler's units per hour
        // Sites take four columns each from 18: site 1 is 18 to 21 and site 4 is 30 to 33, and 24
        // sites fill up to 113.
        EXPECT_EQ(row.mid(18, 4), (QStringList{"9", "1", "10", "90.00%"}));
        EXPECT_EQ(row.mid(30, 4), (QStringList{"9", "1", "10", "90.00%"}));
        EXPECT_EQ(row.mid(34, 80), QStringList(80)); // 20 empty site groups
        // The odometer block starts at 114 with two columns a site, so the four sites in use give
        // eight zeros and the other 20 sites stay empty up to column 161.
        EXPECT_EQ(row.mid(114, 8), (QStringList{"0", "0", "0", "0", "0", "0", "0", "0"}));
        EXPECT_EQ(row.mid(122, 40), QStringList(40)); // 20 empty odometer pairs
    }
}

TEST_F(JobRecordLogTest, OrdinaryRowsAreWrittenAsTheyStand)
{
    QStringList fields(JobRecord::kColumnCount);
    fields[0] = "op";
    fields[16] = "97.50%";
    // A plain row is unquoted: op, 15 commas for empty columns 1 to 15, 97.50% and its comma, then
    // 145 commas for columns 17 to 161.
    EXPECT_EQ(JobRecord::Line(fields), "op," + QByteArray(15, ',') + "97.50%," + QByteArray(145, ',') + "\r\n");
    fields[0] = "a\nb";
    // A line break inside a field makes the field quoted, so a reader keeps it in one row.
    EXPECT_TRUE(JobRecord::Line(fields).startsWith("\"a\nb\","));
}

TEST_F(JobRecordLogTest, HeaderOnlyForAnAbsentOrEmptyLog)
{
    const QString folder = LogFolder();
    const QString log = JobRecordLog::FilePath(folder);
    // An empty log gets the header as an absent one would; the second append, to a log that is no
    // longer empty, adds only its row.
    QFile(log).open(QIODevice::WriteOnly); // empty
    QString error;
    ASSERT_TRUE(JobRecordLog::Append(folder, JobRecord::HeaderLine(), JobRecord::Line(RecordFields("a", 1)), &error));
    ASSERT_TRUE(JobRecordLog::Append(folder, JobRecord::HeaderLine(), JobRecord::Line(RecordFields("b", 2)), &error));
    const QList<QStringList> rows = ReadCsv(log);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0], "User");
    EXPECT_EQ(rows[1][0], "a");
    EXPECT_EQ(rows[2][0], "b");
}

TEST_F(JobRecordLogTest, NoRecordWithoutUserOrFolderOrForOneDevice)
{
    const QString folder = LogFolder();
    struct Case
    {
        QString user, dir;
        qint32 passed;
    };
    // The third case has both a user and a folder, so only its count of 1 keeps it from the log,
    // and its record is still built.
    const Case cases[] = {{"op", "", 5}, {"", folder, 5}, {"op", folder, 1}};
    for (const Case& c : cases) {
        document.clear();
        in.user = c.user;
        in.logDir = c.dir;
        in.counters.lngNumPassed = c.passed;
        Build();
        EXPECT_FALSE(report->RecordAttempted());
        // Without a user or a folder no record is even built.
        EXPECT_EQ(report->Record().IsEmpty(), c.passed != 1);
        // The log is looked for in folder in every case, including the first, whose own folder is
        // empty.
        EXPECT_FALSE(QFileInfo::exists(JobRecordLog::FilePath(folder)));
    }
}

TEST_F(JobRecordLogTest, AFailedWriteIsReportedAndLeavesTheLogAsItWas)
{
    const QString folder = LogFolder();
    QString error;
    ASSERT_TRUE(JobRecordLog::Append(folder, JobRecord::HeaderLine(), JobRecord::Line(RecordFields("a", 1)), &error));
    const QByteArray before = Contents(JobRecordLog::FilePath(folder));

    // The disk fills part way through the line: what was written is cut back.
    const ProcessResult full = RunChildRole(childEnvironment(), "jobsum-full", {folder});
    EXPECT_EQ(full.exitCode, 0) << full.out.toStdString() << full.err.toStdString();
    EXPECT_TRUE(full.out.contains("JobSum.log: File too large")) << full.out.toStdString();
    EXPECT_EQ(Contents(JobRecordLog::FilePath(folder)), before);

    // A folder that does not exist.
    const QString missing = folder + "/absent";
    // Neither the folder nor the log is created; the error joins the log's path with the system's
    // text for the failure.
    EXPECT_FALSE(JobRecordLog::Append(missing, JobRecord::HeaderLine(), "x\r\n", &error));
    EXPECT_EQ(error, missing + "/JobSum.log: No such file or directory");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(JobRecordLogTest, SixStationsAppendingAtOnceKeepWholeRowsAndOneHeaderAndLeaveNothingBeside)
{
    const QString folder = LogFolder();
    constexpr int kStations = 6;
    constexpr int kRows = 400;
    // Separate processes append 400 rows each to one folder at the same time, so only the log's
    // own handling keeps rows whole between them.
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < kStations; ++i) {
        stations.push_back(std::make_unique<QProcess>());
        ASSERT_TRUE(StartChildRole(*stations.back(), childEnvironment(), "jobsum-append",
                                   {folder, QStringLiteral("station%1").arg(i), QString::number(kRows)}));
    }
    for (auto& station : stations) {
        ASSERT_TRUE(station->waitForFinished(120000));
        EXPECT_EQ(station->exitCode(), 0);
    }

    const QList<QStringList> rows = ReadCsv(JobRecordLog::FilePath(folder));
    // 6 × 400 = 2400 rows plus one header: a torn or merged line would change this count or a
    // row's 163 fields.
    ASSERT_EQ(rows.size(), kStations * kRows + 1);
    EXPECT_EQ(rows[0][0], "User");
    QHash<QString, QList<int>> perStation;
    for (const QStringList& row : rows.mid(1)) {
        ASSERT_EQ(row.size(), 163);
        // Rows are grouped by user in file order, so each station's Passed numbers must read 0 to
        // 399 in turn.
        perStation[row[0]] << row[JobRecord::kPassed].toInt();
    }
    for (int i = 0; i < kStations; ++i) {
        // Each station's rows, all there and in its own order.
        const QList<int> numbers = perStation.value(QStringLiteral("station%1").arg(i));
        ASSERT_EQ(numbers.size(), kRows) << i;
        for (int n = 0; n < kRows; ++n)
            EXPECT_EQ(numbers[n], n) << i;
    }
    // Only JobSum.log may remain: no lock file, temporary or other entry beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("JobSum.log")});
}

// Another process holding the log's lock (a read-only descriptor is
// enough) never makes a station wait: no lock is taken, and the row is
// appended whole.
TEST_F(JobRecordLogTest, AnotherProcessesLockOnTheLogMakesNoStationWait)
{
    const QString folder = LogFolder();
    QString error;
    ASSERT_TRUE(JobRecordLog::Append(folder, JobRecord::HeaderLine(), JobRecord::Line(RecordFields("a", 1)), &error));
    QProcess holder;
    // Python takes an exclusive flock on a read-only descriptor and keeps it 30 s; "held" on
    // stdout tells the test the lock is in place.
    holder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl, sys, time\n"
                                 "f = open(sys.argv[1])\n"
                                 "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                 "print('held', flush=True)\n"
                                 "time.sleep(30)\n"),
                  JobRecordLog::FilePath(folder)});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");

    QElapsedTimer clock;
    clock.start();
    // A 5 s limit on the child and a 4 s bound on elapsed time: a station that waited for the lock
    // would run into the holder's 30 s.
    const ProcessResult station = RunChildRole(childEnvironment(), "jobsum-append", {folder, "b", "1"}, 5000);
    EXPECT_FALSE(station.timedOut);
    EXPECT_EQ(station.exitCode, 0) << station.err.toStdString();
    EXPECT_LT(clock.elapsed(), 4000);
    // Killing the holder ends its lock before the log is read.
    holder.kill();
    holder.waitForFinished();
    const QList<QStringList> rows = ReadCsv(JobRecordLog::FilePath(folder));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].size(), 163);
    EXPECT_EQ(rows[2][0], "b");
}

// What stands in the log's place and is not the log's own regular file is
// refused at once with its kind, never waited on, never written through: a
// file another user planted a link or a second name to stays byte for byte.
TEST_F(JobRecordLogTest, ALogThatIsNoRegularFileOfItsOwnIsRefusedWithItsKind)
{
    const QString folder = LogFolder();
    const QString log = JobRecordLog::FilePath(folder);
    // rc is another user's file outside the log folder; each case must leave its bytes, or its
    // absence, as they were.
    const QString rc = tempPath("home/.profile");
    QDir().mkpath(tempPath("home"));
    const QByteArray rcBytes("export PATH=$HOME/bin:$PATH\n");
    const struct
    {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {.name = "a FIFO", .make = MakeFifo, .reason = "it is not a regular file (it is a FIFO)"},
        {.name = "a link to /dev/zero",
         .make = MakeDevZeroLink,
         .reason = "it is not a regular file (it is a symbolic link)"},
        {.name = "a directory", .make = MakeDirectory, .reason = "it is not a regular file (it is a directory)"},
        {.name = "a link to the user's file",
         .make = [&](const QString& path) { MakeLinkToFile(path, rc, rcBytes); },
         .reason = "it is not a regular file (it is a symbolic link)"},
        {.name = "a dangling link",
         .make = [&](const QString& path) { ASSERT_TRUE(QFile::link(rc + ".absent", path)); },
         .reason = "it is not a regular file (it is a symbolic link)"},
        {.name = "a second name of the user's file",
         .make =
             [&](const QString& path) {
                 // MakeLinkToFile is aimed at a spare path so that only its work on rc matters;
                 // ::link then gives rc the log's name as a second hard link.
                 MakeLinkToFile(tempPath("unused"), rc, rcBytes);
                 ASSERT_EQ(::link(QFile::encodeName(rc).constData(), QFile::encodeName(path).constData()), 0);
             },
         .reason = "it has other names (2 hard links)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.make(log));
        // KindOf before and after shows the append left the entry as it found it, whatever its
        // kind.
        const QString before = KindOf(log);
        QString error;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(
            JobRecordLog::Append(folder, JobRecord::HeaderLine(), JobRecord::Line(RecordFields("a", 1)), &error));
        // The 1 s bound catches an append that opened the FIFO for writing, which blocks while no
        // reader has it open.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(error, log + ": " + c.reason);
        EXPECT_EQ(KindOf(log), before);
        if (QFileInfo::exists(rc)) {
            EXPECT_EQ(Contents(rc), rcBytes);
        }
        // The dangling link's target must not be created through the link.
        EXPECT_FALSE(QFileInfo::exists(rc + ".absent"));
        // Each case clears what it made, so the next one starts from an absent log and rc.
        QFile::remove(log);
        QDir(log).removeRecursively();
        QFile::remove(rc);
        QFile::remove(tempPath("unused"));
    }
}

// A shared folder set up so that stations may append to the log but not
// create files in it.
TEST_F(JobRecordLogTest, ALogThatMayBeWrittenInAFolderThatMayNotIsAppendedTo)
{
    // A QTemporaryDir of its own, since the folder's permissions are changed below and given back
    // before it is removed.
    QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/jobsum-shared-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    const QString folder = shared.path();
    QString error;
    ASSERT_TRUE(JobRecordLog::Append(folder, JobRecord::HeaderLine(), JobRecord::Line(RecordFields("a", 1)), &error));
    const QString log = JobRecordLog::FilePath(folder);
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The log is opened to every user for reading and writing, so the guest may append to it.
    ASSERT_TRUE(QFile::setPermissions(log, all));
    // Root's account is the one that must not write the folder.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Without root the test's own account loses write on the folder; as root, the owner keeps it
    // and the guest child, which leaves root's account, gets only read and search.
    ASSERT_TRUE(QFile::setPermissions(folder, ::geteuid() == 0 ? readable | QFileDevice::WriteOwner : readable));

    const ProcessResult guest = RunChildRole(childEnvironment(), "jobsum-append-guest", {folder});
    // Write is given back before any check, so QTemporaryDir can still remove the folder when an
    // assertion below returns early.
    QFile::setPermissions(folder, readable | QFileDevice::WriteOwner);
    EXPECT_EQ(guest.exitCode, 0) << guest.out.toStdString() << guest.err.toStdString();
    const QList<QStringList> rows = ReadCsv(log);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2][0], "guest");
    // Only the log in the folder: the guest's append added its row in place and made no other file
    // there.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("JobSum.log")});
}

} // namespace
