// The text input: limits in characters, the digit filter and the input-method events.
#include "UiTestSupport.h"

#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::ui {
namespace {

using test::UiTest;
using Event = TextField::EventType;

class TextFieldInput : public UiTest {
protected:
    TextFieldPtr addField(const char* placeholder, Vec2 at = {300, 300})
    {
        auto f = TextField::create(placeholder);
        f->setPosition(at);
        f->addEventListener([this](TextField&, Event e) { events.push_back(e); });
        scene->addChild(f);
        return f;
    }

    std::vector<Event> events;
};

TEST_F(TextFieldInput, MaxLengthCountsUtf8Characters)
{
    auto field = addField("Name");
    field->setMaxLength(4);
    field->attachWithIME();
    field->insertText("签到奖励签"); // 5 characters, 15 bytes: the fifth is dropped
    EXPECT_EQ(field->getString(), "签到奖励");
    EXPECT_EQ(field->getStringLength(), 4u);
    field->insertText("a"); // full: no change, no event
    EXPECT_EQ(field->getString(), "签到奖励");
    EXPECT_EQ(events, (std::vector{Event::AttachWithIME, Event::InsertText}));

    field->deleteBackward(); // a whole character, not one byte
    EXPECT_EQ(field->getString(), "签到奖");
    field->insertText("ab");
    EXPECT_EQ(field->getString(), "签到奖a");

    field->setString("abcdefgh"); // from code: cut the same way
    EXPECT_EQ(field->getString(), "abcd");
}

TEST_F(TextFieldInput, DigitFilterKeepsOnlyAsciiDigits)
{
    auto field = addField("");
    field->setDigitsOnly(true);
    field->attachWithIME();
    field->insertText("a1b2３\n4"); // a full-width digit and a line break are not digits
    EXPECT_EQ(field->getString(), "124");
    field->insertText("x");
    EXPECT_EQ(events, (std::vector{Event::AttachWithIME, Event::InsertText}));
}

TEST_F(TextFieldInput, TypingReachesOnlyTheAttachedField)
{
    auto first = addField("first");
    auto second = addField("second", {300, 500});
    first->insertText("lost"); // not attached yet
    EXPECT_EQ(first->getString(), "");
    EXPECT_EQ(first->getRenderer().getString(), "first"); // the placeholder shows while empty

    tap(first->getWorldCenter());
    EXPECT_TRUE(first->isAttachedWithIME());
    first->insertText("ok");
    EXPECT_EQ(first->getRenderer().getString(), "ok");

    second->attachWithIME(); // one field at a time
    EXPECT_FALSE(first->isAttachedWithIME());
    EXPECT_EQ(TextField::getAttached(), second.get());
    second->detachWithIME();
    EXPECT_EQ(TextField::getAttached(), nullptr);
    EXPECT_EQ(events, (std::vector{Event::AttachWithIME, Event::InsertText, Event::DetachWithIME,
                                   Event::AttachWithIME, Event::DetachWithIME}));
}

TEST_F(TextFieldInput, LeavingTheSceneDetaches)
{
    auto field = addField("");
    field->attachWithIME();
    field->removeFromParent(true);
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(events.back(), Event::DetachWithIME);
}

} // namespace
} // namespace platform::ui
