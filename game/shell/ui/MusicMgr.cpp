/*
 * Turns requests for music and sounds into calls on the platform's audio service and keeps the two
 * on/off switches in storage. The constructor reads the switches and volumes back and indexes the
 * sound table by itemid, which playEffById needs later to turn an id into a file name. playBGM
 * records the tune even while music is off, so that switchMusic can start it later. Both switch
 * functions flip their flag first, then adjust the audio, then write the flag and the volume.
 */
#include "game/shell/ui/MusicMgr.h"

#include <algorithm>

#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "platform/files/Files.h"
#include "platform/services/Audio.h"
#include "platform/services/Services.h"
#include "platform/storage/Storage.h"

namespace game {
namespace {

// switchMusic stores this same value as the text "0.8": change both together, or the volume after
// a restart differs from the one after a switch.
constexpr float kMusicOnVolume = 0.8f;
constexpr float kEffectsOnVolume = 1.0f;

platform::services::Audio& audio()
{
    return platform::services::Services::audio();
}

bool readSwitch(std::string_view key)
{
    const std::string text = platform::Storage::getInstance().getString(key);
    // Any stored text other than "true" reads as off, "1" and "TRUE" included.
    return text.empty() || text == "true";
}

float readVolume(std::string_view key, float fallback)
{
    const std::string text = platform::Storage::getInstance().getString(key);
    if (text.empty())
        return fallback;
    if (const auto v = readNumber(Value(text)))
        return static_cast<float>(*v);
    Log::e("stored %s is not a number: %s", key, text);
    return fallback;
}

void store(std::string_view key, std::string_view value)
{
    platform::Storage::getInstance().setString(key, value);
}

} // namespace

musicMgr::musicMgr()
{
    isPlayBgMusic = readSwitch("isPlayBgMusic");
    isPlayEff = readSwitch("isPlayEff");
    // Replaces the levels setStartupVolumes may have set earlier; a stored "0" keeps a
    // switched-off channel silent after a restart.
    audio().setMusicVolume(readVolume("MusicVolume", kMusicOnVolume));
    audio().setEffectsVolume(readVolume("EffectsVolume", kEffectsOnVolume));
    _isPlayBGM = false;
    if (const Value* table = game::cfg.getAllData(game::cfg.fileName.musicandefffig); table && table->is_array()) {
        for (const Value& record : *table) {
            const auto id = record.find("itemid");
            if (id == record.end() || !id->is_string()) {
                Log::e("sound table: a record without a text itemid: %s", record.dump());
                continue;
            }
            // When two records share an itemid, the later one in the table wins.
            cfg.insert_or_assign(id->get<std::string>(), record);
        }
    }
}

void musicMgr::startTune()
{
    audio().playMusic("music/bgmusic/" + m_lastTune + ".mp3", true);
    _isPlayBGM = true;
}

void musicMgr::playBGM(std::string_view name)
{
    m_lastTune = std::string(name);
    if (isPlayBgMusic)
        startTune();
}

void musicMgr::stopBGM()
{
    audio().stopMusic();
}

void musicMgr::switchMusic()
{
    isPlayBgMusic = !isPlayBgMusic;
    if (isPlayBgMusic) {
        // With no tune started yet there is nothing to resume, so the remembered tune is started
        // instead, if one was asked for.
        if (!_isPlayBGM) {
            if (!m_lastTune.empty())
                startTune();
        } else {
            audio().resumeMusic();
        }
        audio().setMusicVolume(kMusicOnVolume);
        store("MusicVolume", "0.8");
        store("isPlayBgMusic", "true");
    } else {
        audio().setMusicVolume(0.0f);
        audio().pauseMusic();
        store("isPlayBgMusic", "false");
        store("MusicVolume", "0");
    }
    // Storage commits every write before it returns: nothing is left to flush.
}

void musicMgr::switchEffect()
{
    isPlayEff = !isPlayEff;
    if (isPlayEff) {
        audio().setEffectsVolume(kEffectsOnVolume);
        audio().resumeAllEffects();
        store("isPlayEff", "true");
        store("EffectsVolume", "1");
    } else {
        audio().setEffectsVolume(0.0f);
        audio().stopAllEffects();
        store("isPlayEff", "false");
        store("EffectsVolume", "0");
    }
}

void musicMgr::playEffById(const Value& id, bool loop)
{
    if (!isPlayEff || !id.is_string())
        return;
    const auto it = cfg.find(id.get<std::string>());
    if (it == cfg.end())
        return;
    const auto name = it->second.find("musicname");
    // A record without a text musicname is passed over silently, like an unknown id.
    if (name == it->second.end() || !name->is_string())
        return;
    palyEff(name->get<std::string>(), loop);
}

// Does not look at isPlayEff; playEffById checks it before calling here.
void musicMgr::palyEff(std::string_view name, bool loop)
{
    const std::string path = "music/eff/" + std::string(name) + ".mp3";
    if (platform::Files::exists(path))
        audio().playEffect(path, loop);
}

void musicMgr::loadEffRes(std::optional<std::string_view> path)
{
    if (path && !path->empty())
        audio().preloadEffect(*path);
}

void setStartupVolumes()
{
    audio().setEffectsVolume(1.4f);
    audio().setMusicVolume(0.7f);
}

std::string comboEffectId(int combo)
{
    if (combo < 1)
        return {};
    // The cap comes before the addition, so the sum stays between 10013 and 10020 however long the
    // combo; 5 gives "10017".
    return std::to_string(10012 + std::min(combo, 8));
}

} // namespace game
