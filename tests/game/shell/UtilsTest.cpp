/*
 * Covers the small shell helpers: countdown texts, shortened amounts, UTF-8 length, splitting,
 * table merging and sorting, and the loading of JSON files. Most are plain functions checked
 * against tables of input and expected output. The time source is the exception, being global, so
 * its test puts it back.
 */
#include "game/shell/Utils.h"

#include "game/shell/Value.h"

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace game {
namespace {

TEST(GetCounttime, DaysHoursMinutesSeconds)
{
    struct Case {
        std::optional<double> seconds;
        const char* expected;
    };
    // Fractions of a second are cut: 3725 is 1 hour, 2 minutes and 5 seconds, and 61.7 ends in
    // 00:01:01. Zero, 0.4 and an absent value give an empty text, while a negative one gives
    // 00:00:00.
    const Case cases[] = {
        {59, "00:00:59"},
        {3725, "01:02:05"},
        {86399, "23:59:59"},
        {86400, "1d 00:00:00"},
        {86400.0 * 400 + 61.7, "400d 00:01:01"},
        {0, ""},
        {0.4, ""},
        {std::nullopt, ""},
        // An end already passed: never "23:59:55".
        {-5, "00:00:00"},
        {-86400, "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_counttime(c.seconds), c.expected) << (c.seconds ? *c.seconds : -1);
}

TEST(ChangeNum, CutsByIntegerArithmetic)
{
    struct Case {
        long long n;
        const char* expected;
    };
    // Amounts below 10000, negative ones included, stay as they are. Above that, digits are cut
    // and never rounded, so 10029 gives 10.02k. Four digits are kept up to 123.4k, after which the
    // decimals go and commas group the thousands; from 10000000 on the unit is m.
    const Case cases[] = {
        {9999, "9999"},
        {-50000, "-50000"},
        {10000, "10k"},
        {10030, "10.03k"},
        {10029, "10.02k"},
        {12345, "12.34k"},
        {99999, "99.99k"},
        {100000, "100k"},
        {123456, "123.4k"},
        {250000, "250k"},
        {1234567, "1,234k"},
        {9999999, "9,999k"},
        {10000000, "10m"},
        {123456789, "123.4m"},
        {1234567890123, "1,234,567m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeNum(c.n), c.expected) << c.n;
}

TEST(ChangeNum, ValuesThatAreNotNumbersGiveZero)
{
    EXPECT_EQ(changeNum(Value(10030)), "10.03k");
    EXPECT_EQ(changeNum(Value(10030.0)), "10.03k");
    EXPECT_EQ(changeNum(Value(12.5)), "12.5");
    // The text \"1001\" is not read as a number here, and the answer is the number 0, not a text.
    EXPECT_EQ(changeNum(Value("1001")), 0);
    EXPECT_EQ(changeNum(Value()), 0);
}

TEST(Utf8Len, CountsCharactersByLeadByte)
{
    EXPECT_EQ(string_UTF8_Len("abc"), 3u);
    EXPECT_EQ(string_UTF8_Len("体力满"), 3u);
    EXPECT_EQ(string_UTF8_Len("a体"), 2u);
    // These are the first two bytes of a three-byte character. The lead byte alone makes it count
    // as one, and the length must not carry the reader past the end.
    EXPECT_EQ(string_UTF8_Len(std::string_view("\xe4\xbd", 2)), 1u);
    EXPECT_EQ(string_UTF8_Len(""), 0u);
}

TEST(StringSplite, PiecesTurnIntoNumbersWhenTheyReadAsOne)
{
    EXPECT_EQ(string_splite("301001|301002", '|'), Value::parse("[301001, 301002]"));
    EXPECT_EQ(string_splite("101002_500", '_'), Value::parse("[101002, 500]"));
    EXPECT_EQ(string_splite("elem_12", '_'), Value::parse(R"(["elem", 12])"));
    // Empty pieces are kept, so the two closing separators give two empty texts; an entirely empty
    // input gives no pieces at all.
    EXPECT_EQ(string_splite("0.5|a||", '|'), Value::parse(R"([0.5, "a", "", ""])"));
    EXPECT_EQ(string_splite("", '|'), Value::array());
    EXPECT_EQ(splitText("1:25", ':'), (std::vector<std::string>{"1", "25"}));
}

TEST(SmallLookups, IsCashAndCurtimes)
{
    EXPECT_EQ(isCash(Value(102001)), "$");
    EXPECT_EQ(isCash(Value("102002")), "$");
    EXPECT_EQ(isCash(Value(101001)), std::nullopt);
    setEpochSecondsSource([] { return 1700000000LL; });
    EXPECT_EQ(get_curtimes(), 1700000000000LL);
    setEpochSecondsSource({});
}

TEST(TableHelpers, MergeSortAndBind)
{
    const Value a = {{"x", 1}, {"y", 2}};
    const Value b = {{"y", 3}, {"z", 4}};
    // On a shared key the second table wins, so y becomes 3.
    EXPECT_EQ(tableAddTableByK(a, b), Value::parse(R"({"x":1,"y":3,"z":4})"));
    EXPECT_EQ(tableAddTableByK(Value(), b), b);
    // The keys are dropped and only the values are sorted, here in descending order.
    EXPECT_EQ(table_changeAndSort(b, [](const Value& l, const Value& r) { return l > r; }), Value::parse("[4, 3]"));
    EXPECT_EQ(table_changeAndSort(Value()), Value::array());
    // The bound values come first: p is 1, q is 2 and the later 3 becomes r, giving 100 + 20 + 3.
    const auto add = VexHandler([](int p, int q, int r) { return p * 100 + q * 10 + r; }, 1, 2);
    EXPECT_EQ(add(3), 123);
}

TEST(LoadJsonFile, MissingAndMalformedFilesGiveNothing)
{
    testing::LogCapture log;
    EXPECT_FALSE(loadJsonFile("config/NoSuchTable.json"));
    EXPECT_FALSE(loadJsonFile("../outside.json"));
    EXPECT_FALSE(log.lines.empty());
}

} // namespace
} // namespace game
