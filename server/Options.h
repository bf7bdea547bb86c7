#pragma once
// Command-line options of lumbrook-server, and the listen address rules: a literal IPv4 or
// IPv6 address (IPv6 in brackets) or "localhost", always with a port. Anything beyond loopback
// is refused unless --allow-remote is given as well, so a typo never exposes the database.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/ServerLog.h"

namespace server {

struct ListenAddress {
    std::string host; ///< numeric form, without brackets
    std::uint16_t port = 8100;
    bool ipv6 = false;

    [[nodiscard]] bool isLoopback() const;
    [[nodiscard]] std::string text() const; ///< "127.0.0.1:8100", "[::1]:8100"
};

/// Parses "127.0.0.1:8100", "[::1]:8100", "localhost:0". Empty optional with a reason otherwise.
[[nodiscard]] std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* error = nullptr);

struct Options {
    ListenAddress listen{"127.0.0.1", 8100, false};
    bool allowRemote = false;
    std::string dbPath;  ///< empty: defaultDbPath()
    std::string resDir;  ///< design tables root (holds config/); empty: the built-in path
    LogLevel logLevel = LogLevel::Info;
    /// Tutorial progress new players start with (-1: tutorial done); absent: the table's first step.
    std::optional<std::int64_t> guideStart;
    bool help = false;
};

/// Parses the arguments after the program name ("-h" is --help). Empty optional with the problems,
/// one line each, for an unknown flag, a missing value, a bad address or level, or a remote
/// address without --allow-remote.
[[nodiscard]] std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

/// The usage line and one line per option.
[[nodiscard]] std::string usageText();

/// $XDG_DATA_HOME/lumbrook/server.db, else $HOME/.local/share/lumbrook/server.db, else
/// ./lumbrook-server.db.
[[nodiscard]] std::string defaultDbPath();

} // namespace server
