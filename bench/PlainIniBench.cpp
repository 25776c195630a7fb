// The simulations' settings files (engine.ini, faultplan.ini): a section of
// 1,000, 10,000 and 100,000 keys read from its text, and the value of every
// key looked up, with the time per key (which should stay flat: reading grows
// with the size of the file, not with its square). And the same keys written
// out again.
//
// bench_plain_ini [google benchmark flags]

#include "simplan/PlainIni.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray ManyKeys(int count)
{
    QByteArray text = "[Faults]\n";
    for (int i = 0; i < count; ++i)
        text += "device." + QByteArray::number(i) + '=' + QByteArray::number(i % 40) + "@program\n";
    return text;
}

void PerKey(benchmark::State& state)
{
    state.counters["per_key"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadManyKeys(benchmark::State& state)
{
    const QByteArray text = ManyKeys(int(state.range(0)));
    const QString section = QStringLiteral("Faults");
    for (auto _ : state) {
        const simplan::PlainIni ini = simplan::PlainIni::Parse(text);
        qsizetype found = 0;
        for (const QString& key : ini.Keys(section))
            found += ini.Text(section, key).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    PerKey(state);
}

void BM_WriteManyKeys(benchmark::State& state)
{
    const simplan::PlainIni read = simplan::PlainIni::Parse(ManyKeys(int(state.range(0))));
    const QString section = QStringLiteral("Faults");
    const QStringList keys = read.Keys(section);
    for (auto _ : state) {
        simplan::PlainIni ini;
        for (const QString& key : keys)
            ini.Set(section, key, read.Text(section, key));
        benchmark::DoNotOptimize(ini.Serialised());
    }
    PerKey(state);
}

} // namespace

BENCHMARK(BM_ReadManyKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteManyKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
