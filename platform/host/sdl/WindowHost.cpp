/*
 * Runs the game under SDL, either in a live window or for a fixed number of frames ending in a
 * PNG. Both paths hand the director a frame size, call start, step its main loop and detach the
 * renderer before SDL is torn down. The window path feeds events through an EventPump and paces
 * itself by the clock; the screenshot path takes no events and does not wait. An SdlSession
 * declared first in each function outlives the other locals, so its SDL objects go last.
 */
#include "platform/host/Host.h"

#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/host/sdl/EventPump.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/scene/Director.h"
#include "platform/services/Services.h"
#include "platform/services/sdl/SdlAudio.h"
#include "platform/ui/TextField.h"

#include <SDL.h>

#include <cmath>
#include <memory>

namespace platform::host {
namespace {

// SDL's own objects, released in reverse order on every path out.
struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    // Set only after SDL_Init succeeds, so a failed start does not call SDL_Quit.
    bool started = false;

    ~SdlSession()
    {
        // The renderer goes before the surface or window it draws into.
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
        if (window)
            SDL_DestroyWindow(window);
        if (started)
            SDL_Quit();
    }
};

int fail(const std::string& what)
{
    // Used in return statements, so the SDL error text is read before the session's destructor
    // makes further SDL calls.
    logError(what + " (" + SDL_GetError() + ")");
    return 1;
}

void updateFrameSize(SdlSession& sdl, host::sdl::EventPump& pump)
{
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &pw, &ph);
    SDL_GetWindowSize(sdl.window, &ww, &wh);
    // With no usable output size, the director and the pump keep their last values.
    if (pw <= 0 || ph <= 0)
        return;
    Director::getInstance().setFrameSize({float(pw), float(ph)});
    // An output 2272 pixels wide in a window of 1136 points gives a ratio of 2.
    pump.setPixelRatio(ww > 0 ? float(pw) / float(ww) : 1.0f, wh > 0 ? float(ph) / float(wh) : 1.0f);
}

} // namespace

int runWindow(const WindowOptions& options)
{
    SdlSession sdl;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return fail("window: SDL does not start");
    sdl.started = true;
    sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window)
        return fail("window: cannot open the window");
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? Uint32(SDL_RENDERER_PRESENTVSYNC) : 0u);
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, flags);
    if (!sdl.renderer) {
        logInfo(std::string("window: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
        // The failed attempt is not final: software drawing still gives a playable window, and
        // only a second failure ends the run.
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl.renderer)
        return fail("window: cannot make a renderer");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl.renderer, &info);
    // Asks the renderer that was really made, since vsync may have been requested but not granted;
    // the pacing at the end of the loop depends on it.
    const bool synced = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    auto audio = services::sdl::SdlAudio::create();
    // A missing sound device is no error: the game then runs without this audio service.
    if (audio)
        services::Services::setAudio(audio);

    Director& director = Director::getInstance();
    auto renderer = std::make_shared<platform::sdl::SdlRenderer>(sdl.renderer);
    director.setRenderer(renderer);
    host::sdl::EventPump pump;
    // The frame size must be known before start builds its scenes.
    updateFrameSize(sdl, pump);
    // SDL may begin with text input on; this matches the initial false of typing below.
    SDL_StopTextInput();
    if (options.start)
        guard("start", options.start);

    const double frequency = double(SDL_GetPerformanceFrequency());
    // Read after start, so loading time is not counted as elapsed game time in the first pass.
    Uint64 last = SDL_GetPerformanceCounter();
    bool typing = false;
    bool open = true;
    while (open && !director.isQuitRequested()) {
        SDL_Event event;
        // Drains the queue even after a close request; the current pass then finishes before the
        // loop ends.
        while (SDL_PollEvent(&event)) {
            if (!pump.handle(event))
                open = false;
        }
        if (pump.takeResized())
            updateFrameSize(sdl, pump);
        // The input method follows the attached field, so typing outside a field is never text.
        const bool attached = ui::TextField::getAttached() != nullptr;
        if (attached != typing) {
            typing = attached;
            typing ? SDL_StartTextInput() : SDL_StopTextInput();
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = double(now - last) / frequency;
        last = now;
        const int steps = director.mainLoop(elapsed);
        // With zero steps nothing new was drawn, so the last picture stays up.
        if (steps > 0) {
            // SDL does not keep the back buffer's contents after a present, so without a scene to
            // draw it is cleared to black.
            if (!director.getRunningScene()) {
                SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
                SDL_RenderClear(sdl.renderer);
            }
            SDL_RenderPresent(sdl.renderer);
        }
        // A pass with no steps presents nothing, so vsync cannot hold it back and it has to sleep
        // as well.
        if (!synced || steps == 0) {
            // Without vsync, sleep to the next step instead of spinning.
            const double wait = Director::kFrameSeconds - double(SDL_GetPerformanceCounter() - now) / frequency;
            // With steps of 1/60 s and 4 ms of work, about 12.67 ms remain and the delay is cut
            // down to 12. The floor of 1 ms keeps a late pass from spinning.
            SDL_Delay(wait > 0.001 ? Uint32(wait * 1000.0) : 1u);
        }
    }
    // The director and this function let go of the wrapper while the SDL renderer under it still
    // exists.
    director.setRenderer(nullptr);
    renderer.reset();
    if (audio)
        services::Services::setAudio(nullptr);
    return 0;
}

int runScreenshot(const ScreenshotOptions& options)
{
    SdlSession sdl;
    // Hints that choose the driver have to be set before SDL_Init.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Software all the way: no GL framebuffer behind the window (nor the GL stack it loads).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        sdl.started = true;
        sdl.window = SDL_CreateWindow("screenshot", 0, 0, options.width, options.height, SDL_WINDOW_HIDDEN);
        if (sdl.window)
            sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    // A failed init, window or renderer all arrive here, so one fallback serves the three.
    if (!sdl.renderer) {
        // No offscreen driver in this SDL build: draw into a plain surface instead.
        logInfo(std::string("screenshot: offscreen window unavailable (") + SDL_GetError() + "), using a surface");
        sdl.surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (sdl.surface)
            sdl.renderer = SDL_CreateSoftwareRenderer(sdl.surface);
    }
    if (!sdl.renderer)
        return fail("screenshot: cannot make a software renderer");

    Director& director = Director::getInstance();
    int w = options.width, h = options.height;
    // The real output size replaces the requested one if they differ.
    SDL_GetRendererOutputSize(sdl.renderer, &w, &h);
    director.setFrameSize({float(w), float(h)});
    if (options.start)
        guard("start", options.start);

    // Only the last frame is drawn: the frames before it are the same game headless.
    const long frames = std::max(1L, std::lround(options.runForSeconds / Director::kFrameSeconds));
    // Starts at 1 to leave one frame for the drawn pass: of 120 frames, 119 run here.
    for (long i = 1; i < frames && !director.isQuitRequested(); ++i)
        director.mainLoop();
    auto renderer = std::make_shared<platform::sdl::SdlRenderer>(sdl.renderer);
    director.setRenderer(renderer);
    director.mainLoop();
    director.setRenderer(nullptr);
    // Only logged: the exit code depends on whether the PNG was written.
    if (!director.getRunningScene())
        logError("screenshot: no scene is running; the picture is empty");
    // No present comes between the last draw and this call, as the pixels could be lost after one.
    const bool ok = renderer->savePng(options.output);
    if (ok)
        logInfo("screenshot: wrote " + options.output);
    return ok ? 0 : 1;
}

} // namespace platform::host
