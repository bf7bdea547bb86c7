/*
 * Fixes when a loosely typed value counts as a number or a whole number, and how it is written as
 * text. Refusals are nullopt, so they cannot be confused with 0.
 */
#include "game/shell/Value.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(ReadNumber, DecidesWhenATextIsANumber)
{
    struct Case {
        Value v;
        std::optional<double> expected;
    };
    // Surrounding spaces, a sign and an exponent are accepted. Hex, inf and nan are refused
    // although strtod would take them, as are 1e999, which overflows a double, and bools.
    const Case cases[] = {
        {5002, 5002},
        {2.5, 2.5},
        {"5002", 5002},
        {" 42 ", 42},
        {"-3.5e2", -350},
        {"+7", 7},
        {".5", 0.5},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"12ab", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"hide_0", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Value::array({1}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readNumber(c.v), c.expected) << c.v.dump();
}

TEST(ReadInteger, OnlyWholeNumbersThatFit)
{
    EXPECT_EQ(readInteger(Value(101001)), 101001);
    EXPECT_EQ(readInteger(Value("101001")), 101001);
    EXPECT_EQ(readInteger(Value(3.0)), 3);
    EXPECT_EQ(readInteger(Value(3.5)), std::nullopt);
    EXPECT_EQ(readInteger(Value("1e30")), std::nullopt);
    // This is 2^64-1, which a signed 64-bit integer cannot hold; it must be refused, not wrapped
    // to -1.
    EXPECT_EQ(readInteger(Value(18446744073709551615ull)), std::nullopt);
}

TEST(ToText, TextsBareNumbersShortest)
{
    EXPECT_EQ(toText(Value("a b")), "a b");
    EXPECT_EQ(toText(Value(12)), "12");
    EXPECT_EQ(toText(Value(12.0)), "12");
    EXPECT_EQ(toText(Value(0.25)), "0.25");
    EXPECT_EQ(toText(Value(true)), "true");
}

} // namespace
} // namespace game
