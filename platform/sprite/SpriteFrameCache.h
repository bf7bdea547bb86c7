#pragma once
// The sprite-frame cache: sheets loaded by path (a plist, see docs/sprite-sheets.md) and their
// frames answered by name. Sheets are reference-counted: each load adds one reference, each
// removal drops one, and the frames go when the last reference does. Sprites that show a frame
// keep it (and its texture) regardless. While the cache lives, Files::exists answers true for
// every cached frame name, so code that probes a picture by path finds sheet frames too.
// One instance per process, for the main thread; reset() between tests.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/Files.h"
#include "platform/sprite/SpriteFrame.h"

namespace platform {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    /// Adds one reference to the sheet at that game path, reading it on the first. False and
    /// one log line when it is missing or malformed (no reference is taken then).
    bool addSpriteFrames(std::string_view plistPath);
    /// Drops one reference; the sheet's frames leave the cache with the last. A sheet that is
    /// not loaded is ignored.
    void removeSpriteFrames(std::string_view plistPath);
    bool isSheetLoaded(std::string_view plistPath) const;
    /// 0 when not loaded.
    int getSheetReferences(std::string_view plistPath) const;

    /// Null when no loaded sheet has a frame of that name.
    SpriteFramePtr getSpriteFrame(std::string_view name) const;
    bool hasSpriteFrame(std::string_view name) const { return getSpriteFrame(name) != nullptr; }

    /// Every sheet and frame dropped, as if nothing was ever loaded (test reset).
    void reset();

private:
    SpriteFrameCache();

    struct SheetEntry {
        int references = 0;
        std::vector<std::string> frameNames;
    };
    // Ordered maps: which sheet a frame name came from must not depend on hashing.
    std::map<std::string, SheetEntry, std::less<>> m_sheets;
    /// A name given by two loaded sheets answers from the later load; the earlier one comes back
    /// when the later sheet goes.
    std::map<std::string, std::vector<std::pair<std::string, SpriteFramePtr>>, std::less<>> m_frames;
    Files::HookHandle m_existsHook;
};

} // namespace platform
