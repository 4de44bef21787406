// Service objects, typed capability keys and the asynchronous result types every
// service interface uses.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/ids.hpp"

#include <asio/awaitable.hpp>

#include <expected>

namespace nortavine {

// A service operation that waits runs as a coroutine on the host's runtime.
template <class T>
using Task = asio::awaitable<T>;

// A result or the ServiceError that explains why there is none.
template <class T>
using ServiceResult = std::expected<T, ServiceError>;

// A capability key tied to the interface its provider implements, so that both
// providing and looking up are checked at compile time.
template <class Interface>
struct Capability : CapabilityKey {
    using Service = Interface;
};

// A family member built at run time (CatalogSourceTmdb@1, ConnectionTrakt@1, ...).
template <class Interface>
Capability<Interface> typed_capability(CapabilityKey key) {
    return Capability<Interface>{std::move(key)};
}

} // namespace nortavine
