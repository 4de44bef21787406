// Turns the references a module handed out (plex://, jellyfin://, iptv://) into the addresses to
// request now, through that module's AddressAccess service, off the player's thread.
#pragma once

#include "nortavine/contracts/identity.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nortavine {
class CapabilityReader;
class Spawner;
} // namespace nortavine

namespace nortavine::media_player {

class AddressResolver {
public:
    // One result per address, in the order given: the address to use now, or the sentence that
    // says why there is none.
    using Results = std::vector<std::expected<std::string, std::string>>;
    virtual ~AddressResolver() = default;
    // Resolves every reference among `addresses` at once (any other address comes back as it
    // is) and hands the results to `done`, on some thread of the runtime. `done` is dropped
    // without a call when the runtime stops first.
    virtual void resolve(IdentityState identity, std::vector<std::string> addresses,
                         std::function<void(Results)> done) = 0;
};

// The sentence of a reference whose module is not installed.
inline constexpr const char* kNoAddressAccess = "This video's source isn't available, so it can't be played.";

// Resolves through the services in `registry`, on tasks that `spawner` starts.
std::shared_ptr<AddressResolver> registry_address_resolver(std::shared_ptr<CapabilityReader> registry,
                                                           std::shared_ptr<Spawner> spawner);

} // namespace nortavine::media_player
