// Reading a settings hive whose one key holds many values, or many subkeys:
// the text a start-up reads from the registry's file, parsed into the key
// tree and written out again, for 1,000 to 100,000 entries, with the time per
// entry (which should stay flat: reading and writing grow with the size of the
// file, not with its square).
// And a settings key of 80,000 values (against one of 10) loaded from the
// hive file (a temporary TARVO_REGISTRY_DIR): its names listed, as start-up
// looks at the station's configuration, and every value read by its name, as
// the settings store reads a whole key.
//
// bench_hive [google benchmark flags]

#include "platform/RegistryHive.h"
#include "settings/SettingsStore.h"
#include "settings/cRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray ManyValues(int count, const QByteArray& path = "Software\\Corvane\\Tarvo\\Bulk")
{
    QByteArray text = "Corvane registry hive 1\n\n[" + path + "]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=sz:\"" + QByteArray::number(i) + "\"\n";
    return text;
}

QByteArray ManySubkeys(int count)
{
    QByteArray text = "Corvane registry hive 1\n";
    for (int i = 0; i < count; ++i)
        text += "\n[Software\\Corvane\\Tarvo\\Bulk\\Key" + QByteArray::number(i) + "]\n\"v\"=dword:00000001\n";
    return text;
}

// The time per entry, as a counter beside the whole time.
void PerEntry(benchmark::State& state, int entries)
{
    state.counters["per_entry"] = benchmark::Counter(
        double(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Parse(benchmark::State& state, const QByteArray& text)
{
    for (auto _ : state) {
        QString error;
        auto root = reg::hive::Parse(text, &error);
        if (!root)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    PerEntry(state, int(state.range(0)));
}

void BM_ParseManyValues(benchmark::State& state)
{
    Parse(state, ManyValues(int(state.range(0))));
}

void BM_ParseManySubkeys(benchmark::State& state)
{
    Parse(state, ManySubkeys(int(state.range(0))));
}

// The tree written out again as the hive file's text, as every change that
// is saved writes it.
void BM_SerializeManyValues(benchmark::State& state)
{
    QString error;
    const auto root = reg::hive::Parse(ManyValues(int(state.range(0))), &error);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg::hive::Serialize(*root));
    PerEntry(state, int(state.range(0)));
}

// A settings key of many values in a hive file, found afresh in each round
// (a comment line comes and goes) so that the registry reads and parses it
// again, as a fresh start does; read(count) reads the key and answers whether
// it found every value.
template <class Read>
void LoadKey(benchmark::State& state, Read read)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    qputenv("TARVO_REGISTRY_DIR", QFile::encodeName(dir.path()));
    const QString file = QDir(dir.path()).filePath(QStringLiteral("HKCU.reg"));
    const QByteArray text = ManyValues(count, "Software\\Corvane\\Tarvo\\Configuration");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(text + (++round % 2 ? "; again\n" : "")) < 0) {
            state.SkipWithError("cannot write the hive file");
            break;
        }
        out.close();
        state.ResumeTiming();
        if (!read(count))
            state.SkipWithError("the key's values were not all found");
    }
    qunsetenv("TARVO_REGISTRY_DIR");
    PerEntry(state, count);
}

// As start-up looks at the station's configuration: the names listed.
void BM_ListKeyOfManyValues(benchmark::State& state)
{
    LoadKey(state, [](int count) {
        cRegistry registry;
        OpenSettingsKey(registry, QStringLiteral("Tarvo"), QStringLiteral("Configuration"));
        QStringList names;
        qint32 found = 0;
        registry.EnumerateValues(names, found);
        return found == count;
    });
}

// As the settings store reads a whole key: the names listed and every value
// read by its name.
void BM_ReadKeyOfManyValues(benchmark::State& state)
{
    LoadKey(state, [](int count) {
        const std::optional<SettingsTable> table =
            GetAllSettingValues(QStringLiteral("Tarvo"), QStringLiteral("Configuration"));
        return table && table->size() == count;
    });
}

} // namespace

BENCHMARK(BM_ParseManyValues)->Arg(1000)->Arg(10000)->Arg(80000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseManySubkeys)->Arg(1000)->Arg(10000)->Arg(80000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeManyValues)->Arg(1000)->Arg(10000)->Arg(80000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListKeyOfManyValues)->Arg(10)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadKeyOfManyValues)->Arg(10)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
