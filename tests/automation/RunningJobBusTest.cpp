// A running job is not changed by another client (private bus, the station
// started by activation on the eight-site "RG-1080/8", slowed so that a job
// of eight takes seconds): while it runs, the members that would change the
// job are refused at once with their error and a status line (a job
// parameter as the engine refuses it during a run), the job runs to its end
// on its own data and its summary names that data; once it has ended the
// same members are taken again. The same holds while the
// operator's own run goes.
#include "PrivateBusTest.h"

#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <utility>
#include <gtest/gtest.h>

namespace {

// "<mode> <patA> <patB> <jobB> <aqx>". Client B (a connection of its own,
// with a job control and a programmer) calls each member of its table once a
// job runs, printing "during <member> <ok or the error's last name>", and
// again once the job has completed ("after ..."). The job is client A's
// (mode "client": A first saves jobB with patB, then loads patA and begins a
// job of eight) or the operator's (mode "operator": the engine presses
// Action once the station is up). A's monitor counts the sockets that passed
// and failed and prints them with the job's end. B's programmer job after
// the run asks for more devices than a job takes: taken, it ends at once.
const char kClients[] = R"(
import os
mode, patA, patB, jobB, aqx = sys.argv[1:6]
other = dbus.bus.BusConnection(os.environ['DBUS_SESSION_BUS_ADDRESS'])
serverB = dbus.Interface(other.get_object('com.corvane.Tarvo', '/com/corvane/Tarvo'), 'com.corvane.Tarvo.Server')
def of_b(cls):
    path = serverB.Create(cls, False)
    return dbus.Interface(other.get_object('com.corvane.Tarvo', path), 'com.corvane.Tarvo.' + cls), path
jcB, _ = of_b('CJobControl')
qxB, qxPath = of_b('CQxProgrammer')
calls = [
    ('SetDefaultConfiguration', lambda: jcB.SetDefaultConfiguration(timeout=30)),
    ('LoadQxFile', lambda: jcB.LoadQxFile(jobB, timeout=30)),
    ('LoadPatternFile', lambda: jcB.LoadPatternFile(patB, 1, timeout=30)),
    ('SetJobParameter', lambda: jcB.SetJobParameter('DeviceOptions.Operation', 'Program', timeout=30)),
    ('SetJobParameter-custom', lambda: jcB.SetJobParameter('DeviceCustomOptions.Blank Check', 'ENABLE', timeout=30)),
    ('LoadAqxFile', lambda: jcB.LoadAqxFile(aqx, timeout=30)),
    ('BeginJob', lambda: qxB.BeginJob(65536, jobB, timeout=30)),
]
def call_all(when):
    for name, call in calls:
        try:
            call()
            out = 'ok'
        except dbus.DBusException as e:
            out = e.get_dbus_name().split('.')[-1]
        print(when, name, out, flush=True)
count = {'passed': 0, 'failed': 0, 'during': False}
def socket(kind):
    def handler(*args):
        count[kind] = count.get(kind, 0) + 1
        # The first device has passed: the job runs, the next one in progress.
        if kind == 'passed' and not count['during']:
            count['during'] = True
            call_all('during')
    return handler
def complete(result):
    print('complete %d passed %d failed %d' % (result, count['passed'], count['failed']), flush=True)
    call_all('after')
def b_complete(result):
    print('B complete %d' % result, flush=True)
    loop.quit()
bus.add_signal_receiver(socket('passed'), 'NotifySocketPassed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(socket('failed'), 'NotifySocketFailed', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
bus.add_signal_receiver(complete, 'NotifyJobComplete', 'com.corvane.Tarvo.CJobMonitor', path=monitor)
other.add_signal_receiver(b_complete, 'NotifyJobComplete', 'com.corvane.Tarvo.CQxProgrammer', path=qxPath)
if mode == 'client':
    jc.LoadPatternFile(patB, 1, timeout=30)
    jc.SaveQxFile(jobB, timeout=30)
    jc.LoadPatternFile(patA, 1, timeout=30)
    jc.BeginJob(8)
GLib.timeout_add_seconds(90, loop.quit)
loop.run()
)";

// 256 bytes at address 0 in Intel HEX, each of them value.
QByteArray IntelHex(quint8 value)
{
    QByteArray out;
    for (int address = 0; address < 256; address += 16) {
        QByteArray record = QByteArray::fromHex(QByteArray::number(address, 16).rightJustified(4, '0'));
        record.prepend(char(16));
        record.append(char(0));
        record.append(QByteArray(16, char(value)));
        quint8 sum = 0;
        for (const char c : record)
            sum += quint8(c);
        record.append(char(quint8(-sum)));
        out += ':' + record.toHex().toUpper() + '\n';
    }
    return out + ":00000001FF\n";
}

class RunningJobBusTest : public PrivateBusTest
{
protected:
    void SetUp() override
    {
        PrivateBusTest::SetUp();
        SelectDeviceAtStart("AM27C512");
        QDir().mkpath(JobLogs());
    }

    void StartBus(const QString& faults)
    {
        QProcessEnvironment env = BusEnvironment();
        env.insert("TARVO_ENGINE_MODEL", "RG-1080/8");
        env.insert("TARVO_ENGINE_FAULTS", faults);
        env.insert("QXELOG", JobLogs());
        env.insert("USER", "station");
        StartDaemon(env);
    }
    // Ends the station and its bus: the next one starts afresh.
    void EndBus()
    {
        if (const qint64 pid = StationPid(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_address.clear();
    }

    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(tempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }
    QString JobLogs() const { return tempPath("joblogs"); }

    // The job summaries the black-box log holds: for each, its data pattern
    // file's name and checksum and its count of successful operations.
    QList<QStringList> Summaries() const
    {
        QList<QStringList> out;
        QString heading;
        QStringList pattern;
        for (const QString& line : BlackBox().split(QStringLiteral("\r\n"))) {
            const QString trimmed = line.trimmed();
            if (trimmed.endsWith(':') && !trimmed.contains('\t'))
                heading = trimmed;
            const QString label = trimmed.section('\t', 0, 0).trimmed();
            const QString value = line.section('\t', -1).trimmed();
            if (heading == QLatin1String("Data Pattern File:")
                && (label == QLatin1String("Name:") || label == QLatin1String("CSUM:")))
                pattern << value;
            if (label == QLatin1String("Successful operations:"))
                out << (std::exchange(pattern, {}) << value);
        }
        return out;
    }
};

std::string Text(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

TEST_F(RunningJobBusTest, ARunningJobIsNotChangedByAnotherClientAndTheMembersAreTakenOnceItEnds)
{
    const QString patA = WriteFile("patA.hex", IntelHex(0x5a));
    const QString patB = WriteFile("patB.hex", IntelHex(0xa5));
    const QString jobB = tempPath("jobB.qx");
    const QString aqx = WriteFile("handler.aqx", "[Handler]\n");

    // Each member B calls: its answer while the job runs, and once it has
    // ended (on a station in Manual mode: the handler's job file is the
    // mode error, as it always is there).
    const struct
    {
        const char* member;
        const char* during;
        const char* after;
    } members[] = {
        {"SetDefaultConfiguration", "JobRunning", "ok"},
        {"LoadQxFile", "JobRunning", "ok"},
        {"LoadPatternFile", "JobRunning", "ok"},
        // As the engine answers a parameter during its run, whichever
        // family it is of (an option row's is not the engine's).
        {"SetJobParameter", "CJOBCONTROL_E_UNSUPPORTEDPARAMNAME", "ok"},
        {"SetJobParameter-custom", "CJOBCONTROL_E_UNSUPPORTEDPARAMNAME", "ok"},
        {"LoadAqxFile", "JobRunning", "CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED"},
        {"BeginJob", "JobRunning", "ok"},
    };
    const struct
    {
        const char* mode;
        const char* faults;
    } runs[] = {
        {.mode = "client", .faults = "delay=100"},
        // The operator's run of eight, begun by the engine's start key.
        {.mode = "operator", .faults = "delay=100;start=300:1"},
    };
    SaveSettingValue("Tarvo", "Device", "NumDevices", "8");
    for (const auto& run : runs) {
        SCOPED_TRACE(run.mode);
        QFile::remove(EngineFolder() + "/DATALOG/BlackBox.log");
        QFile::remove(JobLogs() + "/JobSum.log");
        StartBus(run.faults);
        const ProcessResult r = RunPython({"-c", kJobClientPrelude + QString::fromLatin1(kClients),
                                           QString::fromLatin1(run.mode), patA, patB, jobB, aqx},
                                          120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList expected;
        for (const auto& m : members)
            expected << QStringLiteral("during %1 %2").arg(m.member, m.during);
        expected << "complete 0 passed 8 failed 0";
        for (const auto& m : members)
            expected << QStringLiteral("after %1 %2").arg(m.member, m.after);
        // Taken: the job of too many devices ends at once.
        expected << "B complete 154";
        EXPECT_EQ(Text(r.out.split('\n', Qt::SkipEmptyParts)), Text(expected));

        // Each refusal was a status line (the black-box log keeps them).
        const QString log = BlackBox();
        EXPECT_EQ(log.count("CJobControl Error: A job is already running."), 4) << log.toStdString();
        EXPECT_EQ(log.count("CQxProgrammer Error: A job is already running."), 1) << log.toStdString();
        // The run's summary and record are its own: all eight passed, the
        // client's job on the data it began with (0x5a in 256 bytes).
        const QList<QStringList> summaries = Summaries();
        ASSERT_FALSE(summaries.isEmpty()) << log.toStdString();
        const QStringList& summary = summaries.first();
        EXPECT_EQ(summary.last(), "8") << summary.join('|').toStdString();
        if (QLatin1String(run.mode) == QLatin1String("client")) {
            EXPECT_EQ(summary.join('|'), "patA.hex|00005A00|8");
        }
        const QStringList rows = JobRecordRows(JobLogs());
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(rows.first().contains(",8,0,0,0,0,0,0,0,0,0,0,0,0,100.00%,")) << rows.first().toStdString();
        EndBus();
    }
}

} // namespace
