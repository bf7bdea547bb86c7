/*
 * load() looks in the map first, then reads, parses and stores the result; reset() empties the map
 * and gives back the sheets, so the next load() reads the file again.
 */
#include "platform/armature/detail/ArmatureCache.h"

#include "platform/armature/detail/ArmatureParser.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/sprite/SpriteFrameCache.h"

namespace platform::detail {

ArmatureCache& ArmatureCache::getInstance()
{
    static ArmatureCache cache;
    return cache;
}

std::shared_ptr<const ArmatureFile> ArmatureCache::load(const std::string& path)
{
    if (const auto it = m_files.find(path); it != m_files.end())
        return it->second;
    std::shared_ptr<const ArmatureFile> file;
    if (const auto text = Files::readText(path)) {
        auto parsed = parseArmatureFile(*text, path);
        if (parsed.file) {
            // A sheet is noted as held only when the frame cache took it, so reset() releases no
            // more than was added. A sheet that fails does not stop the file from loading.
            if (!parsed.file->sheet.empty() && SpriteFrameCache::getInstance().addSpriteFrames(parsed.file->sheet))
                m_heldSheets.push_back(parsed.file->sheet);
            file = std::make_shared<const ArmatureFile>(std::move(*parsed.file));
        } else {
            logError("armature file \"" + path + "\" refused: " + parsed.error);
        }
    }
    // Null is stored as well, so a missing file is not looked for again until reset().
    m_files.emplace(path, file);
    return file;
}

void ArmatureCache::reset()
{
    for (const auto& sheet : m_heldSheets)
        SpriteFrameCache::getInstance().removeSpriteFrames(sheet);
    m_heldSheets.clear();
    m_files.clear();
}

} // namespace platform::detail
