// Settings store: the cost of what the game does on every scoring move (three keys and a
// flush), against a minimal baseline that writes the same bytes to a file and fsyncs it; and the
// same beside a full history of rounds (1,000 rows as settings values), a finished round's row
// and totals, and reading every row as the statistics screen does. Built twice: on SQLite
// (bench_store) and on the browser's key-value file store (bench_store_file).
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The directory is made on the first call and kept in a function-local static, so each benchmark
// and the clean-up in main get the same path.
std::string benchDir() {
    static const lumora_test::TempDir dir("lumora-bench");
    return dir.path();
}

void BM_SettingsThreeKeysAndFlush(benchmark::State& state) {
    // The singleton is dropped before the path is set and fetched again only afterwards; keep that
    // order when pointing the store at another file.
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath(benchDir() + "/settings.sqlite");
    auto* ud = eng::UserDefault::getInstance();
    int i = 0;
    for (auto _ : state) {
        // The two integers vary between iterations while the string stays the same: the 13th pass
        // writes 13 and 13 % 12 = 1.
        ud->setIntegerForKey("event_point_blance", ++i);
        ud->setIntegerForKey("event_current_id", i % 12);
        ud->setStringForKey("event_active_events", "3,2,5,1,");
        ud->flush();
    }
    eng::UserDefault::destroyInstance();
}
BENCHMARK(BM_SettingsThreeKeysAndFlush)->Unit(benchmark::kMicrosecond);

void BM_SettingsReadKey(benchmark::State& state) {
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath(benchDir() + "/settings.sqlite");
    auto* ud = eng::UserDefault::getInstance();
    // The key is stored and flushed before timing starts, so the loop measures reads of a key that
    // exists.
    ud->setIntegerForKey("high_score", 1234);
    ud->flush();
    for (auto _ : state)
        benchmark::DoNotOptimize(ud->getIntegerForKey("high_score"));
    eng::UserDefault::destroyInstance();
}
BENCHMARK(BM_SettingsReadKey)->Unit(benchmark::kMicrosecond);

// A store holding a full history: 1,000 rows of a typical length and the totals.
eng::UserDefault* storeWithFullHistory() {
    eng::UserDefault::destroyInstance();
    std::filesystem::remove(benchDir() + "/history.db");
    eng::UserDefault::setStorePath(benchDir() + "/history.db");
    auto* ud = eng::UserDefault::getInstance();
    for (int i = 0; i < 1000; ++i)
        ud->setStringForKey("round_history_" + std::to_string(i),
                            "1;" + std::to_string(i + 1) + ";2027-01-01T04:09:44Z;normal;;" +
                                std::to_string(1000 + i) + ";7;96;183;27;9");
    ud->setStringForKey("round_totals", "1;1000;1500000;183000;27000;1999;9;12");
    ud->flush();
    return ud;
}

void BM_SettingsThreeKeysAndFlushBesideAFullHistory(benchmark::State& state) {
    auto* ud = storeWithFullHistory();
    int i = 0;
    for (auto _ : state) {
        ud->setIntegerForKey("event_point_blance", ++i);
        ud->setIntegerForKey("event_current_id", i % 12);
        ud->setStringForKey("event_active_events", "3,2,5,1,");
        ud->flush();
    }
    eng::UserDefault::destroyInstance();
}
BENCHMARK(BM_SettingsThreeKeysAndFlushBesideAFullHistory)->Unit(benchmark::kMicrosecond);

// What a game over adds to its commit: one row written over the oldest, and the totals.
void BM_HistoryRowTotalsAndFlush(benchmark::State& state) {
    auto* ud = storeWithFullHistory();
    int i = 0;
    for (auto _ : state) {
        ++i;
        ud->setStringForKey("round_history_" + std::to_string(i % 1000),
                            "1;" + std::to_string(1000 + i) +
                                ";2027-01-01T04:09:44Z;normal;;1234;7;96;183;27;9");
        ud->setStringForKey("round_totals",
                            "1;" + std::to_string(1000 + i) + ";1500000;183000;27000;1999;9;12");
        ud->flush();
    }
    eng::UserDefault::destroyInstance();
}
BENCHMARK(BM_HistoryRowTotalsAndFlush)->Unit(benchmark::kMicrosecond);

// Opening the statistics reads every slot of the history.
void BM_ReadEveryHistoryRow(benchmark::State& state) {
    auto* ud = storeWithFullHistory();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(ud->getStringForKey("round_history_" + std::to_string(i)));
    eng::UserDefault::destroyInstance();
}
BENCHMARK(BM_ReadEveryHistoryRow)->Unit(benchmark::kMicrosecond);

// Baseline: the same payload written in place with one fsync.
void BM_BaselineWriteAndFsync(benchmark::State& state) {
    std::string path = benchDir() + "/baseline.bin";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string payload = "event_point_blance=1\nevent_current_id=1\nevent_active_events=3,2,5,1,\n";
    for (auto _ : state) {
        // Writing at offset 0 each time keeps the file at the 69 bytes of the payload, so after
        // the first pass fdatasync has no growth in size to record.
        if (pwrite(fd, payload.data(), payload.size(), 0) < 0) state.SkipWithError("write failed");
        fdatasync(fd);
    }
    close(fd);
}
BENCHMARK(BM_BaselineWriteAndFsync)->Unit(benchmark::kMicrosecond);

void BM_AtomicFileWrite(benchmark::State& state) {
    std::string path = benchDir() + "/ssai.ai";
    std::string payload(4096, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::FileUtils::getInstance()->writeStringToFile(payload, path));
}
BENCHMARK(BM_AtomicFileWrite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Needs to follow the runs, since the benchmarks keep their files in this directory.
    std::filesystem::remove_all(benchDir());
    return 0;
}
