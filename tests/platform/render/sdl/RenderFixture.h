/*
 * Each useFrame call builds a surface, a software renderer over it and a wrapper handed to the
 * director, so the frames a test runs leave their pixels in m_surface for at() to read. SetUp
 * chooses the temp folder, so root() is of use only after it has run. Nodes are placed and pixels
 * probed in the same world units, because at() applies the director's frame scale itself. TearDown
 * lets go in dependency order: director, wrapper, renderer, surface, then the folder.
 */
#pragma once
// Drawing into memory for tests: a software renderer on an SDL surface (no display needed),
// a resource root in a temp folder with pictures painted here, and pixel reads in world space.
#include "platform/files/Files.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/scene/Director.h"
#include "platform/testing/Harness.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace platform::sdl::testing {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    // The casts make the channels print as numbers; a std::uint8_t would be streamed as a
    // character.
    return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

/// Per-channel distance at most `tolerance`.
inline bool near(Rgba a, Rgba b, int tolerance = 8)
{
    // Alpha is left out of the comparison. With the default tolerance, 100 and 108 match while 100
    // and 109 do not.
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

/// A picture painted as vertical bands of colour, left to right, saved as PNG under root.
inline void writeBands(const std::filesystem::path& root, const std::string& path, int w, int h,
                       std::initializer_list<Rgba> bands, bool horizontal = false)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    const int n = int(bands.size());
    int i = 0;
    for (const Rgba& c : bands) {
        // Both edges come from the same integer formula, so neighbouring bands meet with no gap or
        // overlap and the last ends exactly at w or h. For w = 40 and three bands the edges are 0,
        // 13, 26 and 40.
        SDL_Rect r = horizontal ? SDL_Rect{0, h * i / n, w, h * (i + 1) / n - h * i / n}
                                : SDL_Rect{w * i / n, 0, w * (i + 1) / n - w * i / n, h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        ++i;
    }
    std::filesystem::create_directories((root / path).parent_path());
    ASSERT_EQ(IMG_SavePNG(s, (root / path).c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

/// A headless game whose frames draw into a surface of the frame's size.
class RenderTest : public platform::testing::HeadlessTest {
protected:
    static constexpr Rgba kBackground{20, 30, 40, 255};

    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The process id and test name keep tests that run at the same time out of each other's
        // folders. A parameterised test's name contains a slash, hence create_directories below.
        m_root = std::filesystem::temp_directory_path() /
                 ("lumbrook-render-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root);
        Files::setResourceRoot(m_root);
        useFrame(1136, 640);
    }

    void TearDown() override
    {
        director().setRenderer(nullptr);
        m_renderer.reset();
        freeTarget();
        HeadlessTest::TearDown();
        Files::setResourceRoot({});
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    void useFrame(int w, int h)
    {
        // Runs again when a test asks for another size, so the old target is released first; on
        // the first call the pointers are still null.
        director().setRenderer(nullptr);
        m_renderer.reset();
        freeTarget();
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(m_surface, nullptr);
        m_sdl = SDL_CreateSoftwareRenderer(m_surface);
        ASSERT_NE(m_sdl, nullptr) << SDL_GetError();
        m_renderer = std::make_shared<SdlRenderer>(m_sdl);
        m_renderer->setClearColor({kBackground.r, kBackground.g, kBackground.b, 255});
        director().setFrameSize({float(w), float(h)});
        director().setRenderer(m_renderer);
    }

    /// The pixel under a world point in the last frame.
    Rgba at(Vec2 world) const { return at(m_surface, world); }
    Rgba at(SDL_Surface* s, Vec2 world) const
    {
        const float scale = Director::getInstance().getFrameScale();
        const int x = int(world.x * scale);
        // World y grows upwards and surface rows grow downwards. At scale 0.5 on a 320-pixel-high
        // surface, world (100, 100) is column 50, row 320 - 50 = 270. World y = 0 gives row 320,
        // which is already outside and reads as all zeroes.
        const int y = int(float(s->h) - world.y * scale);
        if (x < 0 || y < 0 || x >= s->w || y >= s->h)
            return {};
        SDL_LockSurface(s);
        // Needs a surface with four bytes per pixel. Rows are stepped by pitch, which may be
        // larger than 4 * w.
        const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
        Uint8 r, g, b, a;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), s->format, &r, &g, &b, &a);
        SDL_UnlockSurface(s);
        return {r, g, b, a};
    }

    const std::filesystem::path& root() const { return m_root; }
    SdlRenderer& renderer() { return *m_renderer; }

private:
    void freeTarget()
    {
        // The renderer draws into the surface, so it has to be destroyed first. Nulling both
        // pointers makes a second call harmless.
        if (m_sdl)
            SDL_DestroyRenderer(m_sdl);
        if (m_surface)
            SDL_FreeSurface(m_surface);
        m_sdl = nullptr;
        m_surface = nullptr;
    }

    std::filesystem::path m_root;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdl = nullptr;
    std::shared_ptr<SdlRenderer> m_renderer;
};

} // namespace platform::sdl::testing
