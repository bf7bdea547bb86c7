// One drawn frame in SDL's software renderer (the screenshot path): a busy screen made here (a
// 9 x 9 board of tiles and pieces, a list of 15 rows, buttons with titles, labels and bars), and
// the shipped hub layout.
#include "platform/files/Files.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/sprite/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace platform;

// Times SdlRenderer drawing a still scene into a memory surface, with no director loop stepping it
// between frames. The busy screen writes its own plain-coloured PNGs to a temporary folder and
// makes that the resource root before building the scene, while the hub loads its layout from the
// shipped resources. Both draw one untimed frame first, so loading stays out of the figures. The
// resource root is shared by the process, so each benchmark sets it at the start and clears it at
// the end.
void picture(const std::filesystem::path& root, const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    SDL_Rect inner{w / 4, h / 4, w / 2, h / 2};
    // SDL_FillRect overwrites rather than blends, so the centre really holds alpha 200 and has to
    // be blended when the picture is drawn. For the 64 x 64 panel it covers 16 to 48 on both axes,
    // the same area as the cap insets used in busyScene.
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, Uint8(r / 2), Uint8(g / 2), Uint8(b / 2), 200));
    std::filesystem::create_directories((root / path).parent_path());
    IMG_SavePNG(s, (root / path).c_str());
    SDL_FreeSurface(s);
}

// Needs the pictures written and the resource root set beforehand, as it names its textures by
// relative path. The z orders stack it: panel and tiles at the default, pieces at 1, the list at
// 2, buttons, bars and scores at 3.
std::shared_ptr<Scene> busyScene()
{
    auto scene = Scene::create();
    auto back = ui::Panel::create();
    back->setContentSize({1136, 640});
    back->setBackGroundImage("tex/panel.png");
    back->setBackGroundImageCapInsets(Rect(16, 16, 32, 32));
    scene->addChild(back);
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            auto tile = Sprite::create("tex/tile.png");
            tile->setPosition({300.0f + col * 64.0f, 40.0f + row * 64.0f});
            scene->addChild(tile);
            // Cycles through the six piece pictures across row ends: row 0 ends on piece 2 (8 % 6)
            // and row 1 starts on piece 3 (9 % 6), so neighbouring sprites use different textures.
            auto piece = Sprite::create("tex/piece" + std::to_string((row * 9 + col) % 6) + ".png");
            piece->setPosition(tile->getPosition());
            piece->setScale(0.9f);
            piece->setRotation(float((row + col) % 4) * 5.0f);
            scene->addChild(piece, 1.0f);
        }
    }
    auto list = ui::ScrollView::create();
    list->setContentSize({240, 560});
    // The content is 1,200 high in a 560 window, so about seven of the 15 rows fit in view at
    // once.
    list->setInnerContainerSize({240, 15 * 80.0f});
    list->setPosition({20, 40});
    for (int i = 0; i < 15; ++i) {
        auto rowImage = ui::ImageView::create("tex/panel.png");
        rowImage->setCapInsets(Rect(16, 16, 32, 32));
        rowImage->setContentSize({220, 70});
        rowImage->setPosition({120, 40.0f + i * 80.0f});
        list->addChild(rowImage);
        auto label = ui::Text::create("Row " + std::to_string(i) + " reward x" + std::to_string(i * 10), "fnt/label.ttf", 20);
        label->setPosition({120, 40.0f + i * 80.0f});
        label->enableOutline({0, 0, 0, 255}, 2);
        list->addChild(label);
    }
    list->jumpToTop();
    scene->addChild(list, 2.0f);
    for (int i = 0; i < 8; ++i) {
        auto button = ui::Button::create("tex/button.png");
        button->setPosition({950.0f, 60.0f + i * 70.0f});
        button->setTitleText("Button " + std::to_string(i));
        scene->addChild(button, 3.0f);
        // The fill runs from 0 for the first bar to 87.5 for the last, so empty and partly filled
        // bars are both drawn.
        auto bar = ui::LoadingBar::create("tex/bar.png", float(i) * 12.5f);
        bar->setPosition({1080.0f, 60.0f + i * 70.0f});
        scene->addChild(bar, 3.0f);
    }
    for (int i = 0; i < 6; ++i) {
        auto score = ui::Text::create(std::to_string(123456 * (i + 1)), "fnt/label.ttf", 28);
        score->setPosition({400.0f + i * 110.0f, 615.0f});
        scene->addChild(score, 3.0f);
    }
    return scene;
}

void BM_SoftwareFrameOfBusyScreen(benchmark::State& state)
{
    // The process id keeps benchmarks running at the same time from sharing, and later deleting,
    // one folder.
    const auto root = std::filesystem::temp_directory_path() / ("lumbrook-render-bench-" + std::to_string(::getpid()));
    picture(root, "tex/panel.png", 64, 64, 90, 80, 150);
    picture(root, "tex/tile.png", 62, 62, 200, 190, 170);
    // The colour sums stay within a byte: i = 5 gives red 230 and green 50.
    for (int i = 0; i < 6; ++i)
        picture(root, "tex/piece" + std::to_string(i) + ".png", 56, 56, Uint8(40 * i + 30), Uint8(200 - 30 * i), 120);
    picture(root, "tex/button.png", 160, 56, 60, 170, 90);
    picture(root, "tex/bar.png", 80, 20, 230, 180, 40);
    Files::setResourceRoot(root);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner block makes the renderer wrapper and the scene go away before the SDL renderer
        // and surface they draw with are destroyed below.
        sdl::SdlRenderer renderer(sdl);
        auto scene = busyScene();
        renderer.renderFrame(*scene, {1136, 640}, 1.0f); // loads the pictures and line textures
        for (auto _ : state) {
            renderer.renderFrame(*scene, {1136, 640}, 1.0f);
            benchmark::DoNotOptimize(surface->pixels);
        }
        state.counters["drawCalls"] = double(renderer.getDrawCalls());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    Files::setResourceRoot({});
    std::error_code ec;
    // The error_code overload reports a failed delete through ec instead of throwing, and the
    // result is ignored, so a leftover folder doesn't stop the run.
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_SoftwareFrameOfBusyScreen)->Unit(benchmark::kMillisecond);

// The shipped hub layout over the shipped art, as a screenshot draws it.
void BM_SoftwareFrameOfHub(benchmark::State& state)
{
    Files::setResourceRoot(LUMBROOK_RES_DIR);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        sdl::SdlRenderer renderer(sdl);
        auto scene = Scene::create();
        if (auto hub = ui::loadLayout("lyt/mainCityUI/main_ui_layer.lyt")) {
            scene->addChild(hub);
        } else {
            // There is no early return here: after SkipWithError the timed loop runs no
            // iterations, and control still reaches the SDL cleanup and the reset of the resource
            // root.
            state.SkipWithError("no hub layout under the resource root");
        }
        renderer.renderFrame(*scene, {1136, 640}, 1.0f);
        for (auto _ : state) {
            renderer.renderFrame(*scene, {1136, 640}, 1.0f);
            benchmark::DoNotOptimize(surface->pixels);
        }
        state.counters["drawCalls"] = double(renderer.getDrawCalls());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    Files::setResourceRoot({});
}
BENCHMARK(BM_SoftwareFrameOfHub)->Unit(benchmark::kMillisecond);

} // namespace
