// Test helpers: a scripted IPTV server on 127.0.0.1, a temporary folder, a credential store
// that can be made to fail, a log capture, and the live-tv module started by a real host.
#pragma once

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/favorite_channels.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/system/credential_store.hpp"

#include "local_server.hpp"
#include "log_capture.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nortavine {
struct LiveTvOptions;
}

namespace nortavine::live_tv_testing {

using testing_support::LogCapture;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::unreachable_address;

struct Reply {
    int status = 200;
    std::string body;
    std::string type = "application/json";
};

// Answers GET requests by path and query: a reply registered for "path?query" wins over one for
// "path"; anything else is a 404. Every request's target and headers are kept.
class FakeProvider {
public:
    FakeProvider();
    ~FakeProvider();
    FakeProvider(const FakeProvider&) = delete;
    FakeProvider& operator=(const FakeProvider&) = delete;

    void serve(std::string target, std::string body, int status = 200, std::string type = "application/json");
    // Computes the reply from the query parameters.
    void route(std::string path, std::function<Reply(const std::map<std::string, std::string>& params)> handler);
    std::string address() const; // "http://127.0.0.1:<port>"
    std::vector<std::string> targets() const;
    std::vector<std::map<std::string, std::string>> headers() const;
    int hits(std::string_view path) const;

private:
    testing_support::LocalServer http_;
    mutable std::mutex mutex_;
    std::map<std::string, Reply, std::less<>> replies_;
    std::map<std::string, std::function<Reply(const std::map<std::string, std::string>&)>, std::less<>> routes_;
    std::vector<std::string> targets_;
    std::vector<std::map<std::string, std::string>> headers_;
};

// Answers every connection with `head` (status line and headers, which may declare any length)
// and a few bytes of body, then closes it.
class RawServer {
public:
    explicit RawServer(std::string head);
    ~RawServer();
    std::string address() const; // "http://127.0.0.1:<port>"

private:
    std::string head_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Answers every GET with `body` (its length declared), sent `step` bytes at a time with `pause`
// between the pieces; a pause of zero sends it at once. Counts the requests.
class TrickleServer {
public:
    explicit TrickleServer(std::string body);
    ~TrickleServer();
    TrickleServer(const TrickleServer&) = delete;
    TrickleServer& operator=(const TrickleServer&) = delete;

    void trickle(std::chrono::milliseconds pause, std::size_t step = 1);
    void set_body(std::string body);
    std::string address() const; // "http://127.0.0.1:<port>"
    int requests() const { return requests_.load(); }

private:
    void answer(int fd);
    mutable std::mutex mutex_;
    std::string body_;
    std::chrono::milliseconds pause_{0};
    std::size_t step_ = 1;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
    std::vector<std::thread> answers_;
};

AccountId account();
IdentityState signed_in();
IdentityState in_profile();

class FakeProfiles final : public ProfilesService {
public:
    std::atomic<int> kids{0}; // 0 no, 1 yes, 2 the flag cannot be read
    Task<ServiceOutcome<std::vector<ProfileSummary>>> list_profiles(AccountId) override;
    Task<ServiceResult<ProfileSummary>> create_profile(AccountId, std::string, bool) override;
    Task<ServiceResult<bool>> profile_is_kids(IdentityState identity) override;
    Task<ServiceResult<void>> enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) override;
    Task<ServiceResult<void>> set_profile_pin(AccountId, ProfileId, std::optional<std::string>) override;
};

// The module under a real host, with clocks the test moves.
class Harness {
public:
    explicit Harness(bool with_profiles = true);
    // With module options the test sets (the clocks are the harness's all the same).
    explicit Harness(const std::function<void(LiveTvOptions&)>& adjust, bool with_profiles = true);
    ~Harness();

    std::shared_ptr<PageService> page() const;
    std::shared_ptr<SourceProviderService> sources() const;
    std::shared_ptr<FavoriteChannelsService> favourites() const;
    std::shared_ptr<ConnectionService> connection() const;
    std::shared_ptr<AddressAccessService> addresses() const;

    ServiceOutcome<PageContent> run(Task<ServiceOutcome<PageContent>> task);
    ServiceResult<void> run(Task<ServiceResult<void>> task);
    ServiceOutcome<std::vector<SourceEntry>> run(Task<ServiceOutcome<std::vector<SourceEntry>>> task);
    ServiceOutcome<std::vector<PageItem>> run(Task<ServiceOutcome<std::vector<PageItem>>> task);
    ServiceResult<ConnectionCard> run(Task<ServiceResult<ConnectionCard>> task);
    ServiceResult<std::string> run(Task<ServiceResult<std::string>> task);

    // The page for the identity with the given parameters; the guide region (fails the test
    // when there is none).
    GuideRegion guide(IdentityState identity, std::map<std::string, std::string> filters = {},
                      std::optional<std::string> query = {}, std::uint32_t page = 0);
    void publish(const HostEvent& event);
    // Waits until the runtime has run everything spawned so far (one round trip through it).
    void settle();

    std::filesystem::path database() const;
    const std::filesystem::path& data_folder() const { return data_.path(); }

    std::atomic<std::int64_t> now{1'700'000'000};
    std::atomic<std::int64_t> monotonic_seconds{1'000'000};
    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    std::shared_ptr<FakeProfiles> profiles = std::make_shared<FakeProfiles>();

private:
    template <class T>
    T wait(Task<T> task);
    struct Host;
    TempDir data_{"nortavine-livetv"};
    std::unique_ptr<Host> host_;
};

// The fixtures' "now": 2023-11-14 22:13:20 UTC.
inline constexpr std::int64_t kNow = 1'700'000'000;
// The XMLTV time of `t`, a moment within a few days of kNow.
std::string stamp(std::int64_t t);

using Fields = std::vector<std::pair<std::string, std::string>>;
// Submits the card's form for the signed-in account: the text answered, or "error: " and the
// error's message.
std::string submit(Harness& harness, Fields fields);

// A gzip file of `text`.
std::string gzip(std::string_view text);

} // namespace nortavine::live_tv_testing
