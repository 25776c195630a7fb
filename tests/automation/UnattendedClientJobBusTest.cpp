// Client jobs on the default single-site model over a private bus, on the
// station the bus starts: a client's job runs silent (no box waits, its
// summary is built and recorded), the operator's own run in the same station
// keeps its prompts, and a job held in a box (a station whose client jobs
// show the operator's boxes) ends at its client's Abort or leaving. The
// clients are tests/automation/session_clients.py.
#include "FullDisk.h"
#include "PrivateBusTest.h"

#include "settings/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString kServer = QStringLiteral("/com/corvane/Tarvo");

class UnattendedClientJobBusTest : public PrivateBusTest
{
protected:
    void SetUp() override
    {
        PrivateBusTest::SetUp();
        SelectDeviceAtStart("AM27C512");
        QDir().mkpath(JobLogs());
    }

    QProcessEnvironment Environment(const QString& faults, bool scriptedBoxes)
    {
        QProcessEnvironment env = BusEnvironment();
        if (!scriptedBoxes) // the operator's boxes, shown and waiting
            env.remove("TARVO_UI_SCRIPT");
        env.insert("TARVO_ENGINE_FAULTS", faults);
        env.insert("QXELOG", JobLogs());
        env.insert("USER", "station");
        return env;
    }

    // The first call starts the station by activation.
    void StartStation()
    {
        const ProcessResult r = Call(kServer, "com.corvane.Tarvo.Server.Create", {"CJobMonitor", "true"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString path = QRegularExpression("'(/[^']*)'").match(r.out).captured(1);
        Call(kServer, "com.corvane.Tarvo.Server.Release", {path});
    }

    QStringList Heard(const QString& scenario, const QJsonObject& settings)
    {
        const ProcessResult r = RunSessionClients(scenario, settings);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
        return r.out.split('\n', Qt::SkipEmptyParts);
    }

    QString JobLogs() const { return tempPath("joblogs"); }
    // The job record log's rows, its header left out.
    QStringList JobRows() const { return JobRecordRows(JobLogs()); }
    QStringList UiLines() const
    {
        QFile log(tempPath("ui.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                                             : QStringList();
    }
    // Polls for up to 30 s.
    template <typename Condition>
    static bool WaitUntil(Condition holds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (holds())
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    bool WaitForBlackBox(const QString& text, int count)
    {
        return WaitUntil([&] { return BlackBox().count(text) >= count; });
    }
    // A box's or window's line in the UI log is written once it has been
    // answered, after whatever it logged while it loaded.
    bool WaitForUiLines(const QString& text, int count)
    {
        return WaitUntil([&] { return UiLines().filter(text).size() >= count; });
    }
};

QJsonObject Settings(std::initializer_list<std::pair<const char*, QJsonValue>> values)
{
    QJsonObject object;
    for (const auto& [key, value] : values)
        object[key] = value;
    return object;
}

std::string Text(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

TEST_F(UnattendedClientJobBusTest, AClientsJobOfTenRunsWithoutABoxWhileTheOperatorsRunKeepsItsPrompts)
{
    // The operator's run of three (the engine's start key presses Action
    // once the station is up) and then the client's job of ten; the third
    // device of each fails its verify. Every box the station shows is
    // answered with its default and logged.
    SaveSettingValue("Tarvo", "Device", "NumDevices", "3");
    const QString summaries = tempPath("summaries");
    QDir().mkpath(summaries);
    SaveSettingValue("Tarvo", "Application", "AutoSaveSK_Enable", "1");
    SaveSettingValue("Tarvo", "Application", "AutoSaveSK_Dir", summaries);
    StartDaemon(Environment("delay=0;start=300:1;device.3=28;device.8=28", true));
    StartStation();
    ASSERT_TRUE(WaitForBlackBox("Successful operations:", 1)) << BlackBox().toStdString();

    // The operator's run asked for each device after the first and ended in
    // its summary window.
    EXPECT_TRUE(WaitForUiLines("frmJobSummary", 1)) << Text(UiLines());
    const QStringList operatorBoxes = UiLines();
    EXPECT_EQ(operatorBoxes.filter("\tInsert next device\t").size(), 3) << Text(operatorBoxes);
    EXPECT_EQ(operatorBoxes.filter("frmJobSummary").size(), 1) << Text(operatorBoxes);
    ASSERT_EQ(JobRows().size(), 1);
    // Its window was closed without OK: nothing was handed to the engine.
    EXPECT_TRUE(QDir(summaries).entryList(QDir::Files).isEmpty());

    // The client's job: ten pass, two fail, one notice, and not one box.
    const QStringList heard = Heard("control", Settings({{"quantity", 10}}));
    EXPECT_EQ(heard.filter("A control complete").join('\n'), "A control complete 0") << Text(heard);
    EXPECT_EQ(heard.filter("A monitor passed").size(), 10);
    EXPECT_EQ(heard.filter("A monitor failed").size(), 2);
    EXPECT_EQ(Text(UiLines()), Text(operatorBoxes));
    // Its prompts went to the status line, its failures to the log, and its
    // summary was built and recorded: the job record log's second row.
    const QString log = BlackBox();
    EXPECT_EQ(log.count("Error Message: Failed to perform operation on device."), 3);
    EXPECT_EQ(log.count("Insert next device"), 11) << log.toStdString();
    EXPECT_EQ(log.count("Successful operations:"), 2);
    const QStringList rows = JobRows();
    ASSERT_EQ(rows.size(), 2) << Text(rows);
    EXPECT_TRUE(rows[1].startsWith("station,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(",10,0,0,0,0,0,0,0,0,0,0,2,0,83.33%,")) << rows[1].toStdString();
    // The unshown summary was handed on as its OK would: auto-saved.
    const QStringList saved = QDir(summaries).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1) << Text(saved);
    QFile text(summaries + "/" + saved.first());
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(report.contains(QRegularExpression("Successful operations:\\s+10\r\n"))) << report.toStdString();
}

// In Autohandler mode a client's job is the automatic handler's session,
// which completes the job before it stops: the job's summary is still the
// job's, built, recorded and auto-saved, never a window that waits for OK
// (the next client's job would wait behind it).
TEST_F(UnattendedClientJobBusTest, AClientsJobInAutohandlerModeEndsWithoutItsSummaryWindow)
{
    SaveSettingValue("Tarvo", "Handler", "Type", qint32(1));
    const QString summaries = tempPath("summaries");
    QDir().mkpath(summaries);
    SaveSettingValue("Tarvo", "Application", "AutoSaveSK_Enable", "1");
    SaveSettingValue("Tarvo", "Application", "AutoSaveSK_Dir", summaries);
    StartDaemon(Environment("delay=0;auto.speed=0", true));
    StartStation();
    for (int job = 1; job <= 2; ++job) {
        SCOPED_TRACE(job);
        const QStringList heard = Heard("control", Settings({{"quantity", 2}}));
        EXPECT_EQ(heard.filter("A control complete").join('\n'), "A control complete 0") << Text(heard);
        EXPECT_EQ(heard.filter("A monitor passed").size(), 2) << Text(heard);
        ASSERT_TRUE(WaitUntil([&] { return JobRows().size() == job; })) << Text(JobRows());
    }
    EXPECT_TRUE(UiLines().isEmpty()) << Text(UiLines());
    EXPECT_EQ(QDir(summaries).entryList(QDir::Files).size(), 2) << Text(QDir(summaries).entryList(QDir::Files));
    EXPECT_EQ(BlackBox().count("Successful operations:"), 2) << BlackBox().toStdString();
}

// The engine's start key during a client's job in Autohandler mode: the
// station refuses the run (a job goes) after telling the engine, and the
// job's run goes on as it was: one device fails as the plan says, and the
// power-supply log has a line for each device.
TEST_F(UnattendedClientJobBusTest, TheEnginesStartRequestDuringAClientsHandlerJobLeavesItsRunAlone)
{
    SaveSettingValue("Tarvo", "Handler", "Type", qint32(1));
    const QString psLog = tempPath("pslog");
    QDir().mkpath(psLog);
    SaveSettingValue("Tarvo", "Application", "PSLogFile_Enable", "1");
    SaveSettingValue("Tarvo", "Application", "PSLogFile_Dir", psLog);
    StartDaemon(Environment("delay=0;auto.speed=60;start=1500:3;device.3=28", true));
    StartStation();
    const QStringList heard = Heard("control", Settings({{"quantity", 30}}));
    EXPECT_EQ(heard.filter("A control complete").join('\n'), "A control complete 0") << Text(heard);
    EXPECT_EQ(heard.filter("A monitor passed").size(), 30) << Text(heard);
    EXPECT_EQ(heard.filter("A monitor failed").size(), 1) << Text(heard);
    QFile log(psLog + "/PowerSupplyLog.csv");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The header, the 30 passed and the one failed, none lost to a refused
    // request. A request that lands once the client's job has ended (a slow
    // build's timing) runs a job of the engine's own, whose rows follow.
    EXPECT_GE(log.readAll().count('\n'), 1 + 31);
}

// A manual handler with more sockets than the programmer has sites: the
// devices in the sockets past them fail ("No such site"), and the job's
// summary and record count them as the monitor heard them.
TEST_F(UnattendedClientJobBusTest, DevicesInSocketsPastTheProgrammersSitesCountAsTheMonitorHeardThem)
{
    QProcessEnvironment env = Environment("delay=0;manual.sites=12", true);
    env.insert("TARVO_ENGINE_MODEL", "RG-1080/8");
    StartDaemon(env);
    StartStation();
    const QStringList heard = Heard("control", Settings({{"quantity", 12}}));
    EXPECT_EQ(heard.filter("A control complete").join('\n'), "A control complete 0") << Text(heard);
    const qsizetype passed = heard.filter("A monitor passed").size();
    const qsizetype failed = heard.filter("A monitor failed").size();
    EXPECT_EQ(passed, 12) << Text(heard);
    EXPECT_GE(failed, 4) << Text(heard);
    ASSERT_TRUE(WaitUntil([&] { return JobRows().size() == 1; }));
    const QString yield = QString::asprintf("%.2f%%", 100.0 * double(passed) / double(passed + failed));
    EXPECT_TRUE(JobRows().first().contains("," + yield + ","))
        << JobRows().first().toStdString() << " " << yield.toStdString();
    EXPECT_TRUE(BlackBox().contains(QRegularExpression("Overall Yield:\\s+" + QRegularExpression::escape(yield))))
        << BlackBox().toStdString();
}

// Another process holds a lock on the job record log (a read-only
// descriptor is enough) through a client's job of eight: the station takes
// no lock, so the job ends, its row is whole, and the station answers at
// once.
TEST_F(UnattendedClientJobBusTest, AnotherProcessesLockOnTheJobRecordLogNeverHoldsTheStation)
{
    const QString log = JobLogs() + "/JobSum.log";
    QFile(log).open(QIODevice::WriteOnly); // the log, still empty
    QProcess holder;
    holder.start("python3",
                 {"-c",
                  "import fcntl, sys, time\n"
                  "f = open(sys.argv[1])\n"
                  "fcntl.flock(f, fcntl.LOCK_EX)\n"
                  "print('held', flush=True)\n"
                  "time.sleep(90)\n",
                  log});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");
    StartDaemon(Environment("delay=0", true));
    StartStation();

    QElapsedTimer clock;
    clock.start();
    const QStringList heard = Heard("control", Settings({{"quantity", 8}}));
    const qint64 jobMs = clock.elapsed();
    EXPECT_EQ(heard.filter("A control complete").join('\n'), "A control complete 0") << Text(heard);
    EXPECT_EQ(heard.filter("A monitor passed").size(), 8);
    EXPECT_LT(jobMs, 60000);
    ASSERT_TRUE(WaitUntil([&] { return JobRows().size() == 1; })) << Text(JobRows());
    const QStringList rows = JobRows();
    EXPECT_EQ(rows[0].count(','), 162) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].startsWith("station,")) << rows[0].toStdString();

    // The station answers a client's next call at once.
    clock.restart();
    const ProcessResult answered = Call(kServer, "com.corvane.Tarvo.Server.Create", {"CJobMonitor", "true"});
    EXPECT_EQ(answered.exitCode, 0) << answered.err.toStdString();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(holder.state(), QProcess::Running);
    holder.kill();
    holder.waitForFinished();
}

// The OEM edition's export log on a full disk during a client's job: the
// failure, told on the status line (the job is silent), which the export
// log copies, is told once and ends export logging; the job ends with its
// one notice and the station goes on.
TEST_F(UnattendedClientJobBusTest, AnExportLogOnAFullDiskIsToldOnceAndTheClientsJobEnds)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString exportLog = disk.Path("export.log");
    SaveSettingValue("Chiselo", "Device", "DevSelected", true);
    SaveSettingValue("Chiselo", "Device", "SelectedDeviceName", "AM27C512");
    // The bus starts the OEM edition with its export log.
    const QString chiselo = tempPath("bin/chiselo");
    ASSERT_TRUE(QFile::link(BinDir() + "/tarvo", chiselo));
    QFile service(childEnvironment().value("XDG_DATA_HOME") + "/dbus-1/services/com.corvane.Tarvo.service");
    ASSERT_TRUE(service.open(QIODevice::WriteOnly | QIODevice::Truncate));
    service.write(
        ("[D-BUS Service]\nName=com.corvane.Tarvo\nExec=" + chiselo + " -Embedding -log " + exportLog + "\n").toUtf8());
    service.close();
    StartDaemon(Environment("delay=0", true));
    StartStation();
    // The station has started its export log; then the disk fills.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(exportLog).size() > 0; }));
    {
        // Up to a whole page, so that the next line needs space the disk
        // no longer has.
        QFile log(exportLog);
        ASSERT_TRUE(log.open(QIODevice::Append));
        log.write(QByteArray(::getpagesize() - log.size() - 2, 'x') + "\r\n");
    }
    const qint64 started = QFileInfo(exportLog).size();
    ASSERT_TRUE(disk.Fill());

    const QStringList heard = Heard("control", Settings({{"quantity", 2}}));
    EXPECT_EQ(heard.filter("A control complete").join('\n'), "A control complete 0") << Text(heard);
    EXPECT_GT(StationPid(), 0);
    EXPECT_EQ(BlackBox().count("Unable to create log file at " + exportLog), 1) << BlackBox().toStdString();
    EXPECT_EQ(QFileInfo(exportLog).size(), started);
}

TEST_F(UnattendedClientJobBusTest, AbortOrLeavingEndsAClientsJobHeldInABoxAndTheNextJobRuns)
{
    // A station whose client jobs show the operator's boxes, and nobody to
    // answer them: each job of three waits at "Insert next device".
    SetSilentClientJobs(false);
    StartDaemon(Environment("delay=0", false));
    StartStation();
    for (const char* how : {"abort", "leave"}) {
        SCOPED_TRACE(how);
        const QStringList heard = Heard("held", Settings({{"quantity", 3}, {"how", how}, {"after", "passed"}}));
        EXPECT_EQ(heard.filter("B monitor passed").size(), 1) << Text(heard);
        EXPECT_EQ(heard.filter("B monitor complete").join('\n'), "B monitor complete -1005") << Text(heard);
        const QStringList after = heard.filter("ended after ");
        ASSERT_EQ(after.size(), 1) << Text(heard);
        EXPECT_LT(after.first().mid(12).toDouble(), 1.0) << Text(heard);
    }
    // Both jobs waited in the box, which took its Cancel answer.
    const QStringList boxes = UiLines().filter("\tInsert next device\t");
    EXPECT_EQ(boxes.size(), 2) << Text(UiLines());
    for (const QString& box : boxes)
        EXPECT_TRUE(box.endsWith("\t2")) << box.toStdString();
    EXPECT_TRUE(BlackBox().contains("The automation client of the running job left: the job is stopped."));

    // The next client's job runs in full.
    const QStringList next = Heard("control", Settings({{"quantity", 1}}));
    EXPECT_TRUE(next.contains("A control complete 0")) << Text(next);
}

TEST_F(UnattendedClientJobBusTest, AbortDuringTheJobIdPromptEndsTheJobBeforeItsFirstDevice)
{
    // The job ID is asked at the start of every run: a client's job, shown
    // the operator's boxes, waits there.
    SetSilentClientJobs(false);
    SaveSettingValue("Tarvo", "Application", "JobID_Enable", "1");
    StartDaemon(Environment("delay=0", false));
    StartStation();
    const QStringList heard = Heard("held", Settings({{"quantity", 3}, {"how", "abort"}, {"after", "begun"}}));
    QStringList ends = heard.filter("complete");
    ends.sort();
    EXPECT_EQ(Text(ends), "A control complete -1005\nB monitor complete -1005") << Text(heard);
    EXPECT_TRUE(heard.filter("passed").isEmpty()) << Text(heard);
    EXPECT_EQ(UiLines().filter("\tEnter Job ID\t").size(), 1) << Text(UiLines());
    EXPECT_FALSE(BlackBox().contains("Site 1: Program started."));
}

} // namespace
