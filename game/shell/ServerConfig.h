#pragma once
// serverConfig: where the game server is. The address is a deployment setting: 127.0.0.1 and
// TCP port 8100 unless the environment's LUMBROOK_SERVER ("host", "host:port", "[v6]:port")
// says otherwise; a malformed setting logs one error and keeps the default.
#include <string>
#include <string_view>

namespace game {

struct ServerSettings {
    std::string server_ip = "127.0.0.1";
    int server_post = 8100;
    int server_post_http = 8080;
    std::string version = "1.0";
};

class ServerConfig {
public:
    ServerSettings data;

    /// Reads the deployment setting from the environment.
    void init();
    /// Applies a setting text as init reads it; false (one log line, data unchanged) when malformed.
    bool applySetting(std::string_view setting);
    /// The base link of the server's REST service.
    std::string getHttpLink() const;
};

extern ServerConfig serverConfig;

/// Reads "host", "host:port" or "[v6]:port" into host and port (port kept when the text has
/// none): what is wrong with the text, or an empty text when it was read.
std::string readServerAddress(std::string_view setting, std::string& host, int& port);

} // namespace game
