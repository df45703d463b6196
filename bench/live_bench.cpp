// The companion's answer to a key: from the key to the frame's bytes in
// memory (the record edited and kept, the answer, the layout, the escape
// sequences), for records of 1,000 and 65,536 battles that the sequence
// fits ("slipped" 0), and for the same records with one battle written
// wrong (1), or every 50th (2), where the slips are searched as well.
// Goals: 2 ms and 20 ms a key.
//
//   build/bench/bench/skirmcast_live_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/live/record_store.hpp"
#include "app/live/screen.hpp"
#include "app/live/session.hpp"
#include "app/run.hpp"
#include "app/storage.hpp"
#include "model/battle_random.hpp"
#include "predict/answer.hpp"

namespace skirmcast::live {
namespace {

// The battles the sequence brings from `start` on, as a player records them.
std::string recordFrom(std::int32_t start, std::int32_t battles) {
    std::string record;
    for (std::int32_t i = 0; i < battles; ++i) {
        record.push_back(static_cast<char>('A' + normalFormation(drawValue(start + i))));
    }
    return record;
}

// Battles written as formations the sequence did not bring: one in the
// middle (a slip the finder names), or every 50th (nothing near fits).
std::string withSlips(std::string record, bool many) {
    const std::size_t step = many ? 50 : record.size();
    for (std::size_t at = many ? 25 : record.size() / 2; at < record.size(); at += step) {
        record[at] = record[at] == 'A' ? 'B' : 'A';
    }
    return record;
}

void keyToFrame(benchmark::State& state) {
    const auto battles = static_cast<std::int32_t>(state.range(0));
    const auto slipped = state.range(1);
    // One battle short: the keys alternate between adding the last and
    // taking it back, so that every key changes the record.
    std::string record = recordFrom(0x1234, battles);
    if (slipped != 0) {
        record = withSlips(record, slipped == 2);
    }
    const char last = record.back();
    record.pop_back();

    WorkingStorage storage;
    if (!acquireStorage(storage, std::calloc, std::free)) {
        state.SkipWithError("no memory");
        return;
    }
    auto scratch = std::make_unique<AnswerScratch>();
    Answer answer;
    MemoryStore store;
    Session session(record, &store);
    const PredictionOptions options;
    std::size_t bytes = 0;
    bool adding = true;
    for (auto _ : state) {
        session.press(adding ? characterKey(last) : Key{KeyCode::kBackspace});
        adding = !adding;
        session.save();
        answerRecord(session.record(), options, predictionBuffers(storage), *scratch, answer);
        std::array<Fix, kMaxFixes> fixes{};
        session.offerFixes(fixes.data(), fixesOf(answer, fixes), session.record());
        const std::string frame = serializeFrame(composeMain(&answer, session, {}, 80, 24, TextForm::kUtf8));
        bytes += frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["candidates"] = answer.count;
    state.counters["frameBytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    releaseStorage(storage, std::free);
}
BENCHMARK(keyToFrame)
    ->ArgNames({"battles", "slipped"})
    ->ArgsProduct({{1000, 65536}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The record kept on disk after a key: a new file, flushed, renamed over
// the old one.
void saveToDisk(benchmark::State& state) {
    // In the system's temporary folder (TMPDIR), on the disk it stands for.
    std::string folder = (std::filesystem::temp_directory_path() / "skirmcast-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    FileStore store(folder);
    const std::string record = recordFrom(0, static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        if (!store.save(record)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(saveToDisk)->ArgName("battles")->Arg(1000)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skirmcast::live

BENCHMARK_MAIN();
