/*
 * Tracks music as playing, paused or stopped without making a sound; an empty path counts as
 * stopped.
 */
#include "platform/services/NullAudio.h"

namespace platform::services {

void NullAudio::playMusic(std::string_view path, bool)
{
    m_music = std::string(path);
    m_musicPlaying = !m_music.empty();
    m_musicPaused = false;
}

void NullAudio::stopMusic()
{
    m_music.clear();
    m_musicPlaying = false;
    m_musicPaused = false;
}

void NullAudio::pauseMusic()
{
    if (m_musicPlaying) {
        m_musicPlaying = false;
        m_musicPaused = true;
    }
}

void NullAudio::resumeMusic()
{
    // Only a paused tune resumes; after stopMusic the flag is clear and this does nothing.
    if (m_musicPaused) {
        m_musicPlaying = true;
        m_musicPaused = false;
    }
}

int NullAudio::playEffect(std::string_view, bool)
{
    return 0;
}

} // namespace platform::services
