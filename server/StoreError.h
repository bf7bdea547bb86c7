#pragma once
#include <stdexcept>

namespace server {

/// A read or write of the store failed; the request's transaction is rolled back.
struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace server
