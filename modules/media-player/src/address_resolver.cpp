/*
 * Turns a list of addresses into a list of results of the same length and order, using the service
 * that each reference's capability names. Every address that can be handled becomes a task of its
 * own; the tasks are gathered on the spawner, and the callback then gets the whole list once. An
 * address whose service is not installed gets no task, and its sentence is put back in its place
 * afterwards. A failed address yields a sentence and leaves the others alone.
 */
#include "address_resolver.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/host/module.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"

namespace nortavine::media_player {
namespace {

constexpr log::Logger kLog("media-player");

using Resolved = std::expected<std::string, std::string>;

// The parameters are taken by value because the task runs on after the call that created it has
// returned. A null service means the address is no reference, and it comes back unchanged.
Task<Resolved> resolve_one(std::shared_ptr<AddressAccessService> service, IdentityState identity,
                           std::string address) {
    if (!service) co_return Resolved(std::move(address));
    std::string sentence;
    // An exception is logged and becomes a sentence here, so one failing service does not spoil
    // the gathered results of the rest.
    try {
        auto resolved = co_await service->resolve(std::move(identity), std::move(address));
        if (resolved) co_return Resolved(std::move(*resolved));
        sentence = resolved.error().message;
    } catch (...) {
        kLog.warning("resolving an address failed: {}", detail::describe_current_exception());
    }
    // Reached after an exception, or when the service's error had no message.
    if (sentence.empty()) sentence = "This video couldn't be opened.";
    co_return std::unexpected(std::move(sentence));
}

Task<void> resolve_all(std::vector<Task<Resolved>> asks, std::function<void(AddressResolver::Results)> done) {
    auto results = co_await gather(std::move(asks));
    done(std::move(results));
}

class RegistryResolver final : public AddressResolver {
public:
    RegistryResolver(std::shared_ptr<CapabilityReader> registry, std::shared_ptr<Spawner> spawner)
        : registry_(std::move(registry)), spawner_(std::move(spawner)) {}

    void resolve(IdentityState identity, std::vector<std::string> addresses, std::function<void(Results)> done) override {
        std::vector<Task<Resolved>> asks;
        Results missing(addresses.size());
        bool any_missing = false;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            std::shared_ptr<AddressAccessService> service;
            if (auto capability = address_access_capability(addresses[i])) {
                auto found = require_service(*registry_, *capability);
                if (!found) {
                    missing[i] = std::unexpected(std::string(kNoAddressAccess));
                    any_missing = true;
                    continue;
                }
                service = std::move(*found);
            }
            // Marks the slot as one to be filled from the results. The copy must come before the
            // next line, which moves the address away.
            missing[i] = addresses[i];
            asks.push_back(resolve_one(std::move(service), identity, std::move(addresses[i])));
        }
        if (!any_missing) {
            spawner_->spawn(resolve_all(std::move(asks), std::move(done)));
            return;
        }
        // What is missing answers at once; the rest still resolves, in its place in the list.
        auto merge = [missing = std::move(missing), done = std::move(done)](Results found) mutable {
            // Results exist only for slots that hold a value, so they are counted separately. With
            // three addresses and the second missing, results 0 and 1 go to slots 0 and 2, and
            // slot 1 keeps its sentence.
            std::size_t next = 0;
            for (auto& slot : missing)
                if (slot) slot = std::move(found.at(next++));
            done(std::move(missing));
        };
        spawner_->spawn(resolve_all(std::move(asks), std::move(merge)));
    }

private:
    std::shared_ptr<CapabilityReader> registry_;
    std::shared_ptr<Spawner> spawner_;
};

} // namespace

std::shared_ptr<AddressResolver> registry_address_resolver(std::shared_ptr<CapabilityReader> registry,
                                                           std::shared_ptr<Spawner> spawner) {
    return std::make_shared<RegistryResolver>(std::move(registry), std::move(spawner));
}

} // namespace nortavine::media_player
