/*
 * Pins the encoder to exact bytes on both sides of its form boundaries and checks that the decoder
 * takes more forms than the encoder writes. Encoding uses signed integers, never str8, writes an
 * empty object as an empty array and turns an array with holes into a map keyed from 1. Decoding
 * also accepts unsigned, str8, binary and extension forms, makes number and boolean keys into
 * texts, and refuses input that is not exactly one value or nests too deep.
 */
#include "codec/MsgPack.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/codec/HexBytes.h"

namespace game::codec {
namespace {

using test::fromHex;
using test::toHex;

TEST(MsgPack, EncodesAMapAndDecodesItBack)
{
    const Value body = {{"topn", 2}};
    const Bytes bytes = encode(body);
    // 81 heads a map of one pair, a4 a text of four bytes, and 02 is the number itself.
    EXPECT_EQ(toHex(bytes), "81a4746f706e02");
    EXPECT_EQ(decode(bytes), body);
}

struct EncodeCase {
    const char* name;
    Value value;
    std::string hexPrefix; // the bytes expected at the start (whole when short)
    std::size_t size;      // total encoded size
};

// The letter x is byte 78, which is what follows the head in expected prefixes such as "bf78".
std::string repeat(std::size_t n) { return std::string(n, 'x'); }

// Numbers up to 127 take one byte each, so 16 elements after a three-byte array16 head make 19
// bytes. The first element is the 00 seen after the head.
Value countingArray(int n)
{
    Value a = Value::array();
    for (int i = 0; i < n; ++i)
        a.push_back(i);
    return a;
}

Value objectOf(int n)
{
    Value o = Value::object();
    // Counting from 100 keeps each key at four characters. An entry is then a one-byte text head,
    // four key bytes and a one-byte 0, the 6 bytes per entry in the expected sizes.
    for (int i = 0; i < n; ++i)
        o["k" + std::to_string(100 + i)] = 0;
    return o;
}

class EncodeBoundary : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeBoundary, WritesTheGameForm)
{
    const EncodeCase& c = GetParam();
    const Bytes bytes = encode(c.value);
    // Only as many digits as the case lists are compared; the size check covers the rest of a long
    // value. For 65535 characters that is a three-byte head plus the text, 65538.
    EXPECT_EQ(toHex(bytes).substr(0, c.hexPrefix.size()), c.hexPrefix) << c.name;
    EXPECT_EQ(bytes.size(), c.size) << c.name;
}

// Each pair straddles a form boundary; the unsigned forms and str8 must never appear.
INSTANTIATE_TEST_SUITE_P(Forms, EncodeBoundary, ::testing::Values(
    EncodeCase{"fixstr 31", repeat(31), "bf78", 32},
    EncodeCase{"str16 32, never str8", repeat(32), "da002078", 35},
    EncodeCase{"str16 65535", repeat(65535), "daffff", 65538},
    EncodeCase{"str32 65536", repeat(65536), "db00010000", 65541},
    EncodeCase{"fixint 127", 127, "7f", 1},
    EncodeCase{"int16 128, never uint8", 128, "d10080", 3},
    EncodeCase{"int16 255", 255, "d100ff", 3},
    EncodeCase{"int16 32767", 32767, "d17fff", 3},
    EncodeCase{"int32 32768, never uint16", 32768, "d200008000", 5},
    EncodeCase{"int32 65535", 65535, "d20000ffff", 5},
    EncodeCase{"int64 2^31", std::int64_t{1} << 31, "d30000000080000000", 9},
    EncodeCase{"int64 max", std::numeric_limits<std::int64_t>::max(), "d37fffffffffffffff", 9},
    EncodeCase{"negative fixint -32", -32, "e0", 1},
    EncodeCase{"int8 -33", -33, "d0df", 2},
    EncodeCase{"int8 -128", -128, "d080", 2},
    EncodeCase{"int16 -129", -129, "d1ff7f", 3},
    EncodeCase{"int16 -32768", -32768, "d18000", 3},
    EncodeCase{"int32 -32769", -32769, "d2ffff7fff", 5},
    EncodeCase{"int32 min", std::numeric_limits<std::int32_t>::min(), "d280000000", 5},
    EncodeCase{"int64 below int32", std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1, "d3ffffffff7fffffff", 9},
    EncodeCase{"unsigned json 200 still signed", std::uint64_t{200}, "d100c8", 3},
    EncodeCase{"whole double is an integer", 32768.0, "d200008000", 5},
    EncodeCase{"negative whole double", -1.0, "ff", 1},
    EncodeCase{"fraction is float64", -0.5, "cbbfe0000000000000", 9},
    EncodeCase{"NaN is float64", std::numeric_limits<double>::quiet_NaN(), "cb7ff8", 9},
    EncodeCase{"infinity is float64", std::numeric_limits<double>::infinity(), "cb7ff0000000000000", 9},
    EncodeCase{"whole double beyond int64 is float64", 1e19, "cb43e1", 9},
    EncodeCase{"uint64 beyond int64 is float64", std::numeric_limits<std::uint64_t>::max(), "cb43f0", 9},
    EncodeCase{"fixarray 15", countingArray(15), "9f00", 16},
    EncodeCase{"array16 16", countingArray(16), "dc001000", 19},
    EncodeCase{"fixmap 15", objectOf(15), "8fa4", 1 + 15 * 6},
    EncodeCase{"map16 16", objectOf(16), "de0010a4", 3 + 16 * 6},
    EncodeCase{"empty array is 0x90", Value::array(), "90", 1},
    EncodeCase{"empty object is 0x90, not 0x80", Value::object(), "90", 1},
    EncodeCase{"hole makes a map keyed 1 and 3", Value::array({"a", nullptr, "c"}), "8201a16103a163", 7},
    EncodeCase{"leading hole keyed from 2", Value::array({nullptr, 5}), "810205", 3},
    EncodeCase{"trailing nils only shorten the array", Value::array({7, nullptr, nullptr}), "9107", 2},
    EncodeCase{"all nils are the empty table", Value::array({nullptr, nullptr}), "90", 1},
    EncodeCase{"nested empty table", Value{{"a", Value::object()}}, "81a16190", 4}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest allows only letters, digits and underscores in these names and requires them
        // to be unique, so "int8 -33" becomes "int8__33". Two case names that differ only in
        // punctuation would collide.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(MsgPack, DecodesEveryIntegerFormToItsValue)
{
    struct Case {
        const char* hex;
        Value value;
    };
    // The spaces only group the digits, since fromHex skips them. The cc to cf and d9 forms are
    // ones encode never writes, so no round trip would reach them. In the last case the inner 80
    // stays an empty object, though encode would write it as 90.
    const Case cases[] = {
        {"cc ff", 255},
        {"cd ffff", 65535},
        {"ce ffffffff", 4294967295LL},
        {"cf 7fffffffffffffff", std::numeric_limits<std::int64_t>::max()},
        {"cf ffffffffffffffff", std::numeric_limits<std::uint64_t>::max()},
        {"d0 80", -128},
        {"d1 8000", -32768},
        {"d2 80000000", std::numeric_limits<std::int32_t>::min()},
        {"d3 8000000000000000", std::numeric_limits<std::int64_t>::min()},
        {"e0", -32},
        {"d9 00", ""},
        {"c4 02 0102", Value::binary({1, 2})},
        {"d4 05 07", Value::binary({7}, 5)},
        {"92 01 93 02 03 80", Value::array({1, Value::array({2, 3, Value::object()})})},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto v = decode(fromHex(c.hex), &error);
        ASSERT_TRUE(v) << c.hex << ": " << error;
        EXPECT_EQ(*v, c.value) << c.hex;
    }
}

TEST(MsgPack, MapKeysOfOtherTypesBecomeTexts)
{
    // {1: "a", true: 2, 1.0: 3 (overwrites "1")} from a peer that keys by number.
    const auto v = decode(fromHex("83 01 a161 c3 02 cb3ff0000000000000 03"));
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, (Value{{"1", 3}, {"true", 2}}));
}

TEST(MsgPack, RoundTripsWhatTheGameSends)
{
    // Holds only values that keep their shape. An empty object would come back as an empty array,
    // and an array with a hole as a map, so neither would compare equal. A null map member does
    // survive, and number-like keys such as "1005" stay texts.
    const Value body = {{"piAccount", "guest-1f2e"}, {"score", 123456}, {"rate", 0.25},
        {"items", {{"1005", 1}, {"1001", 10}}}, {"list", {1, 2, 3}}, {"none", nullptr},
        {"neg", -40000}, {"text", "登陆"}, {"flag", false}};
    EXPECT_EQ(decode(encode(body)), body);
}

TEST(MsgPack, RefusesWhatIsNotExactlyOneValue)
{
    // Each entry must fail and also leave a message. In "c0 c0" the first nil is complete, so the
    // byte left over is the error; "da 00" has one of the two length bytes a str16 needs. The last
    // entry is well-formed MessagePack, a map from [1] to 2, and is refused for its key alone.
    const char* bad[] = {
        "",                 // nothing
        "c0 c0",            // two values
        "83 a1",            // cut-off map
        "da 00",            // cut-off length
        "a5 6162",          // text shorter than its length
        "c1",               // the never-used byte
        "dd ffffffff 00",   // array claiming 4 billion entries in one byte
        "df ffffffff",      // map claiming the same, no bytes at all
        "c6 ffffffff 00",   // binary far longer than the input
        "81 91 01 02",      // a map keyed by an array
    };
    for (const char* hex : bad) {
        std::string error;
        EXPECT_FALSE(decode(fromHex(hex), &error)) << hex;
        EXPECT_FALSE(error.empty()) << hex;
    }
}

TEST(MsgPack, RefusesNestingDeeperThanTheLimit)
{
    // 91 heads an array of one element, so kMaxDepth of them around the number 1 sit exactly at
    // the limit; the number itself adds no level.
    Bytes deep(kMaxDepth, 0x91);
    deep.push_back(0x01);
    EXPECT_TRUE(decode(deep));
    // One more head in front wraps the same value in an extra array, one level past the limit, so
    // depth is the only thing that changed.
    deep.insert(deep.begin(), 0x91);
    std::string error;
    EXPECT_FALSE(decode(deep, &error));
    EXPECT_NE(error.find("nesting"), std::string::npos) << error;

    // A body made only of array heads must not recurse a megabyte deep.
    EXPECT_FALSE(decode(Bytes(1 << 20, 0x91)));
}

} // namespace
} // namespace game::codec
