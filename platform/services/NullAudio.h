#pragma once
// Audio with no sound device: keeps the state a caller can read back (volumes, whether music
// plays) and plays nothing. The default when no audio is injected.
#include "platform/services/Audio.h"

#include <string>

namespace platform::services {

class NullAudio : public Audio {
public:
    void playMusic(std::string_view path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return m_musicPlaying; }
    float getMusicVolume() const override { return m_musicVolume; }

    int playEffect(std::string_view path, bool loop) override;
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    float getEffectsVolume() const override { return m_effectsVolume; }
    void preloadEffect(std::string_view) override {}

protected:
    void applyMusicVolume(float volume) override { m_musicVolume = volume; }
    void applyEffectsVolume(float volume) override { m_effectsVolume = volume; }

private:
    std::string m_music;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

} // namespace platform::services
