#pragma once
// Audio for tests: plays nothing, keeps a log of every call (volumes as clamped) and the state a
// player would have: the current tune, paused or not, and the effects still playing.
#include "platform/services/Audio.h"

#include <map>
#include <string>
#include <vector>

namespace platform::services {

enum class AudioOp {
    PlayMusic, StopMusic, PauseMusic, ResumeMusic, MusicVolume,
    PlayEffect, StopAllEffects, PauseAllEffects, ResumeAllEffects, EffectsVolume, PreloadEffect,
};

struct AudioCall {
    AudioOp op = AudioOp::PlayMusic;
    std::string path;   ///< play and preload calls
    bool loop = false;  ///< play calls
    float volume = 0;   ///< volume calls, after clamping
    int id = 0;         ///< PlayEffect: the id returned
    friend bool operator==(const AudioCall&, const AudioCall&) = default;
};

class RecordingAudio : public Audio {
public:
    void playMusic(std::string_view path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return !m_music.empty() && !m_musicPaused; }
    float getMusicVolume() const override { return m_musicVolume; }

    int playEffect(std::string_view path, bool loop) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    float getEffectsVolume() const override { return m_effectsVolume; }
    void preloadEffect(std::string_view path) override;

    const std::vector<AudioCall>& getCalls() const { return m_calls; }
    /// Paths of the PlayEffect calls, in order.
    std::vector<std::string> getPlayedEffects() const;
    void clearCalls() { m_calls.clear(); }

    /// The tune playing or paused; empty after stop.
    const std::string& getMusic() const { return m_music; }
    bool isMusicPaused() const { return m_musicPaused; }
    bool isMusicLooping() const { return m_musicLoop; }
    /// Looping effects played and not stopped, by id (one-shot effects end on their own).
    const std::map<int, std::string>& getActiveEffects() const { return m_activeEffects; }
    bool areEffectsPaused() const { return m_effectsPaused; }

protected:
    void applyMusicVolume(float volume) override;
    void applyEffectsVolume(float volume) override;

private:
    void record(AudioOp op, std::string path = {}, bool loop = false, float volume = 0, int id = 0);

    std::vector<AudioCall> m_calls;
    std::string m_music;
    bool m_musicLoop = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    std::map<int, std::string> m_activeEffects;
    bool m_effectsPaused = false;
    int m_nextEffectId = 1;
};

} // namespace platform::services
