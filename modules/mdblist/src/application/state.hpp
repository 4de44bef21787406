// What the four MDBList services share for the life of the module: where MDBList is reached,
// the credential store holding the installation's one key, the runtime (its blocking pool runs
// every credential call), the registry reader (to ask Accounts@1 who may change the key) and
// the cache of public list exports. Nothing here changes after registration but the cache,
// which has its own lock.
#pragma once

#include "nortavine/contracts/media.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::mdblist {

inline constexpr std::string_view kKeyEntry = "mdblist-api-key";
// A list export is paged from memory this many whole seconds after its fetch.
inline constexpr std::chrono::seconds kListFreshness{299};
inline constexpr std::uint32_t kPageSize = 50;

// Scheme and host of each service, no trailing '/'.
struct Endpoints {
    std::string api;
    std::string website;
    std::string posters;
};

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The titles of public list exports by list key ("user/list"). The lock is held only to look up
// and copy or to replace an entry, never across a request. Entries are replaced, never removed.
class ListCache {
public:
    explicit ListCache(Clock clock);
    // The list's titles while its entry is fresh.
    std::optional<std::vector<MediaRef>> fresh(const std::string& key) const;
    void keep(const std::string& key, std::vector<MediaRef> titles);

private:
    struct CachedList {
        std::chrono::steady_clock::time_point fetched_at;
        std::vector<MediaRef> titles;
    };
    Clock clock_;
    mutable std::mutex mutex_;
    std::map<std::string, CachedList, std::less<>> lists_;
};

struct MdblistState {
    std::shared_ptr<CredentialStore> credentials;
    RuntimeHandle runtime;
    std::shared_ptr<CapabilityReader> capabilities;
    Endpoints endpoints;
    std::shared_ptr<ListCache> cache;
};

using State = std::shared_ptr<const MdblistState>;

} // namespace nortavine::mdblist
