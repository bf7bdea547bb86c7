#include "server/DesignRows.h"

#include <fstream>

#include "server/ServerLog.h"
#include "server/WireNumber.h"

namespace server::rows {

std::optional<nlohmann::json> readTable(const std::filesystem::path& resDir, const char* file, const char* root)
{
    const auto path = resDir / "config" / file;
    std::ifstream in(path);
    if (!in) {
        logWarn(std::string("design table missing; what it feeds stays empty: ") + path.string());
        return std::nullopt;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains(root) || !doc[root].is_array()) {
        logWarn(std::string("design table unreadable; what it feeds stays empty: ") + path.string());
        return std::nullopt;
    }
    return std::move(doc[root]);
}

std::optional<std::int64_t> whole(const nlohmann::json& v) { return wholeNumber(v); }

std::optional<std::int64_t> field(const nlohmann::json& row, const char* key)
{
    if (!row.is_object())
        return std::nullopt;
    auto it = row.find(key);
    return it == row.end() ? std::nullopt : whole(*it);
}


// "id_count".
std::optional<std::pair<std::int64_t, std::int64_t>> idCount(const nlohmann::json& v)
{
    if (!v.is_string())
        return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    const auto us = s.find('_');
    if (us == std::string::npos)
        return std::nullopt;
    const auto id = whole(nlohmann::json(s.substr(0, us)));
    const auto n = whole(nlohmann::json(s.substr(us + 1)));
    if (!id || !n || *n < 0)
        return std::nullopt;
    return std::make_pair(*id, *n);
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 1;
    }
}

std::vector<std::pair<std::int64_t, std::int64_t>> award(const nlohmann::json& text)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (!text.is_string())
        return out;
    for (const std::string& part : split(text.get<std::string>(), '|'))
        if (auto entry = idCount(nlohmann::json(part)))
            out.push_back(*entry);
    return out;
}

} // namespace server::rows
