// Every request handler under arbitrary input, as a logged-in player sends it: the first two
// bytes pick the message id, the third the sequence number, the rest is the MessagePack body
// (none when empty or not one value). Each reply must be an envelope with retStatus 0 or 1;
// state carries over between inputs, as it does for a player.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "codec/MsgPack.h"
#include "server/GameService.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"

namespace {

struct World {
    std::filesystem::path dir;
    std::unique_ptr<server::SqliteStore> db;
    std::unique_ptr<server::GameService> service;
    server::Session session;

    World()
    {
        server::setLogLevel(server::LogLevel::Error);
        if (!server::initCrypto())
            std::abort();
        dir = std::filesystem::temp_directory_path() / ("lumbrook-handler-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        db = server::SqliteStore::open((dir / "fuzz.db").string(), nullptr);
        server::ServiceConfig config;
        config.resDir = LUMBROOK_RES_DIR;
        config.now = [] { return std::int64_t{1'800'000'000}; };
        service = std::make_unique<server::GameService>(*db, config);
        const auto text = service->handle(session, 121, std::nullopt)["retResult"].get<std::string>();
        service->handle(session, 120, server::Value{{"piAccount", text}, {"piPassword", text}, {"piRun", "fuzz"}});
        if (!session.playerId)
            std::abort();
    }
    ~World()
    {
        service.reset();
        db.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void checkEnvelope(const server::Value& reply)
{
    if (!reply.is_object() || !reply.contains("retStatus"))
        std::abort();
    const auto& status = reply["retStatus"];
    if (!status.is_number_integer() || (status != 0 && status != 1))
        std::abort();
    // What goes back on the wire must encode.
    (void)game::codec::encode(reply);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 3)
        return 0;
    const int id = 100 + ((data[0] << 8) | data[1]) % 900;
    const int sequence = 1 + data[2] % 999;
    std::optional<server::Value> body;
    if (size > 3) {
        if (auto v = game::codec::decode(std::span(data + 3, size - 3)))
            body = std::move(*v);
    }
    // Logins and registrations would swap the player out; they have tests of their own.
    if (server::GameService::isOpen(id))
        return 0;
    server::Session session = world.session;
    const std::vector<std::uint8_t> hash(data, data + std::min<size_t>(size, 16));
    checkEnvelope(server::GameService::isReadOnly(id) ? world.service->handle(session, id, body)
                                                       : world.service->handleOnce(session, id, sequence, hash, body));
    if (session.playerId != world.session.playerId)
        std::abort();
    return 0;
}
