/*
 * Feeds small property lists to parseSheet and checks the frames, the texture path and the
 * refusals that come back. Formats 0, 2 and 3 spell the same facts with different keys, and each
 * has a test that reads them into the common SheetFrame fields. A result holds either a sheet or
 * an error text, which is why the tests assert the sheet before looking inside. The second
 * argument is the plist's path; no file is read from it here, but the texture path is built from
 * it.
 */
#include "platform/sprite/detail/SheetParser.h"

#include <gtest/gtest.h>

namespace platform::detail {
namespace {

// Wraps the entries of the two dictionaries in a complete document, so a test spells out only the
// part it is about. Both arguments are pasted in as raw XML, without escaping, which also lets the
// broken cases insert bad content.
std::string plist(const std::string& frames, const std::string& metadata)
{
    // The text starts right after the opening bracket because an XML declaration must be the very
    // first thing in a document.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>)" + frames + R"(</dict>
  <key>metadata</key><dict>)" + metadata + R"(</dict>
</dict></plist>)";
}

// Finds a frame without relying on the order in which the parser lists them. The pointer refers
// into the sheet, so it is valid only while that sheet lives; an unknown name gives null.
const SheetFrame* frameNamed(const Sheet& sheet, const std::string& name)
{
    // Must bind by reference: with a copy, the returned address would dangle.
    for (const auto& f : sheet.frames) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

TEST(SheetParser, FormatTwoReadsRectRotationAndSourceSize)
{
    const auto result = parseSheet(plist(R"(
      <key>elem_1.png</key><dict>
        <key>frame</key><string>{{2,4},{60,70}}</string>
        <key>offset</key><string>{1,-2}</string>
        <key>rotated</key><true/>
        <key>sourceColorRect</key><string>{{3,1},{60,70}}</string>
        <key>sourceSize</key><string>{64,76}</string>
      </dict>
      <key>elem_2.png</key><dict>
        <key>frame</key><string>{{70,4},{64,64}}</string>
        <key>offset</key><string>{0,0}</string>
        <key>rotated</key><false/>
        <key>sourceSize</key><string>{64,64}</string>
      </dict>)",
        R"(<key>format</key><integer>2</integer><key>textureFileName</key><string>elem.png</string>)"),
        "tileMap_m2/elem.plist");
    ASSERT_TRUE(result.sheet) << result.error;
    // The texture name is taken relative to the plist's folder: elem.png beside
    // tileMap_m2/elem.plist.
    EXPECT_EQ(result.sheet->texture, "tileMap_m2/elem.png");
    ASSERT_EQ(result.sheet->frames.size(), 2u);
    const auto* f = frameNamed(*result.sheet, "elem_1.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->x, 2);
    EXPECT_EQ(f->y, 4);
    // The size is kept as written even for a rotated frame: {60,70} gives width 60 and height 70,
    // with no swap. Turning the picture is left to whoever reads the rotated flag.
    EXPECT_EQ(f->width, 60);
    EXPECT_EQ(f->height, 70);
    EXPECT_TRUE(f->rotated);
    EXPECT_EQ(f->offsetX, 1);
    EXPECT_EQ(f->offsetY, -2);
    // The untrimmed size, 64 by 76, is larger than the 60 by 70 rectangle stored in the texture.
    EXPECT_EQ(f->sourceWidth, 64);
    EXPECT_EQ(f->sourceHeight, 76);
    EXPECT_FALSE(frameNamed(*result.sheet, "elem_2.png")->rotated);
}

TEST(SheetParser, FormatZeroUsesNumbersAndPositiveOriginalSize)
{
    const auto result = parseSheet(plist(R"(
      <key>a.png</key><dict>
        <key>x</key><integer>1</integer><key>y</key><integer>2</integer>
        <key>width</key><integer>30</integer><key>height</key><integer>40</integer>
        <key>offsetX</key><real>0.5</real><key>offsetY</key><real>0</real>
        <key>originalWidth</key><integer>-32</integer><key>originalHeight</key><integer>42</integer>
      </dict>)",
        R"(<key>format</key><integer>0</integer>)"),
        "ui/a.plist");
    ASSERT_TRUE(result.sheet) << result.error;
    EXPECT_EQ(result.sheet->texture, "ui/a.png") << "no texture named: the plist's own name";
    const auto& f = result.sheet->frames.at(0);
    EXPECT_EQ(f.width, 30);
    // Offsets keep fractions; 0.5 is exact in a float, so plain equality is enough.
    EXPECT_EQ(f.offsetX, 0.5f);
    // The file says -32; the sign is dropped.
    EXPECT_EQ(f.sourceWidth, 32);
    EXPECT_EQ(f.sourceHeight, 42);
}

TEST(SheetParser, FormatThreeGivesAliasesTheSamePicture)
{
    const auto result = parseSheet(plist(R"(
      <key>b.png</key><dict>
        <key>aliases</key><array><string>b_copy.png</string></array>
        <key>spriteOffset</key><string>{0,0}</string>
        <key>spriteSize</key><string>{10,12}</string>
        <key>spriteSourceSize</key><string>{10,12}</string>
        <key>textureRect</key><string>{{5,6},{10,12}}</string>
        <key>textureRotated</key><false/>
      </dict>)",
        R"(<key>format</key><integer>3</integer><key>realTextureFileName</key><string>sub/b.png</string>)"),
        "ui/b.plist");
    ASSERT_TRUE(result.sheet) << result.error;
    EXPECT_EQ(result.sheet->texture, "ui/sub/b.png");
    // One entry with one alias yields two frames. The alias follows its original and repeats its
    // rectangle and source size under its own name.
    ASSERT_EQ(result.sheet->frames.size(), 2u);
    EXPECT_EQ(result.sheet->frames[1].name, "b_copy.png");
    EXPECT_EQ(result.sheet->frames[1].x, 5);
    EXPECT_EQ(result.sheet->frames[1].sourceHeight, 12);
}

// One bad document with a label. The label becomes part of the test's name, so it must be unique
// and use only letters and digits.
struct BrokenSheet {
    const char* name;
    std::string xml;
};

// GoogleTest finds this by argument type and prints the label in failure messages instead of a
// dump of the object.
void PrintTo(const BrokenSheet& c, std::ostream* os) { *os << c.name; }

class BrokenSheets : public ::testing::TestWithParam<BrokenSheet> {};

// Demands a refusal with some text, but does not pin the wording, so messages can be changed
// freely.
TEST_P(BrokenSheets, AreRefusedWithAReason)
{
    const auto result = parseSheet(GetParam().xml, "s.plist");
    EXPECT_FALSE(result.sheet);
    EXPECT_FALSE(result.error.empty());
}

// Defined ahead of the list that uses it, since objects in one file are initialised from top to
// bottom.
const std::string kFormat2 = "<key>format</key><integer>2</integer>";

// To cover a new fault, add a sheet that is sound apart from that fault, or the refusal may come
// from something else. RectTooShort, for example, gives three numbers where four are needed, and
// BadInteger has "1x", which must not pass as 1. UnknownFormat has no frames at all, so format 9
// is the only thing to object to.
INSTANTIATE_TEST_SUITE_P(All, BrokenSheets,
    ::testing::Values(
        BrokenSheet{"NotXml", "<plist><dict>"},
        BrokenSheet{"NoPlist", "<dict/>"},
        BrokenSheet{"NoFrames", R"(<plist><dict><key>metadata</key><dict/></dict></plist>)"},
        BrokenSheet{"KeyWithoutValue", plist("<key>a.png</key>", kFormat2)},
        BrokenSheet{"ValueWithoutKey", plist("<dict/>", kFormat2)},
        BrokenSheet{"FrameNotDict", plist("<key>a.png</key><string>x</string>", kFormat2)},
        BrokenSheet{"NoRect", plist("<key>a.png</key><dict/>", kFormat2)},
        BrokenSheet{"RectTooShort", plist("<key>a.png</key><dict><key>frame</key><string>{{1,2},{3}}</string></dict>", kFormat2)},
        BrokenSheet{"RectNotNumbers", plist("<key>a.png</key><dict><key>frame</key><string>{{a,2},{3,4}}</string></dict>", kFormat2)},
        BrokenSheet{"NegativeRect", plist("<key>a.png</key><dict><key>frame</key><string>{{-1,2},{3,4}}</string></dict>", kFormat2)},
        BrokenSheet{"BadInteger", plist("<key>a.png</key><dict><key>x</key><integer>1x</integer></dict>", "")},
        BrokenSheet{"FormatZeroMissingField", plist("<key>a.png</key><dict><key>x</key><integer>1</integer></dict>", "")},
        BrokenSheet{"UnknownFormat", plist("", "<key>format</key><integer>9</integer>")},
        BrokenSheet{"UnknownElement", plist("<key>a.png</key><blob/>", kFormat2)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::detail
