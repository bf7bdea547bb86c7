#pragma once
// musicMgr (qz.G_audio): the background music by tune name and the sound effects by effect id,
// with the music and effect switches and their volumes kept in the platform storage, so they
// survive a restart. Plays through platform::services::Services::audio().
//
// Storage keys, all texts: "isPlayBgMusic" and "isPlayEff" ("true"/"false"; empty or "true"
// reads as on), "MusicVolume" ("0.8"/"0"; empty gives 0.8), "EffectsVolume" ("1"/"0"; empty
// gives 1). A switch and its volume are written together, only by the switch operations.
//
// Effect ids are texts looked up in the sound table (config/musicandeff.json): the text "1001"
// and the number 1001 are different ids, and an id without a record plays nothing.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/shell/Value.h"
#include "game/shell/Singleton.h"

namespace game {

class musicMgr : public KeptInstance<musicMgr> {
public:

    musicMgr();

    /// Remembers the tune; when music is on plays "music/bgmusic/<name>.mp3" in a loop.
    void playBGM(std::string_view name);
    void stopBGM();
    void switchMusic();
    void switchEffect();
    /// Plays the effect of that id (a text) when effects are on.
    void playEffById(const Value& id, bool loop = false);
    /// Plays "music/eff/<name>.mp3" when that file exists.
    void palyEff(std::string_view name, bool loop);
    bool getMusicState() const { return isPlayBgMusic; }
    bool getEffState() const { return isPlayEff; }
    /// Preloads an effect file; no path, nothing.
    void loadEffRes(std::optional<std::string_view> path = std::nullopt);

    /// The last tune asked for, played or not.
    const std::string& getLastTune() const { return m_lastTune; }

    bool isPlayBgMusic = true;
    bool isPlayEff = true;
    /// True once a tune has started since the manager was made.
    bool _isPlayBGM = false;
    /// The sound table by effect id.
    std::map<std::string, Value, std::less<>> cfg;

private:
    void startTune();
    std::string m_lastTune;
};

/// The volumes the utilities set when they load, before the manager exists (effects 1.4, which
/// the platform clamps to 1, and music 0.7).
void setStartupVolumes();

/// Effect id of a move's combo count: 10012 plus the count as text ("10013" for 1), a count
/// above 8 sounds as 8 ("10020"); empty below 1.
std::string comboEffectId(int combo);

} // namespace game
