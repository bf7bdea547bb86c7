/*
 * Drives SDL_mixer for one tune and a set of cached effects. create() opens the device and the
 * destructor closes it, so a live object implies an open mixer. Both play calls look a path up in
 * the shared set of broken names before loading it, and a failed load adds it there. Volumes are
 * kept as floats and turned into mixer units whenever something is played or a volume changes.
 */
#include "platform/services/sdl/SdlAudio.h"

#include "platform/core/Log.h"
#include "platform/files/Files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace platform::services::sdl {
namespace {

// How many effects can sound at once; with all 16 busy, a further playEffect() answers 0.
constexpr int kChannels = 16;

// Maps 0..1 to the mixer's 0..128: 0.5 gives 64, and 0.3 gives 38.4, rounded to 38.
int mixVolume(float volume) { return int(std::lround(volume * MIX_MAX_VOLUME)); }

} // namespace

std::shared_ptr<SdlAudio> SdlAudio::create()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logError(std::string("audio: no sound device (") + SDL_GetError() + "); playing nothing");
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logError(std::string("audio: cannot open the mixer (") + Mix_GetError() + "); playing nothing");
        // No object exists yet whose destructor would undo the earlier steps, so they are undone
        // here.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::~SdlAudio()
{
    // Playback stops before the memory is freed, as a channel could still be reading a chunk, and
    // the mixer closes only after that.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (m_music)
        Mix_FreeMusic(m_music);
    for (auto& [path, chunk] : m_effects)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::reportOnce(const std::string& path, const std::string& why)
{
    // insert() reports true only for a path not yet in the set, which limits the log to one line
    // per path.
    if (m_broken.insert(path).second)
        logError("sound " + path + ": " + why + "; playing nothing");
    return false;
}

void SdlAudio::playMusic(std::string_view path, bool loop)
{
    // The old tune ends before the new file is checked, so a bad path leaves silence rather than
    // the previous tune.
    stopMusic();
    const std::string name(path);
    if (m_broken.contains(name))
        return;
    const auto file = Files::resolve(path);
    if (!file || !Files::fileExists(path)) {
        reportOnce(name, "no such file");
        return;
    }
    m_music = Mix_LoadMUS(file->c_str());
    if (!m_music) {
        reportOnce(name, std::string("cannot decode (") + Mix_GetError() + ")");
        return;
    }
    m_musicPath = name;
    Mix_VolumeMusic(mixVolume(m_musicVolume));
    // Here the count is the number of plays: 1 is once, -1 is without end.
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0)
        reportOnce(name, std::string("cannot play (") + Mix_GetError() + ")");
}

void SdlAudio::stopMusic()
{
    Mix_HaltMusic();
    if (m_music)
        Mix_FreeMusic(m_music);
    m_music = nullptr;
    m_musicPath.clear();
}

void SdlAudio::pauseMusic()
{
    if (m_music)
        Mix_PauseMusic();
}

void SdlAudio::resumeMusic()
{
    if (m_music)
        Mix_ResumeMusic();
}

// SDL_mixer counts paused music as playing, hence the separate pause test.
bool SdlAudio::isMusicPlaying() const { return m_music && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }

void SdlAudio::applyMusicVolume(float volume)
{
    m_musicVolume = volume;
    Mix_VolumeMusic(mixVolume(volume));
}

Mix_Chunk* SdlAudio::effect(std::string_view path)
{
    // The map's transparent comparator finds a string_view without building a string, so a cached
    // effect costs no copy.
    if (auto it = m_effects.find(path); it != m_effects.end())
        return it->second;
    const std::string name(path);
    if (m_broken.contains(name))
        return nullptr;
    const auto file = Files::resolve(path);
    if (!file || !Files::fileExists(path)) {
        reportOnce(name, "no such file");
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file->c_str());
    if (!chunk) {
        reportOnce(name, std::string("cannot decode (") + Mix_GetError() + ")");
        return nullptr;
    }
    m_effects.emplace(name, chunk);
    return chunk;
}

int SdlAudio::playEffect(std::string_view path, bool loop)
{
    Mix_Chunk* chunk = effect(path);
    if (!chunk)
        return 0;
    // The mixer keeps this volume on the chunk, and a chunk loaded since the last volume change
    // has not had it yet.
    Mix_VolumeChunk(chunk, mixVolume(m_effectsVolume));
    // Here the count is the number of repeats, so 0 plays once. Channel 0 becomes id 1, leaving 0
    // to mean that nothing plays.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // Every channel busy: the effect is dropped, as a phone's mixer would.
    return channel < 0 ? 0 : channel + 1;
}

void SdlAudio::stopAllEffects() { Mix_HaltChannel(-1); }
void SdlAudio::pauseAllEffects() { Mix_Pause(-1); }
void SdlAudio::resumeAllEffects() { Mix_Resume(-1); }
// Loading fills the cache, so a later playEffect() finds the chunk ready.
void SdlAudio::preloadEffect(std::string_view path) { effect(path); }

void SdlAudio::applyEffectsVolume(float volume)
{
    m_effectsVolume = volume;
    // Effects already sounding change too, since the volume belongs to the chunk and not to the
    // channel.
    for (auto& [path, chunk] : m_effects)
        Mix_VolumeChunk(chunk, mixVolume(volume));
}

} // namespace platform::services::sdl
