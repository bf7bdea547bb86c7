/*
 * Loads one language column of the translation table into a map and answers look-ups from it, so
 * nothing is found until init has run. The getUITx forms for JSON values and texts narrow their
 * argument down to the numeric look-up, going through the named keys when a text is no number.
 * shownText wraps that look-up for the screen, and fillText puts values into a template.
 */
#include "game/shell/Texts.h"

#include <cmath>

#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"

namespace game {

TextConfig textCfg;

void TextConfig::init()
{
    // Cleared before the table is fetched, so a repeated init keeps no old rows, and a missing
    // table leaves no texts at all.
    language.clear();
    const Value* list = cfg.getAllData(cfg.fileName.translation);
    if (!list) {
        Log::e("texts: the translation table is not loaded");
        return;
    }
    const char* field = isEn() ? "Test_En" : "Test_Cn";
    for (const Value& record : *list) {
        if (!record.is_object())
            continue;
        const auto id = record.find("Id");
        const auto text = record.find(field);
        const auto number = id == record.end() ? std::nullopt : readInteger(*id);
        if (!number || text == record.end() || !text->is_string()) {
            Log::e("texts: a translation row without a whole Id or %s: %s", field, record.dump());
            continue;
        }
        language[*number] = text->get<std::string>();
    }
}

std::string shownText(long long id)
{
    if (auto text = getUITx(id))
        return *text;
    Log::w("texts: the translation table has no text %d", id);
    return {};
}

std::optional<std::string> getUITx(long long id)
{
    const auto it = textCfg.language.find(id);
    if (it == textCfg.language.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> getUITx(std::string_view idOrKey)
{
    if (const auto n = readNumber(idOrKey)) {
        // A fraction can't be an id, and the bound keeps the number exact as a double and the cast
        // in range.
        if (std::trunc(*n) != *n || std::fabs(*n) > 9e15)
            return std::nullopt;
        return getUITx(static_cast<long long>(*n));
    }
    const auto& keys = textCfg.indexName();
    const auto key = keys.find(idOrKey);
    // An unknown key gives a present but empty text, unlike an unknown number, which gives
    // nullopt.
    if (key == keys.end())
        return std::string();
    if (auto text = getUITx(std::string_view(key->second)))
        return text;
    return key->second;
}

std::optional<std::string> getUITx(const Value& idOrKey)
{
    if (idOrKey.is_string())
        return getUITx(std::string_view(idOrKey.get_ref<const std::string&>()));
    if (idOrKey.is_number()) {
        const auto n = readInteger(idOrKey);
        return n ? getUITx(*n) : std::nullopt;
    }
    return std::string();
}

std::string fillText(std::string_view templ, std::initializer_list<Value> values)
{
    std::string out;
    out.reserve(templ.size());
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '{' && i + 1 < templ.size() && templ[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (templ[i] == '{') {
            std::size_t j = i + 1;
            std::size_t n = 0;
            while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9' && j - i < 4)
                n = n * 10 + static_cast<std::size_t>(templ[j++] - '0');
            // At most three digits are read. "{0}", "{}" or a number above the count of values
            // falls through, and its brace is copied like any other character. On a match i moves
            // to the closing brace, so inserted text is never scanned for placeholders.
            if (j > i + 1 && j < templ.size() && templ[j] == '}' && n >= 1 && n <= values.size()) {
                out += toText(values.begin()[n - 1]);
                i = j;
                continue;
            }
        }
        out += templ[i];
    }
    return out;
}

} // namespace game
