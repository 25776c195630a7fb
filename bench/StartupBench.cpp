// Start-up of the whole station, headless, against two plain Qt Widgets
// programs started the same way: an empty window, and the yardstick (a
// window with a menu bar, a status bar, tabs, labels and a line edit). Each
// program is timed from exec until it reports its main window shown (and,
// apart, until it has closed again), in turn, and the medians and the
// station's ratios to both are printed. The processor time each program
// used (user and system, as the kernel counts it for a reaped child) is
// printed too: on a busy machine it moves less than the times on the clock.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {
struct Times
{
    double shown = 0;
    double ended = 0;
    double cpu = 0;
};

// User and system time of the reaped children so far, in milliseconds.
double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Times RunOnce(const QString& program, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    const double cpuBefore = ChildrenCpuMs();
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    Times times;
    while (times.shown == 0 && p.waitForReadyRead(60000)) {
        if (p.readAllStandardOutput().contains("shown"))
            times.shown = double(t.nsecsElapsed()) / 1e6;
    }
    p.waitForFinished(60000);
    times.ended = double(t.nsecsElapsed()) / 1e6;
    times.cpu = ChildrenCpuMs() - cpuBefore;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return times;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Puts count values into the configuration key of the hive file, in its
// text form.
bool AddConfigurationValues(const QString& hiveFile, int count)
{
    QFile file(hiveFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    file.close();
    const QByteArray key = "\n[Software\\Corvane\\Tarvo\\Configuration]\n";
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return false;
    QByteArray values;
    for (int i = 0; i < count; ++i)
        values += "\"Value" + QByteArray::number(i) + "\"=sz:\"" + QByteArray::number(i) + "\"\n";
    text.insert(at + key.size(), values);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Appends a section of count keys to one of the engine's settings files
// (made when missing): "[Faults]" entries that plan a failure for devices no
// run reaches, or "[Bench]" keys nothing reads.
bool AddEngineKeys(const QString& file, const QByteArray& section, const QByteArray& key, const QByteArray& value,
                   int count)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray text = "\n[" + section + "]\n";
    for (int i = 1; i <= count; ++i)
        text += key + QByteArray::number(i) + '=' + value + '\n';
    return f.write(text) == text.size();
}

// A hive file of a user whose settings hold one other key of count values,
// and nothing of the station's yet.
bool WriteForeignHive(const QString& folder, int count)
{
    QByteArray text = "Corvane registry hive 1\n\n[Software]\n\n[Software\\Other]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=sz:\"some text for value " + QByteArray::number(i) + "\"\n";
    QFile file(folder + "/HKCU.reg");
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // bench_startup [runs] [algorithm database]
    // (TARVO_BENCH_CONFIGURATION_VALUES: values added to the configuration;
    // TARVO_BENCH_FAULTPLAN_KEYS, TARVO_BENCH_ENGINE_INI_KEYS: keys added to
    // the engine's faultplan.ini and engine.ini)
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString database = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Another build's programs (a before-and-after of a change) may be timed
    // by naming their folder.
    const QString bin = qEnvironmentVariableIsSet("TARVO_BENCH_BIN_DIR") ? qEnvironmentVariable("TARVO_BENCH_BIN_DIR")
                                                                         : QStringLiteral(TARVO_BIN_DIR);
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVO_REGISTRY_DIR", dir.path() + "/registry");
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("TARVO_UI_SCRIPT", "/dev/null");
    env.insert("TARVO_TEST_CLOSE_AFTER_MS", "0");
    env.insert("TARVO_REPORT_SHOWN", "1");
    if (!database.isEmpty())
        env.insert("TARVO_ENGINE_DB", database);

    // TARVO_BENCH_FRESH_HIVE_VALUES: the first start of a fresh station whose
    // hive holds another key of that many values (each setting the first
    // start writes goes to that hive), timed apart before the usual runs.
    if (const int foreign = qEnvironmentVariableIntValue("TARVO_BENCH_FRESH_HIVE_VALUES"); foreign > 0) {
        std::vector<double> firstShown, laterShown;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir fresh;
            QProcessEnvironment freshEnv = env;
            for (const char* name : {"TARVO_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
                freshEnv.insert(name, fresh.path() + "/" + name);
            QDir().mkpath(fresh.path() + "/XDG_RUNTIME_DIR");
            if (!WriteForeignHive(fresh.path() + "/TARVO_REGISTRY_DIR", foreign)) {
                std::fprintf(stderr, "cannot write a hive of %d values\n", foreign);
                return 1;
            }
            firstShown.push_back(RunOnce(bin + "/tarvo", freshEnv).shown);
            laterShown.push_back(RunOnce(bin + "/tarvo", freshEnv).shown);
        }
        std::printf("on a hive holding another key of %d values, exec to window shown: first start %.1f ms, "
                    "the start after it %.1f ms (medians over %d runs)\n",
                    foreign, Median(firstShown), Median(laterShown), runs);
    }
    RunOnce(bin + "/tarvo", env); // first start registers the companions and makes the folders
    // A station whose configuration key holds many more values (a settings
    // hive grown large): TARVO_BENCH_CONFIGURATION_VALUES of them.
    const int values = qEnvironmentVariableIntValue("TARVO_BENCH_CONFIGURATION_VALUES");
    if (values > 0 && !AddConfigurationValues(dir.path() + "/registry/HKCU.reg", values)) {
        std::fprintf(stderr, "cannot add %d values to the station's configuration\n", values);
        return 1;
    }
    const QString engineFolder = dir.path() + "/data/Corvane/QXEngine";
    const int planKeys = qEnvironmentVariableIntValue("TARVO_BENCH_FAULTPLAN_KEYS");
    if (planKeys > 0 && !AddEngineKeys(engineFolder + "/faultplan.ini", "Faults", "device.", "7", planKeys)) {
        std::fprintf(stderr, "cannot add %d keys to the fault plan\n", planKeys);
        return 1;
    }
    const int iniKeys = qEnvironmentVariableIntValue("TARVO_BENCH_ENGINE_INI_KEYS");
    if (iniKeys > 0 && !AddEngineKeys(engineFolder + "/engine.ini", "Bench", "key", "value", iniKeys)) {
        std::fprintf(stderr, "cannot add %d keys to engine.ini\n", iniKeys);
        return 1;
    }
    std::vector<double> stationShown, emptyShown, yardShown, stationEnded, emptyEnded, yardEnded;
    std::vector<double> stationCpu, emptyCpu, yardCpu;
    for (int i = 0; i < runs; ++i) {
        const Times s = RunOnce(bin + "/tarvo", env);
        const Times e = RunOnce(bin + "/bench_empty_window", env);
        const Times y = RunOnce(bin + "/bench_yardstick_window", env);
        stationShown.push_back(s.shown);
        stationEnded.push_back(s.ended);
        emptyShown.push_back(e.shown);
        emptyEnded.push_back(e.ended);
        yardShown.push_back(y.shown);
        yardEnded.push_back(y.ended);
        stationCpu.push_back(s.cpu);
        emptyCpu.push_back(e.cpu);
        yardCpu.push_back(y.cpu);
    }
    const double s = Median(stationShown), e = Median(emptyShown), y = Median(yardShown);
    const double se = Median(stationEnded), ee = Median(emptyEnded), ye = Median(yardEnded);
    const double sc = Median(stationCpu), ec = Median(emptyCpu), yc = Median(yardCpu);
    std::printf("medians over %d runs%s:\n"
                "  exec to window shown: station %.1f ms, yardstick %.1f ms, empty window %.1f ms\n"
                "    station/yardstick %.2f, station/empty %.2f\n"
                "  exec to closed again: station %.1f ms, yardstick %.1f ms, empty window %.1f ms\n"
                "    station/yardstick %.2f, station/empty %.2f\n"
                "  processor time, exec to exit: station %.1f ms, yardstick %.1f ms, empty window %.1f ms\n"
                "    station/yardstick %.2f, station/empty %.2f\n",
                runs, database.isEmpty() ? "" : qPrintable(" with " + database), s, y, e, s / y, s / e, se, ye, ee,
                se / ye, se / ee, sc, yc, ec, sc / yc, sc / ec);
    return 0;
}
