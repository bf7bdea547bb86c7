/*
 * Tests the route from SDL into the game: input events, the window loop and the screenshot run.
 * The Input fixture builds SDL events by hand and gives them to the pump; they reach the button,
 * key receiver or text field when runFrames() runs the next frame, so a test sends first, runs a
 * frame and then checks. The Screenshot tests pass a start callback to runWindow() or
 * runScreenshot(), having first taken the fixture's renderer off the director.
 */
#include "tests/platform/render/sdl/RenderFixture.h"

#include "platform/host/Host.h"
#include "platform/host/sdl/EventPump.h"
#include "platform/scene/Key.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::host {
namespace {

// Holds a scene with one button of 100 by 100 units centred on (200, 200). `events` lists the
// touch events that the button reports, in order.
class Input : public platform::testing::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        scene = startScene();
        button = ui::Button::create();
        button->setContentSize({100, 100});
        button->setPosition({200, 200});
        button->addTouchEventListener([this](ui::Widget&, ui::TouchEventType t) { events.push_back(t); });
        scene->addChild(button);
        runFrames(1);
    }

    // SDL_Event is a union, so a motion has to fill e.motion and a press or release e.button. The
    // coordinates are window pixels, with y down.
    void mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        EXPECT_TRUE(pump.handle(e));
    }
    void key(SDL_Keycode code)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        EXPECT_TRUE(pump.handle(e));
    }
    void text(const char* typed)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies one byte less than the array holds. The event was zeroed, so the last byte
        // remains 0 and the text stays terminated even when it is cut.
        std::strncpy(e.text.text, typed, sizeof(e.text.text) - 1);
        EXPECT_TRUE(pump.handle(e));
    }

    sdl::EventPump pump;
    std::shared_ptr<Scene> scene;
    std::shared_ptr<ui::Button> button;
    std::vector<ui::TouchEventType> events;
};

// Window pixels have y down; the button spans world 150..250 each way, pixels y 390..490.
TEST_F(Input, MouseIsTheSingleTouchAndArrivesAtTheNextFrame)
{
    mouse(SDL_MOUSEMOTION, 200, 440); // no button held: not a touch
    mouse(SDL_MOUSEBUTTONDOWN, 200, 440);
    // Pixel (210, 430) is world (210, 640 - 430 = 210), still inside the button, so the release
    // below ends the touch normally.
    mouse(SDL_MOUSEMOTION, 210, 430);
    mouse(SDL_MOUSEBUTTONUP, 210, 430);
    EXPECT_TRUE(events.empty()) << "queued, not run inside the pump";
    runFrames(1);
    EXPECT_EQ(events, (std::vector{ui::TouchEventType::Began, ui::TouchEventType::Moved, ui::TouchEventType::Ended}));
}

TEST_F(Input, FocusLostMidPressCancelsTheTouch)
{
    mouse(SDL_MOUSEBUTTONDOWN, 200, 440);
    // The release of a held button may go to another window once focus is lost. The cancel keeps
    // the widget from staying pressed.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    pump.handle(e);
    mouse(SDL_MOUSEBUTTONUP, 200, 440); // the release after the cancel is nobody's
    runFrames(1);
    EXPECT_EQ(events, (std::vector{ui::TouchEventType::Began, ui::TouchEventType::Canceled}));
    EXPECT_FALSE(pump.isTouching());
}

TEST_F(Input, PixelRatioMapsHighDensityWindows)
{
    // Point (200, 440) is pixel (400, 880). Counted from the bottom that is 1280 - 880 = 400, and
    // at two pixels per unit it is world (200, 200), the button's centre. Without the pixel ratio
    // it would land at world (100, 420), outside the button.
    director().setFrameSize({2272, 1280}); // two pixels per point, two pixels per unit
    pump.setPixelRatio(2.0f, 2.0f);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 440); // point (200, 440) is world (200, 200)
    mouse(SDL_MOUSEBUTTONUP, 200, 440);
    runFrames(1);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(Input, EscapeAndBackspaceAreTheBackKeyUnlessAFieldIsTyping)
{
    int backs = 0;
    auto receiver = std::make_shared<KeyReceiver>();
    // ++backs > 0 counts the key and is true as well, so Back is reported as handled. Other keys
    // stop at the first test and are not counted.
    receiver->onKey = [&](KeyCode k) { return k == KeyCode::Back && ++backs > 0; };
    director().getKeyDispatcher().addReceiver(*scene, receiver);
    key(SDLK_ESCAPE);
    key(SDLK_BACKSPACE);
    runFrames(1);
    EXPECT_EQ(backs, 2);

    auto field = ui::TextField::create("name");
    scene->addChild(field);
    // From here on backspace edits the field: "ab" and "c" make "abc", less one character is "ab",
    // and the back count stays at 2.
    field->attachWithIME();
    text("ab");
    text("c");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field->getString(), "") << "typing waits for the frame";
    runFrames(1);
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_EQ(backs, 2) << "backspace deleted instead";
    // Return ends the typing and detaches the field.
    key(SDLK_RETURN);
    runFrames(1);
    EXPECT_FALSE(field->isAttachedWithIME());
    text("zz"); // no field attached: ignored
    runFrames(1);
    EXPECT_EQ(field->getString(), "ab");
}

TEST(HostWindow, CloseRequestEndsThePump)
{
    sdl::EventPump pump;
    SDL_Event e{};
    e.type = SDL_QUIT;
    // False is the pump's word that the loop should end; the other events in these tests return
    // true.
    EXPECT_FALSE(pump.handle(e));
}

class Screenshot : public platform::sdl::testing::RenderTest {};

// The window loop on SDL's offscreen driver: real time becomes whole steps until the game quits.
TEST_F(Screenshot, WindowRunsFramesUntilTheGameQuits)
{
    director().setRenderer(nullptr);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No GL under the offscreen driver: the system's GL stack leaks at exit, which is not ours.
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    WindowOptions options;
    options.vsync = false;
    options.start = [&] {
        auto scene = Scene::create();
        // Uses game time, so the loop has to step the scheduler for the run to end.
        director().getScheduler().scheduleOnce(*scene, "quit", 0.1f, [&] { director().quit(); });
        director().runWithScene(scene);
    };
    // The director's counter may already have moved on, so the check uses the difference.
    const std::uint64_t before = director().getFrameCount();
    EXPECT_EQ(runWindow(options), 0) << log().dump();
    // At 60 steps a second the 0.1 s timer takes about six, and the start adds to that. It is a
    // lower bound because the number of steps follows real time.
    EXPECT_GE(director().getFrameCount() - before, 7u);
    EXPECT_EQ(director().getRenderer(), nullptr) << "the window's renderer does not outlive it";
    EXPECT_FLOAT_EQ(director().getFrameSize().width, 1136.0f);
    // The environment belongs to the whole process, so these would steer the video setup of later
    // tests.
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"})
        ::unsetenv(name);
}

// The whole offscreen path: SDL's offscreen driver, game frames, the last one drawn, a PNG.
TEST_F(Screenshot, WritesThePngAtTheGameTimeAskedWithNamedWidgetsDrawn)
{
    director().setRenderer(nullptr);
    platform::sdl::testing::writeBands(root(), "tex/box.png", 80, 80, {{200, 60, 60, 255}});
    // Lives outside the start callback because the timer set there captures it by reference and
    // fires after that callback has returned.
    std::shared_ptr<ui::ImageView> late;
    ScreenshotOptions options;
    options.output = (root() / "shot.png").string();
    options.runForSeconds = 0.5;
    options.start = [&] {
        auto scene = Scene::create();
        auto panel = ui::Panel::create();
        panel->setName("panel");
        panel->setContentSize({1136, 640});
        panel->setBackGroundColor({30, 90, 60});
        scene->addChild(panel);
        auto box = ui::ImageView::create("tex/box.png");
        box->setName("box");
        box->setPosition({300, 300});
        scene->addChild(box);
        // Shown only after 0.4 s of game time: the shot must come after it.
        late = ui::ImageView::create("tex/box.png");
        late->setName("late");
        late->setPosition({800, 300});
        late->setVisible(false);
        scene->addChild(late);
        director().getScheduler().scheduleOnce(*scene, "show", 0.4f, [&] { late->setVisible(true); });
        director().runWithScene(scene);
    };
    const std::uint64_t before = director().getFrameCount();
    ASSERT_EQ(runScreenshot(options), 0) << log().dump();
    // Exact, unlike in the window loop: 0.5 s at 60 steps a second is 30 frames. The timer at 0.4
    // s is due around frame 24, before the shot.
    EXPECT_EQ(director().getFrameCount() - before, 30u);
    SDL_Surface* shot = IMG_Load(options.output.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 1136);
    const platform::sdl::testing::Rgba panel{30, 90, 60, 255};
    const platform::sdl::testing::Rgba box{200, 60, 60, 255};
    // (100, 100) lies clear of both boxes, which reach 40 units around their centres, so the panel
    // must show there.
    EXPECT_TRUE(platform::sdl::testing::near(at(shot, {100, 100}), panel)) << at(shot, {100, 100});
    EXPECT_TRUE(platform::sdl::testing::near(at(shot, {300, 300}), box)) << at(shot, {300, 300});
    EXPECT_TRUE(platform::sdl::testing::near(at(shot, {800, 300}), box)) << at(shot, {800, 300});
    // The caller owns the surface that IMG_Load() returns.
    SDL_FreeSurface(shot);
}

TEST_F(Screenshot, UnwritablePathFailsWithALogLine)
{
    director().setRenderer(nullptr);
    log().expectError("screenshot");
    ScreenshotOptions options;
    // The middle directory is not created, so the PNG cannot be opened for writing. The result
    // must be 1 plus a log line.
    options.output = (root() / "no-such-dir" / "shot.png").string();
    options.start = [&] { director().runWithScene(Scene::create()); };
    EXPECT_EQ(runScreenshot(options), 1);
    EXPECT_TRUE(log().hasError("screenshot")) << log().dump();
}

} // namespace
} // namespace platform::host
