#pragma once
// Checks a social login: the game sends the login service's user id (piThreeId) and its token
// (piToken). Without a verifier the server refuses every social login, because an unchecked
// id would let anyone take over any social account.
#include <string>

namespace server {

class SocialVerifier {
public:
    virtual ~SocialVerifier() = default;
    /// True when token proves the holder is threeId. Runs on the server's one thread.
    virtual bool verify(const std::string& threeId, const std::string& token) = 0;
};

} // namespace server
