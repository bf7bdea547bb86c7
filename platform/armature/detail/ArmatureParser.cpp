/*
 * Turns the JSON text of an armature file into plain data, refusing the whole file at the first
 * fault. parseArmatureFile() calls readFile(), which walks from armatures and movements down to
 * frames and events; the small readers check one field each and call fail(), whose exception
 * parseArmatureFile() turns into an error text. Playback and the find methods rely on the checks
 * of order, range and duplicate names made here.
 */
#include "platform/armature/detail/ArmatureParser.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace platform {

// The pointer aims into the movements vector and goes bad if that vector changes.
const MovementData* ArmatureData::findMovement(std::string_view movement) const
{
    for (const auto& m : movements) {
        if (m.name == movement)
            return &m;
    }
    return nullptr;
}

const ArmatureData* ArmatureFile::findArmature(std::string_view name) const
{
    for (const auto& a : armatures) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

namespace detail {
namespace {

using nlohmann::json;

constexpr int kFormatVersion = 1;

// A type of its own lets parseArmatureFile() tell faults worded here from those thrown by the
// libraries.
struct ArmatureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& why) { throw ArmatureError(why); }

// The reference points into the parsed tree, so it must not outlive root in readFile().
const json& member(const json& obj, const char* key, const std::string& where)
{
    const auto it = obj.find(key);
    if (it == obj.end())
        fail(where + " has no \"" + key + "\"");
    return *it;
}

std::string text(const json& obj, const char* key, const std::string& where)
{
    const auto& v = member(obj, key, where);
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        fail(where + " \"" + key + "\" is not a non-empty text");
    return v.get<std::string>();
}

// Absent and wrong differ: a missing key gives no value and leaves the choice to the caller, while
// null, text or a negative number refuses the file.
std::optional<double> optionalSeconds(const json& obj, const char* key, const std::string& where)
{
    const auto it = obj.find(key);
    if (it == obj.end())
        return std::nullopt;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0)
        fail(where + " \"" + key + "\" is not a number of seconds >= 0");
    return it->get<double>();
}

float optionalFloat(const json& obj, const char* key, const std::string& where)
{
    const auto it = obj.find(key);
    if (it == obj.end())
        return 0.0f;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        fail(where + " \"" + key + "\" is not a number");
    return it->get<float>();
}

const json& list(const json& obj, const char* key, const std::string& where, bool required)
{
    // Static, because the function returns a reference and a local list would be gone by then.
    static const json empty = json::array();
    const auto it = obj.find(key);
    if (it == obj.end()) {
        if (required)
            fail(where + " has no \"" + key + "\"");
        return empty;
    }
    if (!it->is_array())
        fail(where + " \"" + key + "\" is not a list");
    return *it;
}

MovementData readMovement(const json& m, const std::string& armature)
{
    if (!m.is_object())
        fail("armature \"" + armature + "\" has a movement that is not an object");
    MovementData mov;
    mov.name = text(m, "name", "a movement of \"" + armature + "\"");
    const std::string where = "movement \"" + armature + "/" + mov.name + "\"";
    // The shared reader allows absence, so the duration is insisted on here; 0 is accepted.
    const auto duration = optionalSeconds(m, "duration", where);
    if (!duration)
        fail(where + " has no \"duration\"");
    mov.duration = *duration;
    if (const auto it = m.find("loop"); it != m.end()) {
        if (!it->is_boolean())
            fail(where + " \"loop\" is not true or false");
        mov.loop = it->get<bool>();
    }

    const auto& frames = list(m, "frames", where, false);
    // The even share goes by position among all the frames, timed or not: 3 frames over 0.6 s give
    // 0, 0.2 and 0.4.
    const double count = static_cast<double>(frames.size());
    double last = 0.0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        const std::string fw = where + " frame " + std::to_string(i);
        if (!f.is_object())
            fail(fw + " is not an object");
        ArmatureFrame frame;
        frame.picture = text(f, "picture", fw);
        // Frames without a time share the movement evenly.
        frame.at = optionalSeconds(f, "at", fw).value_or(mov.duration * static_cast<double>(i) / count);
        frame.x = optionalFloat(f, "x", fw);
        frame.y = optionalFloat(f, "y", fw);
        // Equal times are allowed, and playback then shows the later frame. Implied times are
        // checked too: if frame 0 of three over 0.6 s is set at 0.5, frame 1 falls at 0.2 and the
        // file is refused.
        if (frame.at < last || frame.at > mov.duration)
            fail(fw + " \"at\" is out of order or past the duration");
        last = frame.at;
        mov.frames.push_back(std::move(frame));
    }

    // Events keep an order of their own, so the check starts again from 0.
    last = 0.0;
    for (const auto& e : list(m, "events", where, false)) {
        const std::string ew = where + " event";
        if (!e.is_object())
            fail(ew + " is not an object");
        ArmatureFrameEvent ev;
        ev.name = text(e, "name", ew);
        const auto at = optionalSeconds(e, "at", ew);
        if (!at)
            fail(ew + " \"" + ev.name + "\" has no \"at\"");
        ev.at = *at;
        if (ev.at < last || ev.at > mov.duration)
            fail(ew + " \"" + ev.name + "\" is out of order or past the duration");
        last = ev.at;
        mov.events.push_back(std::move(ev));
    }
    return mov;
}

ArmatureFile readFile(std::string_view source, std::string_view path)
{
    // The last argument turns parser exceptions off; broken text comes back as a discarded value.
    const json root = json::parse(source.begin(), source.end(), nullptr, false);
    if (root.is_discarded())
        fail("not JSON");
    if (!root.is_object())
        fail("the top is not an object");
    const auto version = root.find("version");
    // The kind is checked before the value is read, so a missing version, the text "1" or 1.0 is
    // refused.
    if (version == root.end() || !version->is_number_integer() || version->get<int>() != kFormatVersion)
        fail("\"version\" is not " + std::to_string(kFormatVersion));

    ArmatureFile file;
    file.path = std::string(path);
    if (const auto sheet = root.find("sheet"); sheet != root.end()) {
        if (!sheet->is_string())
            fail("\"sheet\" is not a text");
        // The sheet is named relative to the armature file: "../s/a.plist" in anim/x/x.arm.json
        // becomes anim/s/a.plist.
        const std::filesystem::path beside = std::filesystem::path(std::string(path)).parent_path();
        file.sheet = (beside / sheet->get<std::string>()).lexically_normal().generic_string();
    }
    for (const auto& a : list(root, "armatures", "the file", true)) {
        if (!a.is_object())
            fail("an armature is not an object");
        ArmatureData arm;
        arm.name = text(a, "name", "an armature");
        // findArmature() returns the first match, so a second armature of the same name could
        // never be reached.
        if (file.findArmature(arm.name))
            fail("armature \"" + arm.name + "\" appears twice");
        for (const auto& m : list(a, "movements", "armature \"" + arm.name + "\"", true)) {
            auto mov = readMovement(m, arm.name);
            if (arm.findMovement(mov.name))
                fail("movement \"" + arm.name + "/" + mov.name + "\" appears twice");
            arm.movements.push_back(std::move(mov));
        }
        file.armatures.push_back(std::move(arm));
    }
    return file;
}

} // namespace

// Lets no standard exception out: the result holds the file on success or the error text on
// failure. ArmatureError is caught ahead of its base class so that its message goes through
// without the general prefix.
ArmatureParseResult parseArmatureFile(std::string_view text, std::string_view path)
{
    ArmatureParseResult result;
    try {
        result.file = readFile(text, path);
    } catch (const ArmatureError& e) {
        result.error = e.what();
    } catch (const std::exception& e) {
        result.error = std::string("cannot be read: ") + e.what();
    }
    return result;
}

} // namespace detail
} // namespace platform
