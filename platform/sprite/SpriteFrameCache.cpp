/*
 * Keeps two linked maps: sheets by plist path, with a reference count and their frame names, and
 * frames by name, with a list of the sheets that supply each one. Adding a sheet appends to those
 * lists, a lookup takes the newest entry, and removing the last reference takes out just that
 * sheet's entries. Both maps must change together, since removal finds its frames through the
 * sheet's list of names.
 */
#include "platform/sprite/SpriteFrameCache.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/sprite/detail/SheetParser.h"

namespace platform {

SpriteFrameCache& SpriteFrameCache::getInstance()
{
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::SpriteFrameCache() = default;

bool SpriteFrameCache::addSpriteFrames(std::string_view plistPath)
{
    if (const auto it = m_sheets.find(plistPath); it != m_sheets.end()) {
        // A loaded sheet is only counted: its file is not read again and its frames do not move
        // ahead of those from later sheets.
        ++it->second.references;
        return true;
    }
    const auto text = Files::readText(plistPath);
    if (!text)
        return false; // Files logged the missing file
    const auto parsed = detail::parseSheet(*text, plistPath);
    // Neither map has been touched yet, so a refused sheet leaves the cache as it was.
    if (!parsed.sheet) {
        logError("sprite sheet \"" + std::string(plistPath) + "\" refused: " + parsed.error);
        return false;
    }

    // One Texture is shared by all frames of the sheet.
    auto texture = std::make_shared<Texture>();
    texture->path = parsed.sheet->texture;
    SheetEntry entry;
    entry.references = 1;
    for (const auto& f : parsed.sheet->frames) {
        auto frame = std::make_shared<SpriteFrame>();
        frame->name = f.name;
        frame->texture = texture;
        frame->rect = Rect(f.x, f.y, f.width, f.height);
        frame->rotated = f.rotated;
        frame->offset = Vec2(f.offsetX, f.offsetY);
        frame->originalSize = Size(f.sourceWidth, f.sourceHeight);
        // Appended, not replaced: if sheets A and B both have "icon", B, added later, wins, and
        // removing B brings A's back.
        m_frames[f.name].emplace_back(std::string(plistPath), std::move(frame));
        entry.frameNames.push_back(f.name);
    }
    m_sheets.emplace(std::string(plistPath), std::move(entry));

    // Registered again on each new sheet: a Files::reset() between tests drops every hook.
    m_existsHook = Files::addExistsHook([this](std::string_view path) { return hasSpriteFrame(path); });
    return true;
}

void SpriteFrameCache::removeSpriteFrames(std::string_view plistPath)
{
    const auto it = m_sheets.find(plistPath);
    if (it == m_sheets.end())
        return;
    // A sheet added twice needs two removals: the first takes the count from 2 to 1 and stops
    // here.
    if (--it->second.references > 0)
        return;
    for (const auto& name : it->second.frameNames) {
        const auto frames = m_frames.find(name);
        // A name listed twice in one sheet may already be gone after its first pass.
        if (frames == m_frames.end())
            continue;
        auto& owners = frames->second;
        // Only the cache's share is dropped; a sprite showing the frame keeps it alive.
        std::erase_if(owners, [&](const auto& owner) { return owner.first == it->first; });
        if (owners.empty())
            m_frames.erase(frames);
    }
    // Comes last, because the loop reads the sheet's names and path through this entry.
    m_sheets.erase(it);
}

bool SpriteFrameCache::isSheetLoaded(std::string_view plistPath) const
{
    return m_sheets.find(plistPath) != m_sheets.end();
}

int SpriteFrameCache::getSheetReferences(std::string_view plistPath) const
{
    const auto it = m_sheets.find(plistPath);
    return it == m_sheets.end() ? 0 : it->second.references;
}

SpriteFramePtr SpriteFrameCache::getSpriteFrame(std::string_view name) const
{
    const auto it = m_frames.find(name);
    if (it == m_frames.end() || it->second.empty())
        return nullptr;
    // The back is the entry added last.
    return it->second.back().second;
}

void SpriteFrameCache::reset()
{
    // Reference counts are ignored: every sheet goes, however often it was added.
    m_sheets.clear();
    m_frames.clear();
    m_existsHook.reset();
}

} // namespace platform
