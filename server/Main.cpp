// lumbrook-server: the stand-in game server.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "server/Server.h"
#include "server/ServerLog.h"
#include "server/StartTables.h"

namespace {

server::Server* g_running = nullptr;

void onSignal(int)
{
    if (g_running)
        g_running->stop();
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = server::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::size_t from = 0;
        while (from <= error.size()) {
            const auto end = std::min(error.find('\n', from), error.size());
            std::fprintf(stderr, "lumbrook-server: %s\n", error.substr(from, end - from).c_str());
            from = end + 1;
        }
        std::fputs(server::usageText().c_str(), stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(server::usageText().c_str(), stdout);
        return 0;
    }
    server::setLogLevel(options->logLevel);

    server::ServerConfig config;
    config.listen = options->listen;
    config.dbPath = options->dbPath.empty() ? server::defaultDbPath() : options->dbPath;
    config.service.resDir = options->resDir.empty() ? LUMBROOK_RES_DIR : options->resDir;
    config.service.start = server::loadStartTables(config.service.resDir);
    if (options->guideStart)
        config.service.start.guideStart = *options->guideStart;
    // No social-login verifier is built in: 122 is refused (see SocialVerifier.h).

    auto srv = server::Server::create(std::move(config), &error);
    if (!srv) {
        server::logError(error);
        return 1;
    }
    g_running = srv.get();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    srv->run();
    g_running = nullptr;
    server::logInfo("stopped");
    return 0;
}
