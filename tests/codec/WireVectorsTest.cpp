// Wire vectors written apart from the codec: the tests' own, and the shared ones when present.
#include <fstream>

#include <gtest/gtest.h>

#include "codec/Frame.h"
#include "tests/codec/HexBytes.h"
#include "tests/support/Fixtures.h"

namespace game::codec {
namespace {

using test::fromHex;
using test::toHex;

class WireVectors : public ::testing::TestWithParam<lumbrook::test::FixtureRoot> {
protected:
    void SetUp() override
    {
        LUMBROOK_SKIP_ABSENT_FIXTURES(GetParam());
        const std::string path = GetParam().dir + "/wire/vectors.json";
        std::ifstream in(path);
        ASSERT_TRUE(in) << "missing fixture " << path;
        // With exceptions turned off, a syntax error gives a discarded value, which the check
        // below reports with the file's path.
        m_vectors = Value::parse(in, nullptr, false);
        ASSERT_FALSE(m_vectors.is_discarded()) << "malformed fixture " << path;
    }
    // A missing or empty group fails the test here, since a loop over no vectors would otherwise
    // pass unnoticed. The static empty array keeps the returned reference valid when the group is
    // missing.
    const Value& vectors(const char* group)
    {
        static const Value none = Value::array();
        const auto it = m_vectors.find(group);
        EXPECT_TRUE(it != m_vectors.end() && !it->empty()) << "no " << group << " vectors";
        return it == m_vectors.end() ? none : *it;
    }

private:
    Value m_vectors;
};

TEST_P(WireVectors, Encode)
{
    for (const Value& v : vectors("encode"))
        EXPECT_EQ(toHex(encode(v.at("value"))), v.at("hex").get<std::string>()) << v.at("name");
}

TEST_P(WireVectors, Decode)
{
    for (const Value& v : vectors("decode")) {
        std::string error;
        const auto got = decode(fromHex(v.at("hex").get<std::string>()), &error);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(got) << v.at("name") << ": " << error;
        EXPECT_EQ(*got, v.at("value")) << v.at("name");
    }
}

TEST_P(WireVectors, FramesBuildAndReadBack)
{
    for (const Value& v : vectors("frames")) {
        const int id = v.at("id");
        const int seq = v.at("seq");
        const Value& body = v.at("body");
        // A null body in the vector stands for a frame without one, not for an encoded null.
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

TEST_P(WireVectors, BadFramesAreRefused)
{
    for (const Value& v : vectors("bad_frames")) {
        FrameReader reader;
        reader.feed(fromHex(v.at("hex").get<std::string>()));
        Frame f;
        // Any other status fails, so a reader that merely waited for more bytes would not pass.
        EXPECT_EQ(reader.next(f), FrameReader::Status::Error) << v.at("name");
        EXPECT_FALSE(reader.error().empty());
    }
}

// Each test runs once per root, and the root's name becomes the suffix of the test's name, so the
// two names must differ.
INSTANTIATE_TEST_SUITE_P(Fixtures, WireVectors,
    ::testing::Values(lumbrook::test::ownFixtures(), lumbrook::test::sharedFixtures()),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game::codec
