// The export log of the OEM edition: the file named by "-log" gets a plain
// copy of the status lines, new for every run.
#include "FullDisk.h"
#include "LogTestFixture.h"
#include "OddFiles.h"

#include "platform/UiService.h"
#include "shell/ShellUtilities.h"

#include <QScopeGuard>

#include <QFileInfo>
#include <functional>
#include <unistd.h>

namespace {

class ExportLogTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        gbChiseloEdition = true;
    }
};

TEST_F(ExportLogTest, EachRunStartsANewFileAndAppendsToIt)
{
    struct Case
    {
        const char* name;
        QString path;
        bool earlierRun;
    };
    const Case cases[] = {
        {"file of an earlier run", tempPath(QStringLiteral("exports/station.log")), true},
        {"missing folders", tempPath(QStringLiteral("new")) + QStringLiteral("/a/b/station.log"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.earlierRun)
            writeFile(c.path, "earlier run\r\n");
        ResetExportLog(); // the main window loads: a new run
        SetCmdLineLogFile(c.path);

        WriteInfoToLogFile(QStringLiteral("Command Line: -log station.log"), false);
        WriteInfoToLogFile(QStringLiteral("Program passed."), true);

        const QStringList written = lines(c.path);
        ASSERT_EQ(written.size(), 2) << readAll(c.path).constData();
        EXPECT_EQ(written[0], QStringLiteral("Command Line: -log station.log"));
        EXPECT_TRUE(isStamped(written[1], QStringLiteral("Program passed."))) << written[1].toStdString();
        EXPECT_TRUE(readAll(c.path).endsWith("\r\n"));
    }
}

TEST_F(ExportLogTest, WritesOnlyInTheOemEditionAndOnlyText)
{
    const QString path = tempPath(QStringLiteral("exports/station.log"));
    writeFile(path, "earlier run\r\n");
    SetCmdLineLogFile(path);

    gbChiseloEdition = false;
    WriteInfoToLogFile(QStringLiteral("not in this edition"), true);
    gbChiseloEdition = true;
    WriteInfoToLogFile(QString(), true);
    EXPECT_EQ(readAll(path), QByteArray("earlier run\r\n"));

    // Neither counted as the run's first line: the first real one still
    // starts the file anew.
    WriteInfoToLogFile(QStringLiteral("first"), false);
    EXPECT_EQ(readAll(path), QByteArray("first\r\n"));
}

TEST_F(ExportLogTest, UnwritableLogIsReportedOnceAndEndsExportLogging)
{
    const QString blocker = tempPath(QStringLiteral("blocker"));
    writeFile(blocker, "a file, not a folder");
    const QString path = blocker + QStringLiteral("/sub/station.log");
    SetCmdLineLogFile(path);
    ui().Answer(vb::vbOK);

    WriteInfoToLogFile(QStringLiteral("Program passed."), true);
    WriteInfoToLogFile(QStringLiteral("Verify passed."), true);

    const QString message = QStringLiteral("Unable to create log file at ") + path
        + QStringLiteral("\r\nPlease select a valid log file location and name from the Configure menu.");
    QString shown = message;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));
    EXPECT_EQ(ui().Shown().join('\n').toStdString(), ("Log File Error\t" + shown + "\t16\t1").toStdString());
    EXPECT_EQ(GetCmdLineLogFile(), QString());
    const QStringList blackBox = lines(logFile());
    ASSERT_EQ(blackBox.size(), 2) << readAll(logFile()).constData();
    EXPECT_TRUE(isStamped(blackBox[0] + QStringLiteral("\r\n") + blackBox[1], message));
}

// What stands at the export log's name and is not the station's own regular
// file is never removed to start the run's new log, nor written through: the
// failure is told once, and the thing and any file it leads to stay as they
// were.
TEST_F(ExportLogTest, WhatIsNotTheStationsOwnFileAtTheNameIsNeverRemovedNorWritten)
{
    const QString other = tempPath(QStringLiteral("dotfiles/rc"));
    const struct
    {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {.name = "a FIFO", .make = MakeFifo},
        {.name = "a link to /dev/zero", .make = MakeDevZeroLink},
        {.name = "a directory", .make = MakeDirectory},
        {.name = "a link to the user's other file",
         .make = [&](const QString& path) { MakeLinkToFile(path, other, "keep = me\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tempPath(QStringLiteral("exports/station.log"));
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        const QString before = KindOf(path);
        ResetExportLog();
        SetCmdLineLogFile(path);
        ui().Answer(vb::vbOK);
        const qsizetype shown = ui().Shown().size();

        WriteInfoToLogFile(QStringLiteral("Program passed."), true);
        WriteInfoToLogFile(QStringLiteral("Verify passed."), true);

        ASSERT_EQ(ui().Shown().size(), shown + 1);
        EXPECT_TRUE(
            ui().Shown().last().startsWith(QStringLiteral("Log File Error\tUnable to create log file at ") + path));
        EXPECT_EQ(KindOf(path), before);
        if (QFileInfo::exists(other)) {
            EXPECT_EQ(readAll(other), QByteArray("keep = me\n"));
        }
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
}

// A line the full disk takes only in part is cut off again, reported as a
// file that cannot be written, and ends export logging; the lines written
// before it stay as they were.
TEST_F(ExportLogTest, ALineAFullDiskRefusesIsReportedAndTheLogKeepsItsLines)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString path = disk.Path(QStringLiteral("station.log"));
    SetCmdLineLogFile(path);
    WriteInfoToLogFile(QStringLiteral("Command Line: -log station.log"), false);
    // Earlier lines up to a few bytes short of a whole page: the disk takes
    // the start of the next line and no more.
    const qint64 filled = ::getpagesize() - 16;
    for (qint64 left = filled - QFileInfo(path).size(); left > 2; left = filled - QFileInfo(path).size())
        WriteInfoToLogFile(QString(int(std::min<qint64>(left, 80) - 2), QLatin1Char('x')), false);
    const QByteArray before = readAll(path);
    ASSERT_EQ(before.size(), filled);

    ASSERT_TRUE(disk.Fill());
    ui().Answer(vb::vbOK);
    WriteInfoToLogFile(QStringLiteral("Program passed."), true);
    EXPECT_TRUE(ui().Shown().join('\n').startsWith("Log File Error\tUnable to create log file at " + path))
        << ui().Shown().join('\n').toStdString();
    EXPECT_EQ(GetCmdLineLogFile(), QString());
    EXPECT_EQ(readAll(path), before);
}

// A silent station (a client's job) tells the failure on the status line,
// and a status line goes to the export log: the failure is told once, the
// log line written once, and the status line finds export logging ended
// instead of failing again (and again, until the stack ran out).
TEST_F(ExportLogTest, AFailureToldOnTheStatusLineIsToldOnce)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    ASSERT_TRUE(disk.Fill());
    const QString path = disk.Path(QStringLiteral("export.log"));
    SetCmdLineLogFile(path);
    QStringList statusLines;
    const auto restore = qScopeGuard([] { SetMessageBoxRoute({}); });
    SetMessageBoxRoute({[] { return true; },
                        [&](const QString& text) {
                            // As the operation window's status line does (the
                            // black-box log, the export log); a bound keeps a
                            // recursion from taking the test down.
                            statusLines << text;
                            WriteLogInfo(text, true);
                            if (statusLines.size() < 5)
                                WriteInfoToLogFile(text, true);
                        }});

    WriteInfoToLogFile(QStringLiteral("Program passed."), true);

    ASSERT_EQ(statusLines.size(), 1) << statusLines.join('\n').toStdString();
    EXPECT_TRUE(statusLines[0].startsWith(QStringLiteral("Unable to create log file at ") + path));
    EXPECT_EQ(GetCmdLineLogFile(), QString());
    EXPECT_TRUE(ui().Shown().isEmpty());
    EXPECT_EQ(readAll(logFile()).count("Unable to create log file at "), 1) << readAll(logFile()).constData();
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

} // namespace
