// The wire vectors written apart from the codec, read as they stand.
#include <fstream>

#include <gtest/gtest.h>

#include "codec/Frame.h"
#include "tests/codec/HexBytes.h"

namespace game::codec {
namespace {

using test::fromHex;
using test::toHex;

class WireVectors : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::ifstream in(std::string(LUMBROOK_FIXTURES_DIR) + "/wire/vectors.json");
        ASSERT_TRUE(in) << "missing wire/vectors.json";
        s_vectors = Value::parse(in);
    }
    static const Value& vectors(const char* group)
    {
        const Value& list = s_vectors.at(group);
        EXPECT_FALSE(list.empty()) << group;
        return list;
    }
    static inline Value s_vectors;
};

TEST_F(WireVectors, Encode)
{
    for (const Value& v : vectors("encode"))
        EXPECT_EQ(toHex(encode(v.at("value"))), v.at("hex").get<std::string>()) << v.at("name");
}

TEST_F(WireVectors, Decode)
{
    for (const Value& v : vectors("decode")) {
        std::string error;
        const auto got = decode(fromHex(v.at("hex").get<std::string>()), &error);
        ASSERT_TRUE(got) << v.at("name") << ": " << error;
        EXPECT_EQ(*got, v.at("value")) << v.at("name");
    }
}

TEST_F(WireVectors, FramesBuildAndReadBack)
{
    for (const Value& v : vectors("frames")) {
        const int id = v.at("id");
        const int seq = v.at("seq");
        const Value& body = v.at("body");
        const auto built = body.is_null() ? encodeFrame(id, seq) : encodeFrame(id, seq, body);
        ASSERT_TRUE(built) << v.at("name");
        EXPECT_EQ(toHex(*built), v.at("hex").get<std::string>()) << v.at("name");

        FrameReader reader;
        reader.feed(fromHex(v.at("hex").get<std::string>()));
        Frame f;
        ASSERT_EQ(reader.next(f), FrameReader::Status::Frame) << v.at("name") << ": " << reader.error();
        EXPECT_EQ(f.idNumber(), id);
        EXPECT_EQ(f.sequenceNumber(), seq);
        EXPECT_EQ(f.body.has_value(), !body.is_null()) << v.at("name");
        // The empty table comes back as the empty array, whichever empty container was sent.
        if (f.body && !(body.empty() && f.body->empty())) {
            EXPECT_EQ(*f.body, body) << v.at("name");
        }
    }
}

TEST_F(WireVectors, BadFramesAreRefused)
{
    for (const Value& v : vectors("bad_frames")) {
        FrameReader reader;
        reader.feed(fromHex(v.at("hex").get<std::string>()));
        Frame f;
        EXPECT_EQ(reader.next(f), FrameReader::Status::Error) << v.at("name");
        EXPECT_FALSE(reader.error().empty());
    }
}

} // namespace
} // namespace game::codec
