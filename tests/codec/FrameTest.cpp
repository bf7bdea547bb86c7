/*
 * Checks the frame writer against exact wire bytes, then the reader against streams that are
 * joined, split, cut short or corrupted. A frame is a four-byte big-endian length, the id and the
 * sequence as packed three-digit texts, and an optional packed body; the length counts what
 * follows it. The stream tests build their good frames with encodeFrame, so they lean on the
 * byte-exact tests before them.
 */
#include "codec/Frame.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/codec/HexBytes.h"

namespace game::codec {
namespace {

using test::fromHex;
using test::toHex;

// Feeds bytes in pieces of `step` and collects every frame until NeedMore or Error.
struct Drain {
    std::vector<Frame> frames;
    FrameReader::Status last = FrameReader::Status::NeedMore;
};

// The reader belongs to the caller, who can inspect its held bytes and error afterwards. A step
// larger than the input delivers everything in one read.
Drain readAll(FrameReader& reader, const Bytes& bytes, std::size_t step)
{
    Drain d;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        const std::size_t n = std::min(step, bytes.size() - at);
        reader.feed(std::span(bytes.data() + at, n));
        Frame f;
        // One read can complete several frames, so the reader is drained before the next feed.
        while ((d.last = reader.next(f)) == FrameReader::Status::Frame)
            d.frames.push_back(f);
        if (d.last == FrameReader::Status::Error)
            break;
    }
    return d;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(Frame, HeartbeatWithSequenceSevenIsTwelveBytes)
{
    EXPECT_EQ(toHex(*encodeFrame(101, 7)), "00000008a3313031a3303037");
}

TEST(Frame, WorshipRequestCarriesItsBody)
{
    // Length 0f is 15: four bytes each for id and sequence, seven for the body. Sequence 12 is
    // padded to "012".
    EXPECT_EQ(toHex(*encodeFrame(181, 12, Value{{"topn", 2}})), "0000000fa3313831a330313281a4746f706e02");
}

TEST(Frame, BareNumberAndTextBodiesArePackedAsThemselves)
{
    EXPECT_EQ(toHex(*encodeFrame(213, 1, Value(5))), "00000009a3323133a330303105");
    EXPECT_EQ(toHex(*encodeFrame(214, 1, Value("ab"))), "0000000ba3323134a3303031a26162");
}

TEST(Frame, RefusesIdsAndSequencesOutsideThreeDigitsAndOversizedBodies)
{
    EXPECT_FALSE(encodeFrame(99, 1));
    EXPECT_FALSE(encodeFrame(1000, 1));
    EXPECT_FALSE(encodeFrame(101, -1));
    EXPECT_FALSE(encodeFrame(101, 1000));
    // Both values are inclusive ends of their ranges, the neighbours 1000 and -1 being refused
    // above.
    EXPECT_TRUE(encodeFrame(999, 0));

    // A str32 head is 5 bytes, so this text fills the body limit exactly.
    EXPECT_TRUE(encodeFrame(241, 1, Value(std::string(kMaxBodyBytes - 5, 'x'))));
    // One character more makes head and text kMaxBodyBytes + 1 bytes.
    EXPECT_FALSE(encodeFrame(241, 1, Value(std::string(kMaxBodyBytes - 4, 'x'))));
}

class FrameStream : public ::testing::Test {
protected:
    Bytes heartbeat = *encodeFrame(101, 7);
    Bytes worship = *encodeFrame(181, 12, Value{{"topn", 2}});
    Bytes reply = *encodeFrame(150, 999, Value{{"retStatus", 1}, {"retResult", {{"maxstage", 12}}}});
    FrameReader reader;
};

TEST_F(FrameStream, SeveralFramesInOneRead)
{
    const Drain d = readAll(reader, concat({heartbeat, worship, reply}), 1 << 16);
    ASSERT_EQ(d.frames.size(), 3u);
    EXPECT_EQ(d.frames[0].id, "101");
    EXPECT_EQ(d.frames[0].sequence, "007");
    EXPECT_FALSE(d.frames[0].body);
    EXPECT_EQ(d.frames[1].idNumber(), 181);
    EXPECT_EQ(d.frames[1].sequenceNumber(), 12);
    EXPECT_EQ(*d.frames[1].body, (Value{{"topn", 2}}));
    EXPECT_EQ((*d.frames[2].body)["retResult"]["maxstage"], 12);
    EXPECT_EQ(d.last, FrameReader::Status::NeedMore);
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST_F(FrameStream, SplitAtEveryStepGivesTheSameFrames)
{
    const Bytes all = concat({worship, heartbeat, reply});
    // Steps 1 to 3 cut inside the length field, and 11 stops one byte short of the sequence's end.
    // With 13, the second piece holds the last 6 bytes of the 19-byte first frame and the first 7
    // of the next.
    for (std::size_t step : {1u, 2u, 3u, 5u, 11u, 13u}) {
        FrameReader r;
        const Drain d = readAll(r, all, step);
        ASSERT_EQ(d.frames.size(), 3u) << "step " << step;
        EXPECT_EQ(d.frames[0].id, "181");
        EXPECT_EQ(d.frames[1].id, "101");
        EXPECT_EQ(d.frames[2].id, "150");
        EXPECT_EQ(r.buffered(), 0u);
    }
}

TEST_F(FrameStream, PeerClosingMidFrameLeavesOnlyTheHeldBytes)
{
    // Fourteen of 19 bytes: length, id, sequence and the first two bytes of the body.
    const Bytes cut(worship.begin(), worship.begin() + 14);
    const Drain d = readAll(reader, concat({heartbeat, cut}), 1 << 16);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.last, FrameReader::Status::NeedMore);
    EXPECT_EQ(reader.buffered(), 14u);
    reader.reset();
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST_F(FrameStream, GarbageAfterAValidFrameIsAStickyError)
{
    // Read as a length, deadbeef is over three billion, far past the limit. The whole frame before
    // it must still be delivered.
    const Drain d = readAll(reader, concat({worship, fromHex("deadbeef0102030405060708")}), 1 << 16);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.last, FrameReader::Status::Error);
    EXPECT_NE(reader.error().find("length"), std::string::npos) << reader.error();

    // Nothing after the break is trusted, not even a good frame.
    reader.feed(heartbeat);
    Frame f;
    EXPECT_EQ(reader.next(f), FrameReader::Status::Error);
    // Bytes fed after the error are not kept, so a broken stream cannot grow the buffer; reset()
    // is what makes the reader usable again.
    EXPECT_EQ(reader.buffered(), 0u);

    reader.reset();
    reader.feed(heartbeat);
    EXPECT_EQ(reader.next(f), FrameReader::Status::Frame);
}

TEST_F(FrameStream, BadLengthIsRefusedBeforeTheRestArrives)
{
    // Only the length field is at hand: a claimed 1 MiB + 1 must not be waited for.
    Frame f;
    reader.feed(fromHex("00100001"));
    EXPECT_EQ(reader.next(f), FrameReader::Status::Error);

    FrameReader atLimit;
    // Exactly 1 MiB is still allowed, so the reader waits for the rest of the body.
    atLimit.feed(fromHex("00100000a3313031a3303031"));
    EXPECT_EQ(atLimit.next(f), FrameReader::Status::NeedMore);

    FrameReader tooShort;
    // Id and sequence alone take 8 bytes, so 7 can never hold a frame.
    tooShort.feed(fromHex("00000007"));
    EXPECT_EQ(tooShort.next(f), FrameReader::Status::Error);
}

TEST_F(FrameStream, SequenceThatIsNotThreeDigitsIsRefused)
{
    Frame f;
    // The last byte, 4a, is the letter J. Length and id are valid, so the sequence "00J" alone
    // causes the refusal.
    reader.feed(fromHex("00000008a3313031a330304a"));
    EXPECT_EQ(reader.next(f), FrameReader::Status::Error);
    EXPECT_NE(reader.error().find("sequence"), std::string::npos) << reader.error();
}

TEST_F(FrameStream, LargeBodyOverManyReadsStaysBounded)
{
    const Bytes big = *encodeFrame(500, 1, Value{{"peContent", std::string(300000, 'm')}});
    std::size_t most = 0;
    for (std::size_t at = 0; at < big.size(); at += 4096) {
        reader.feed(std::span(big.data() + at, std::min<std::size_t>(4096, big.size() - at)));
        // Measured between feed and next, when the buffer is at its fullest for this read.
        most = std::max(most, reader.buffered());
        Frame f;
        const auto s = reader.next(f);
        // Every read but the last leaves the frame incomplete; the last must yield it at once.
        if (at + 4096 < big.size())
            ASSERT_EQ(s, FrameReader::Status::NeedMore);
        else
            EXPECT_EQ(s, FrameReader::Status::Frame);
    }
    EXPECT_LE(most, big.size());
    EXPECT_EQ(reader.buffered(), 0u);
}

} // namespace
} // namespace game::codec
