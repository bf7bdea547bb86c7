#pragma once
// Audio through SDL2_mixer: one tune streamed from its file, effects decoded once and kept by
// path, each effect on a mixer channel (its id is the channel + 1). A file that is missing or
// does not decode is logged once and plays nothing from then on. create() opens the sound
// device; with none (a server, a CI box) it answers null and the caller keeps NullAudio.
#include "platform/services/Audio.h"

#include <map>
#include <memory>
#include <set>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace platform::services::sdl {

class SdlAudio : public Audio {
public:
    /// Null (and one log line) when the sound device does not open.
    static std::shared_ptr<SdlAudio> create();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void playMusic(std::string_view path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    float getMusicVolume() const override { return m_musicVolume; }

    int playEffect(std::string_view path, bool loop) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    float getEffectsVolume() const override { return m_effectsVolume; }
    void preloadEffect(std::string_view path) override;

protected:
    void applyMusicVolume(float volume) override;
    void applyEffectsVolume(float volume) override;

private:
    SdlAudio() = default;
    Mix_Chunk* effect(std::string_view path);
    bool reportOnce(const std::string& path, const std::string& why);

    Mix_Music* m_music = nullptr;
    std::string m_musicPath;
    std::map<std::string, Mix_Chunk*, std::less<>> m_effects;
    std::set<std::string, std::less<>> m_broken;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

} // namespace platform::services::sdl
