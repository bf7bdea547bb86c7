/*
 * Tests the reading of numbers from reply records into a requested C++ type. A value that is not
 * finite, not numeric, or not exactly held by an integer type is refused with nullopt. A refused
 * field is logged by name, while an absent one passes silently.
 */
#include "game/shell/WireNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/game/shell/LogCapture.h"

namespace game {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr long long kMin64 = std::numeric_limits<long long>::min();
constexpr unsigned long long kMaxU64 = std::numeric_limits<unsigned long long>::max();

TEST(WireNumber, TakesOnlyFiniteNumbersInTheRangeOfTheirType)
{
    struct Case {
        const char* name;
        Value v;
        std::optional<int> asInt;
        std::optional<long long> asLong;
        std::optional<double> asDouble;
    };
    // The edges matter most. -2^63 fits a long long but 2^63 does not, and since the largest long
    // long rounds to 2^63 as a double, comparing against that rounded limit would let 2^63
    // through. The double column accepts every finite number, even where precision is lost, as
    // with 2^64-1.
    const Case cases[] = {
        {"small", 7, 7, 7, 7.0},
        {"negative", -3, -3, -3, -3.0},
        {"whole float", 12.0, 12, 12, 12.0},
        {"numeric text", "42", 42, 42, 42.0},
        {"fraction", 1.5, std::nullopt, std::nullopt, 1.5},
        {"NaN", kNaN, std::nullopt, std::nullopt, std::nullopt},
        {"+inf", kInf, std::nullopt, std::nullopt, std::nullopt},
        {"-inf", -kInf, std::nullopt, std::nullopt, std::nullopt},
        {"-2^63", kMin64, std::nullopt, kMin64, -9223372036854775808.0},
        {"2^63 as float", 9223372036854775808.0, std::nullopt, std::nullopt, 9223372036854775808.0},
        {"2^64-1", kMaxU64, std::nullopt, std::nullopt, 18446744073709551615.0},
        {"2^64 as float", 18446744073709551616.0, std::nullopt, std::nullopt, 18446744073709551616.0},
        {"int max + 1", 2147483648LL, std::nullopt, 2147483648LL, 2147483648.0},
        {"1e300", 1e300, std::nullopt, std::nullopt, 1e300},
        {"text", "abc", std::nullopt, std::nullopt, std::nullopt},
        {"bool", true, std::nullopt, std::nullopt, std::nullopt},
    };
    testing::LogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(wire::number<int>(c.v, "f"), c.asInt) << c.name;
        EXPECT_EQ(wire::number<long long>(c.v, "f"), c.asLong) << c.name;
        EXPECT_EQ(wire::number<double>(c.v, "f"), c.asDouble) << c.name;
    }
}

TEST(WireNumber, ARefusalIsLoggedWithItsFieldAndAnAbsentFieldIsNot)
{
    testing::LogCapture log;
    // main is present but far below the range of int, so it is refused and logged. The null, the
    // missing key and the record that is an array all count as absent.
    const Value record{{"main", kMin64}, {"gone", nullptr}};
    EXPECT_FALSE(wire::field<int>(record, "main"));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("reply field main refused"), std::string::npos) << log.lines[0];

    log.lines.clear();
    EXPECT_FALSE(wire::field<int>(record, "gone"));
    EXPECT_FALSE(wire::field<int>(record, "missing"));
    EXPECT_FALSE(wire::field<int>(Value::array(), "main"));
    EXPECT_TRUE(log.lines.empty());

    // Both bounds are inclusive: 5 passes for 0 to 5, while 6 and -1 are refused.
    EXPECT_EQ(wire::integerField(Value{{"n", 5}}, "n", 0, 5), 5);
    EXPECT_FALSE(wire::integerField(Value{{"n", 6}}, "n", 0, 5));
    EXPECT_FALSE(wire::integerField(Value{{"n", -1}}, "n", 0, 5));
}

} // namespace
} // namespace game
