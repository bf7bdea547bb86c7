// Frame reader and decoder under arbitrary bytes: the first byte picks how the rest is split
// into reads, so one input also covers frames cut at odd places.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codec/Frame.h"

using namespace game::codec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 64;
    ++data;
    --size;

    FrameReader reader;
    for (std::size_t at = 0; at < size && !reader.failed(); at += step) {
        reader.feed(std::span(data + at, std::min(step, size - at)));
        Frame f;
        FrameReader::Status s;
        while ((s = reader.next(f)) == FrameReader::Status::Frame) {
            if (f.id.size() != 3 || f.sequence.size() != 3)
                std::abort();
            // Whatever decodes must encode to bytes that decode again.
            if (f.body && !decode(encode(*f.body)))
                std::abort();
        }
        if (reader.buffered() > kHeaderBytes + kMaxBodyBytes + step)
            std::abort();
        if (s == FrameReader::Status::Error && reader.error().empty())
            std::abort();
    }
    // The whole input as one body as well, for the decoder alone.
    if (auto v = decode(std::span(data, size)))
        (void)encode(*v);
    return 0;
}
