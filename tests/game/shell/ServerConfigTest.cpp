/*
 * Checks how a server setting is split into host and port and how the HTTP link is built from the
 * result. A refused setting leaves the default host and port untouched.
 */
#include "game/shell/ServerConfig.h"

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace game {
namespace {

TEST(ServerSetting, DefaultsToTheLoopbackServer)
{
    const ServerConfig config;
    EXPECT_EQ(config.data.server_ip, "127.0.0.1");
    EXPECT_EQ(config.data.server_post, 8100);
    EXPECT_EQ(config.data.server_post_http, 8080);
    EXPECT_EQ(config.getHttpLink(), "http://127.0.0.1:8080/game-lumbrook-restful/");
}

TEST(ServerSetting, HostPortAndBracketedV6)
{
    struct Case {
        const char* setting;
        bool ok;
        const char* host;
        int port;
    };
    // A setting without a port keeps 8100. An IPv6 address needs brackets to carry a port, because
    // the colons in a bare ::1 belong to the address.
    const Case cases[] = {
        {"game.example.org", true, "game.example.org", 8100},
        {"10.0.0.5:9100", true, "10.0.0.5", 9100},
        {"[::1]:9200", true, "::1", 9200},
        {"[::1]", true, "::1", 8100},
        {"::1", true, "::1", 8100},
        {"host:0", false, "127.0.0.1", 8100},
        {"host:65536", false, "127.0.0.1", 8100},
        {"host:80x", false, "127.0.0.1", 8100},
        {"[::1", false, "127.0.0.1", 8100},
        {"[::1]9200", false, "127.0.0.1", 8100},
        {"bad host", false, "127.0.0.1", 8100},
        {"", false, "127.0.0.1", 8100},
        {"a;rm -rf", false, "127.0.0.1", 8100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        testing::LogCapture log;
        ServerConfig config;
        EXPECT_EQ(config.applySetting(c.setting), c.ok);
        EXPECT_EQ(config.data.server_ip, c.host);
        EXPECT_EQ(config.data.server_post, c.port);
        // Accepted settings must log nothing and refused ones must log something.
        EXPECT_EQ(log.lines.empty(), c.ok);
    }
    ServerConfig v6;
    v6.applySetting("[::1]:9200");
    // The host is stored without brackets, so the link puts them back; it uses the HTTP port 8080,
    // not the 9200 just set.
    EXPECT_EQ(v6.getHttpLink(), "http://[::1]:8080/game-lumbrook-restful/");
}

} // namespace
} // namespace game
