// Text measurement runs on the shipped font through SDL_ttf, headless, so layouts built on label
// sizes are the same in tests and in the window.
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/detail/TextLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

TEST(FontMetrics, ComeFromTheRealFontFile)
{
    const std::string file = FontLibrary::resolve("fnt/label.ttf");
    ASSERT_FALSE(file.empty()) << "neither res/fnt/label.ttf nor the system font is present";
    EXPECT_TRUE(std::filesystem::is_regular_file(file));

    auto font = FontLibrary::get("fnt/label.ttf", 20);
    // Proportional glyphs: an estimate by character count could not tell these apart.
    EXPECT_LT(font->lineWidth("iiii"), font->lineWidth("WWWW"));
    EXPECT_FLOAT_EQ(font->lineWidth("Hello"), 47.0f);
    // CJK glyphs are square, one em each.
    EXPECT_FLOAT_EQ(font->lineWidth("签到奖励"), 80.0f);
    EXPECT_FLOAT_EQ(font->lineHeight(), 24.0f);
    EXPECT_FLOAT_EQ(FontLibrary::get("fnt/label.ttf", 30)->lineHeight(), 36.0f);
}

TEST(FontMetrics, MissingFileFallsBackToTheSystemFont)
{
    if (!std::filesystem::is_regular_file(FontLibrary::kSystemFont))
        GTEST_SKIP() << "system font not installed";
    EXPECT_EQ(FontLibrary::resolve("fnt/no-such-font.ttf"), FontLibrary::kSystemFont);
    EXPECT_FLOAT_EQ(FontLibrary::get("fnt/no-such-font.ttf", 20)->lineWidth("Hello"), 47.0f);
}

TEST(TextLabel, MeasuredSizeIsTheFontsPlusOutline)
{
    auto label = Text::create("Hello", Text::kDefaultFont, 20);
    EXPECT_EQ(label->getContentSize(), Size(47, 24));
    label->enableOutline({0, 0, 0, 255}, 2);
    EXPECT_EQ(label->getContentSize(), Size(51, 28));
    label->setString("Hello\n签到奖励");
    EXPECT_EQ(label->getContentSize(), Size(84, 52)); // widest line 80, two lines of 24
    label->setContentSize({500, 500});                 // a label keeps its measured size
    EXPECT_EQ(label->getContentSize(), Size(84, 52));
}

TEST(TextLabel, LetterColoursIndexCharactersNotBytes)
{
    auto label = Text::create("领取ab");
    ASSERT_EQ(label->getLetterCount(), 4u); // 8 bytes
    EXPECT_TRUE(label->setLetterColor(1, {255, 0, 0}));
    EXPECT_TRUE(label->setLetterColor(2, {0, 255, 0}));
    EXPECT_FALSE(label->setLetterColor(4, {0, 0, 255})); // past the last letter: skipped
    EXPECT_EQ(label->getLetterColor(0), Color3B::white());
    EXPECT_EQ(label->getLetterColor(1), Color3B(255, 0, 0));
    EXPECT_EQ(label->getLetterColor(2), Color3B(0, 255, 0));
    EXPECT_FALSE(label->getLetterColor(4).has_value());

    label->setString("领取ab"); // new letters: their colours start over
    EXPECT_EQ(label->getLetterColor(1), Color3B::white());
}

TEST(Utf8, CountsCharactersNotBytes)
{
    EXPECT_EQ(utf8Length(""), 0u);
    EXPECT_EQ(utf8Length("abc"), 3u);
    EXPECT_EQ(utf8Length("签到"), 2u);   // 6 bytes
    EXPECT_EQ(utf8Length("a签😀b"), 4u); // 1 + 3 + 4 + 1 bytes
    EXPECT_EQ(utf8Prefix("签到奖励", 2), "签到");
    EXPECT_EQ(utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(utf8Decode("签", 0), U'签');
}

TEST(Utf8, MalformedBytesCountOneEachAndNeverOverrun)
{
    // A lone continuation byte, a truncated 3-byte sequence at the end, an invalid lead byte.
    const std::string broken = std::string("a\x80") + "\xE7\xAD" + "\xFF";
    EXPECT_EQ(utf8Length(broken), 5u);
    EXPECT_EQ(utf8Chars(broken).size(), 5u);
    EXPECT_EQ(utf8Decode(broken, 1), U'\uFFFD');
}

struct WrapCase {
    const char* text;
    float wrap;
    std::vector<std::string> lines;
};

class TextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrap, BreaksLines)
{
    const auto& c = GetParam();
    auto font = FontLibrary::get("fnt/label.ttf", 20);
    const auto block = detail::layoutText(*font, c.text, c.wrap);
    std::vector<std::string> got;
    for (const auto& line : block.lines) {
        got.push_back(line.text);
        if (c.wrap > 0) {
            EXPECT_LE(line.width, c.wrap) << line.text;
        }
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_FLOAT_EQ(block.height, float(c.lines.size()) * font->lineHeight());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextWrap, ::testing::Values(
    WrapCase{"Hello World", 0, {"Hello World"}},
    WrapCase{"Hello World", 100, {"Hello", "World"}},     // 106 wide in one line
    WrapCase{"one\ntwo", 0, {"one", "two"}},
    WrapCase{"", 0, {""}},
    WrapCase{"签到奖励签到", 50, {"签到", "奖励", "签到"}}, // CJK breaks between any two
    WrapCase{"WWWWWWWW", 40, {"WW", "WW", "WW", "WW"}}));  // a word wider than the wrap

} // namespace
} // namespace platform::ui
