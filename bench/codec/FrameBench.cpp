// Frames per second through the codec for a reply body of about 200 bytes, the common size,
// and the parts of a decode.
#include <vector>

#include <benchmark/benchmark.h>

#include "codec/Frame.h"

using namespace game::codec;

namespace {

Value typicalBody()
{
    Value list = Value::array();
    for (int i = 0; i < 4; ++i)
        list.push_back({{"ptTaskId", 1000 + i}, {"ptCurProcess", 3 * i}, {"ptStatus", i % 3}});
    return {{"retStatus", 1}, {"retMsg", ""}, {"retResult", {{"list", list}, {"curround", 2},
        {"finishedTaskNum", 5}, {"alreadyTakeAwards", {1, 2}}}}};
}

void BM_EncodeFrame(benchmark::State& state)
{
    const Value body = typicalBody();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto frame = encodeFrame(903, 42, body);
        bytes += frame->size();
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["body_bytes"] = static_cast<double>(encode(body).size());
}
BENCHMARK(BM_EncodeFrame);

void BM_DecodeFrame(benchmark::State& state)
{
    const Bytes frame = *encodeFrame(903, 42, typicalBody());
    FrameReader reader;
    for (auto _ : state) {
        reader.feed(frame);
        Frame f;
        if (reader.next(f) != FrameReader::Status::Frame)
            state.SkipWithError("frame not read");
        benchmark::DoNotOptimize(f);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_DecodeFrame);

// Where a decoded frame's time goes: building the body's Value, a plain deep copy of it, and
// freeing it. Values are kept in batches so each part is timed apart from the others.
constexpr std::size_t kBatch = 1000;

// Times make() alone: what it returns is kept, and freed in batches with the clock stopped.
template <class Make> void keepEach(benchmark::State& state, Make make)
{
    std::vector<Value> kept;
    kept.reserve(kBatch);
    for (auto _ : state) {
        if (kept.size() == kBatch) {
            state.PauseTiming();
            kept.clear();
            state.ResumeTiming();
        }
        kept.push_back(make());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DecodeBodyOnly(benchmark::State& state)
{
    const Bytes body = encode(typicalBody());
    keepEach(state, [&] { return std::move(*decode(body)); });
}
BENCHMARK(BM_DecodeBodyOnly);

void BM_CopyBody(benchmark::State& state)
{
    const Value body = typicalBody();
    keepEach(state, [&] { return body; });
}
BENCHMARK(BM_CopyBody);

void BM_FreeBody(benchmark::State& state)
{
    const Value body = typicalBody();
    std::vector<Value> kept;
    kept.reserve(kBatch);
    for (auto _ : state) {
        if (kept.empty()) {
            state.PauseTiming();
            kept.assign(kBatch, body);
            state.ResumeTiming();
        }
        kept.pop_back();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeBody);

} // namespace
