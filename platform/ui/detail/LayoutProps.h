#pragma once
// Typed reads of one widget object of a layout file. The first wrong key records one error
// (with the widget's path) and every later read answers empty, so a builder can read all its
// keys in a row and test ok() once.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui::detail {

struct Pair {
    float x = 0.0f;
    float y = 0.0f;
};

struct Quad {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

struct Rgb {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
};

/// "#rrggbb" or "rrggbb", hex digits in either case; nullopt for anything else.
std::optional<Rgb> parseHexColor(std::string_view text);

class LayoutProps {
public:
    LayoutProps(const nlohmann::json& object, std::string path, std::string& error)
        : m_object(object), m_path(std::move(path)), m_error(error)
    {
    }

    bool ok() const { return m_error.empty(); }
    const std::string& path() const { return m_path; }
    const nlohmann::json& object() const { return m_object; }
    /// Reads of a nested object ("outline"), sharing this widget's error.
    LayoutProps nested(const nlohmann::json& object, const std::string& key) const
    {
        return LayoutProps(object, m_path + "/" + key, m_error);
    }
    /// Records an error for this widget unless one is recorded already.
    void fail(const std::string& what);

    std::optional<std::string> text(const char* key);
    std::optional<bool> flag(const char* key);
    std::optional<float> number(const char* key, float min, float max);
    std::optional<int> integer(const char* key, int min, int max);
    std::optional<Pair> pair(const char* key, float min = -kHuge, float max = kHuge);
    /// A number for both axes or [x, y].
    std::optional<Pair> scale(const char* key);
    std::optional<Quad> quad(const char* key);
    std::optional<Rgb> color(const char* key);
    /// A nested object ({"color": ..., "size": ...}); nullopt when absent or wrong.
    const nlohmann::json* object(const char* key);

    static constexpr float kHuge = 1.0e7f;

private:
    const nlohmann::json* find(const char* key);

    const nlohmann::json& m_object;
    std::string m_path;
    std::string& m_error;
};

} // namespace platform::ui::detail
