/*
 * Logs each audio command as an AudioCall and keeps a small model of the resulting state beside
 * the log. Every command goes through record first, even when it changes nothing, so the log shows
 * what the caller asked for and the state shows its effect.
 */
#include "platform/services/RecordingAudio.h"

namespace platform::services {

void RecordingAudio::record(AudioOp op, std::string path, bool loop, float volume, int id)
{
    AudioCall call;
    call.op = op;
    call.path = std::move(path);
    call.loop = loop;
    call.volume = volume;
    call.id = id;
    m_calls.push_back(std::move(call));
}

void RecordingAudio::playMusic(std::string_view path, bool loop)
{
    record(AudioOp::PlayMusic, std::string(path), loop);
    m_music = std::string(path);
    m_musicLoop = loop;
    m_musicPaused = false;
}

void RecordingAudio::stopMusic()
{
    record(AudioOp::StopMusic);
    m_music.clear();
    m_musicPaused = false;
}

void RecordingAudio::pauseMusic()
{
    record(AudioOp::PauseMusic);
    // With no tune there is nothing to pause, so the call is logged but the flag stays as it was.
    if (!m_music.empty())
        m_musicPaused = true;
}

void RecordingAudio::resumeMusic()
{
    record(AudioOp::ResumeMusic);
    m_musicPaused = false;
}

void RecordingAudio::applyMusicVolume(float volume)
{
    record(AudioOp::MusicVolume, std::string(), false, volume);
    m_musicVolume = volume;
}

int RecordingAudio::playEffect(std::string_view path, bool loop)
{
    // Each play gets its own id, even for a repeated path.
    const int id = m_nextEffectId++;
    record(AudioOp::PlayEffect, std::string(path), loop, 0, id);
    // Only looping effects are tracked, until stopAllEffects clears them; a one-shot appears in
    // the log alone.
    if (loop)
        m_activeEffects.emplace(id, std::string(path));
    return id;
}

void RecordingAudio::stopAllEffects()
{
    record(AudioOp::StopAllEffects);
    m_activeEffects.clear();
    m_effectsPaused = false;
}

void RecordingAudio::pauseAllEffects()
{
    record(AudioOp::PauseAllEffects);
    m_effectsPaused = true;
}

void RecordingAudio::resumeAllEffects()
{
    record(AudioOp::ResumeAllEffects);
    m_effectsPaused = false;
}

void RecordingAudio::applyEffectsVolume(float volume)
{
    record(AudioOp::EffectsVolume, std::string(), false, volume);
    m_effectsVolume = volume;
}

void RecordingAudio::preloadEffect(std::string_view path)
{
    record(AudioOp::PreloadEffect, std::string(path));
}

std::vector<std::string> RecordingAudio::getPlayedEffects() const
{
    std::vector<std::string> paths;
    // Built from the log, so it keeps play order and repeats, and still lists effects stopped
    // since.
    for (const AudioCall& call : m_calls)
        if (call.op == AudioOp::PlayEffect)
            paths.push_back(call.path);
    return paths;
}

} // namespace platform::services
