// Reading a sealed job file of many keys (JobFile::Parse): 1,000, 10,000
// and 100,000 keys in one section, and sections of one key each (up to
// 60,000, about the most the bound of a job's text lets it hold),
// with the time per key, which should stay flat (reading grows with the
// size of the file, not with its square). A job the station writes holds a
// few hundred keys.
//
// bench_job_file_keys [google benchmark flags]

#include "JobFile.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray ManyKeys(int count, int perSection)
{
    JobFile job;
    job.Set(QStringLiteral("JobInfo"), QStringLiteral("QXType"), QStringLiteral("SK"));
    for (int i = 0; i < count; ++i)
        job.Set(QStringLiteral("Extra%1").arg(i / perSection), QStringLiteral("Key%1").arg(i), QStringLiteral("value"));
    return job.Serialize();
}

void Parse(benchmark::State& state, int perSection)
{
    const QByteArray bytes = ManyKeys(int(state.range(0)), perSection);
    for (auto _ : state) {
        QString reason;
        if (!JobFile::Parse(bytes, reason)) {
            state.SkipWithError(qPrintable(reason));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["per_key"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseKeysOfOneSection(benchmark::State& state)
{
    Parse(state, int(state.range(0)));
}

void BM_ParseSectionsOfOneKey(benchmark::State& state)
{
    Parse(state, 1);
}

} // namespace

BENCHMARK(BM_ParseKeysOfOneSection)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// 60,000 such sections are about the most a job's text holds.
BENCHMARK(BM_ParseSectionsOfOneKey)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
