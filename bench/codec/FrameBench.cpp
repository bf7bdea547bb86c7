// Frames per second through the codec for a reply body of about 200 bytes, the common size.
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

} // namespace
