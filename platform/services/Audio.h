#pragma once
// Music and sound effects by resource path. One tune at a time; effects overlap and are known by
// the id their play returns. Volumes are 0..1: anything outside (or NaN) is clamped here, for
// every implementation. A missing or broken file logs once and plays nothing.
// Implementations: the SDL mixer in the game, NullAudio headless, RecordingAudio in tests.
#include <string_view>

namespace platform::services {

class Audio {
public:
    virtual ~Audio() = default;

    /// Replaces the current tune.
    virtual void playMusic(std::string_view path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    void setMusicVolume(float volume) { applyMusicVolume(clampVolume(volume)); }
    virtual float getMusicVolume() const = 0;

    /// The id of the playing effect; 0 when nothing plays.
    virtual int playEffect(std::string_view path, bool loop) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    void setEffectsVolume(float volume) { applyEffectsVolume(clampVolume(volume)); }
    virtual float getEffectsVolume() const = 0;
    /// Loads the file ahead of its first play.
    virtual void preloadEffect(std::string_view path) = 0;

    static float clampVolume(float volume);

protected:
    /// Called with a volume already clamped to 0..1.
    virtual void applyMusicVolume(float volume) = 0;
    virtual void applyEffectsVolume(float volume) = 0;
};

} // namespace platform::services
