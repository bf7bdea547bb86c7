/*
 * Turns the XML text of a sprite sheet's property list into a texture path and a list of frame
 * records. parseSheet calls readSheet, which parses the XML, converts the tree to JSON with
 * plistValue, settles the format and the texture, then hands each frame dict to readFrame. Bad
 * input found at whatever depth goes through fail, which throws; parseSheet catches that, so the
 * caller gets either a sheet or an error text. One malformed frame therefore rejects the whole
 * sheet.
 */
#include "platform/sprite/detail/SheetParser.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace platform::detail {
namespace {

using nlohmann::json;

// A type of its own lets parseSheet tell a complaint worded here, passed on as it stands, from an
// exception thrown by a library.
struct SheetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it can end a branch of a function that must return a value, as at the bottom of
// plistValue.
[[noreturn]] void fail(const std::string& why) { throw SheetError(why); }

// Reads the whole trimmed text as one number or gives nothing: " +12.5" gives 12.5, "12px" and ""
// give nullopt. from_chars ignores the locale, so the decimal separator is a dot on every machine.
std::optional<double> toNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    // from_chars takes a minus sign but refuses a plus, so a plus is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double v = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // ptr short of end means characters were left over, as in "12px". from_chars also reads "inf"
    // and "nan", which the finite check turns away.
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A property list element as JSON: dict -> object, array -> array, string/integer/real/true/false
// as themselves. date and data are kept as their text; no frame field uses them.
json plistValue(const pugi::xml_node& node, int depth)
{
    // The top dict is depth 0 and each nested element is one deeper, so depth 32 still passes and
    // 33 fails. The limit keeps the recursion from using up the stack.
    if (depth > 32)
        fail("nested too deeply");
    const std::string_view kind = node.name();
    if (kind == "dict") {
        json obj = json::object();
        std::string key;
        bool haveKey = false;
        // Keys and values are alternating siblings; haveKey says that a key still waits for its
        // value. <key>x</key><integer>3</integer> becomes {"x": 3.0}, while two keys in a row or a
        // value without a key fail.
        for (const auto& child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::string_view(child.name()) == "key") {
                if (haveKey)
                    fail("<key>" + key + "</key> has no value");
                key = child.text().get();
                haveKey = true;
                continue;
            }
            if (!haveKey)
                fail(std::string("a <") + child.name() + "> has no <key>");
            // A key given twice in one dict keeps the later value.
            obj[key] = plistValue(child, depth + 1);
            haveKey = false;
        }
        if (haveKey)
            fail("<key>" + key + "</key> has no value");
        return obj;
    }
    if (kind == "array") {
        json arr = json::array();
        for (const auto& child : node.children()) {
            if (child.type() == pugi::node_element)
                arr.push_back(plistValue(child, depth + 1));
        }
        return arr;
    }
    // Integers become doubles too, so the field readers need only one is_number test.
    if (kind == "integer" || kind == "real") {
        const auto v = toNumber(node.text().get());
        if (!v)
            fail(std::string("<") + node.name() + "> is not a number: \"" + node.text().get() + "\"");
        return *v;
    }
    if (kind == "true")
        return true;
    if (kind == "false")
        return false;
    if (kind == "string" || kind == "date" || kind == "data")
        return std::string(node.text().get());
    fail(std::string("unknown element <") + node.name() + ">");
}

// "{1,2}" or "{{1,2},{3,4}}": the numbers in order, braces and commas only as separators.
std::vector<double> numbersIn(const json& value, std::size_t count, const std::string& what)
{
    if (!value.is_string())
        fail(what + " is not a text");
    const std::string& text = value.get_ref<const std::string&>();
    std::vector<double> out;
    std::size_t i = 0;
    // "{{2,2},{30,40}}" gives 2, 2, 30, 40. Nesting is not checked, only how many numbers come
    // out.
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{' || c == '}' || c == ',' || c == ' ') {
            ++i;
            continue;
        }
        // A number runs to the next brace or comma, not to a space. In "{1, 2 }" toNumber trims
        // the space after the 2; in "{1 2}" it receives "1 2" and refuses it.
        const auto stop = text.find_first_of("{},", i);
        const auto v = toNumber(std::string_view(text).substr(i, stop == std::string::npos ? std::string::npos : stop - i));
        if (!v)
            fail(what + " is malformed: \"" + text + "\"");
        out.push_back(*v);
        i = stop == std::string::npos ? text.size() : stop;
    }
    if (out.size() != count)
        fail(what + " is malformed: \"" + text + "\"");
    return out;
}

// An absent optional field reads as 0. A field that is present with another type fails even when
// it is optional.
double numberField(const json& dict, const char* key, const std::string& frame, bool required = true)
{
    const auto it = dict.find(key);
    if (it == dict.end()) {
        if (required)
            fail("frame \"" + frame + "\" has no " + key);
        return 0;
    }
    if (!it->is_number())
        fail("frame \"" + frame + "\" " + key + " is not a number");
    return it->get<double>();
}

// An absent field, or one that is not a boolean, counts as false rather than as an error.
bool boolField(const json& dict, const char* key)
{
    const auto it = dict.find(key);
    return it != dict.end() && it->is_boolean() && it->get<bool>();
}

// Format 0 keeps each number in a field of its own; formats 1 to 3 pack them into brace texts, and
// format 3 uses other key names. The checks after the branch hold for every format.
SheetFrame readFrame(const std::string& name, const json& dict, int format)
{
    if (!dict.is_object())
        fail("frame \"" + name + "\" is not a dict");
    SheetFrame f;
    f.name = name;
    if (format == 0) {
        f.x = static_cast<float>(numberField(dict, "x", name));
        f.y = static_cast<float>(numberField(dict, "y", name));
        f.width = static_cast<float>(numberField(dict, "width", name));
        f.height = static_cast<float>(numberField(dict, "height", name));
        f.offsetX = static_cast<float>(numberField(dict, "offsetX", name, false));
        f.offsetY = static_cast<float>(numberField(dict, "offsetY", name, false));
        // Some writers store the original size negated.
        f.sourceWidth = static_cast<float>(std::abs(numberField(dict, "originalWidth", name, false)));
        f.sourceHeight = static_cast<float>(std::abs(numberField(dict, "originalHeight", name, false)));
    } else {
        const bool v3 = format == 3;
        const char* rectKey = v3 ? "textureRect" : "frame";
        const char* offsetKey = v3 ? "spriteOffset" : "offset";
        const char* sizeKey = v3 ? "spriteSourceSize" : "sourceSize";
        const auto rectIt = dict.find(rectKey);
        if (rectIt == dict.end())
            fail("frame \"" + name + "\" has no " + rectKey);
        const auto rect = numbersIn(*rectIt, 4, "frame \"" + name + "\" " + rectKey);
        f.x = static_cast<float>(rect[0]);
        f.y = static_cast<float>(rect[1]);
        f.width = static_cast<float>(rect[2]);
        f.height = static_cast<float>(rect[3]);
        if (const auto it = dict.find(offsetKey); it != dict.end()) {
            const auto off = numbersIn(*it, 2, "frame \"" + name + "\" " + offsetKey);
            f.offsetX = static_cast<float>(off[0]);
            f.offsetY = static_cast<float>(off[1]);
        }
        if (const auto it = dict.find(sizeKey); it != dict.end()) {
            const auto size = numbersIn(*it, 2, "frame \"" + name + "\" " + sizeKey);
            f.sourceWidth = static_cast<float>(size[0]);
            f.sourceHeight = static_cast<float>(size[1]);
        }
        // Formats 0 and 1 leave rotated at false, even if the dict carries such a key.
        f.rotated = format >= 2 && boolField(dict, v3 ? "textureRotated" : "rotated");
    }
    if (f.x < 0 || f.y < 0 || f.width < 0 || f.height < 0)
        fail("frame \"" + name + "\" has a negative rectangle");
    // An absent source size is still 0 here, so the frame counts as untrimmed and takes its own
    // size. One unusable side replaces both: a source of 64 x 0 on a 30 x 40 frame becomes 30 x
    // 40.
    if (f.sourceWidth <= 0 || f.sourceHeight <= 0) {
        f.sourceWidth = f.width;
        f.sourceHeight = f.height;
    }
    return f;
}

// Needs nothing but the text and the path; the path serves only to work out where the texture lies
// and is never opened.
Sheet readSheet(std::string_view xml, std::string_view plistPath)
{
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        fail(std::string("not XML: ") + parsed.description());
    const auto top = doc.child("plist").child("dict");
    if (!top)
        fail("no <plist><dict>");
    // The whole tree is converted before a field is looked at, so an unknown element fails the
    // sheet even outside the frames dict.
    const json root = plistValue(top, 0);

    // Stays 0 when the metadata or its format number is absent, so such a sheet is read with the
    // format 0 field names.
    int format = 0;
    std::string texture;
    if (const auto meta = root.find("metadata"); meta != root.end() && meta->is_object()) {
        if (const auto it = meta->find("format"); it != meta->end() && it->is_number())
            format = static_cast<int>(it->get<double>());
        // The first non-empty name wins, so textureFileName counts only when realTextureFileName
        // gives none.
        for (const char* key : {"realTextureFileName", "textureFileName"}) {
            if (const auto it = meta->find(key); it != meta->end() && it->is_string() && !it->get<std::string>().empty()) {
                texture = it->get<std::string>();
                break;
            }
        }
    }
    if (format < 0 || format > 3)
        fail("format " + std::to_string(format) + " is not supported");

    const std::filesystem::path plist{std::string(plistPath)};
    Sheet sheet;
    // Without a name, "ui/icons.plist" leads to "ui/icons.png". With one, it is taken relative to
    // the plist's directory: "../c.png" beside "ui/icons.plist" gives "c.png".
    if (texture.empty())
        sheet.texture = std::filesystem::path(plist).replace_extension(".png").generic_string();
    else
        sheet.texture = (plist.parent_path() / texture).lexically_normal().generic_string();

    const auto frames = root.find("frames");
    if (frames == root.end() || !frames->is_object())
        fail("no frames dict");
    // The JSON object holds its keys sorted, so frames come out in name order, not file order,
    // each followed directly by its aliases.
    for (const auto& [name, dict] : frames->items()) {
        sheet.frames.push_back(readFrame(name, dict, format));
        // Format 3 may give one picture several names.
        if (const auto aliases = dict.find("aliases"); aliases != dict.end() && aliases->is_array()) {
            for (const auto& alias : *aliases) {
                if (alias.is_string()) {
                    // Copies the record just added and then renames the copy, so each alias
                    // differs from its frame in the name alone. This relies on readFrame's record
                    // having been pushed first.
                    sheet.frames.push_back(sheet.frames.back());
                    sheet.frames.back().name = alias.get<std::string>();
                }
            }
        }
    }
    return sheet;
}

} // namespace

SheetParseResult parseSheet(std::string_view xml, std::string_view plistPath)
{
    SheetParseResult result;
    try {
        // The assignment happens only after readSheet has returned, so on a throw the sheet stays
        // empty and no half-read frames get out.
        result.sheet = readSheet(xml, plistPath);
    } catch (const SheetError& e) {
        result.error = e.what();
    } catch (const std::exception& e) {
        result.error = std::string("cannot be read: ") + e.what();
    }
    return result;
}

} // namespace platform::detail
