#pragma once
// textCfg: the shown texts of the current language (English; nothing switches it while the
// game runs), by numeric id, and the named keys the screens use in place of numbers.
// getUITx answers a numeric id, a numeric text or a key name.
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/shell/Value.h"

namespace game {

class TextConfig {
public:
    std::string _curlangType = "en";
    /// Text by id in the current language, filled by init.
    std::map<long long, std::string> language;
    /// Key name -> text id written as text ("OnMaxPower" -> "5002"); fixed, 218 keys.
    const std::map<std::string, std::string, std::less<>>& indexName() const;

    /// Fills language from the translation table (Test_En for "en", else Test_Cn).
    void init();
    bool isEn() const { return _curlangType == "en"; }
};

extern TextConfig textCfg;

/// A number or a numeric text: its text, empty when the id has none. A key name: the text of its
/// id, or the id itself as text when that id has no text. Anything else: "".
std::optional<std::string> getUITx(const Value& idOrKey);
std::optional<std::string> getUITx(std::string_view idOrKey);
std::optional<std::string> getUITx(long long id);
inline std::optional<std::string> getUITx(int id) { return getUITx(static_cast<long long>(id)); }
inline std::optional<std::string> getUITx(const char* idOrKey) { return getUITx(std::string_view(idOrKey)); }

/// The text of `id` for the screen; empty, with a warning, when the table has no such row.
std::string shownText(long long id);

/// Fills a template's placeholders {1}, {2}, ... with the values (texts as themselves, numbers
/// in their shortest form); "{{" writes "{". A placeholder without a value stays as written.
std::string fillText(std::string_view templ, std::initializer_list<Value> values);

} // namespace game
