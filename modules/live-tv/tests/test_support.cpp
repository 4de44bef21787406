/*
 * Runs the live-tv module inside a real host and gives it local servers to talk to, so that tests
 * go through its public services. A harness starts the host with clocks the test sets and, if
 * asked, a fake profiles service; its run overloads then block until a service's task has
 * finished. FakeProvider answers GET requests from tables filled by the test and records what was
 * asked, while the two socket servers send replies an HTTP library would not readily produce. The
 * servers work on their own threads, so shared tables and settings sit behind a mutex and each
 * destructor stops its server before the state it uses goes away. Small helpers build identities,
 * guide timestamps and gzip data.
 */
#include "test_support.hpp"

#include "heap_count.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "nortavine/runtime/wait.hpp"

#include "function_module.hpp"
#include "nortavine/storage/storage.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace nortavine::live_tv_testing {

using testing_support::FunctionModule;

using namespace std::chrono_literals;

// ---------------------------------------------------------------- FakeProvider

FakeProvider::FakeProvider() {
    auto& server = http_.server();
    // Eight workers let a handler that takes its time hold up one request without blocking the
    // others. The server takes ownership of the pool.
    server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        testing_support::leave_thread_uncounted(); // a test watches what the module holds, not what its server does
        std::map<std::string, std::string> params;
        // The request's parameters may repeat a name, but emplace keeps the first value for each.
        // The same goes for the headers below.
        for (const auto& [key, value] : request.params) params.emplace(key, value);
        std::map<std::string, std::string> headers;
        for (const auto& [key, value] : request.headers) headers.emplace(key, value);
        std::function<Reply(const std::map<std::string, std::string>&)> handler;
        std::optional<Reply> reply;
        {
            // The lock covers the recording and the lookup and is released before the handler
            // runs. A handler may therefore be slow, or call serve() or targets(), without
            // blocking on this mutex.
            std::lock_guard lock(mutex_);
            targets_.push_back(request.target);
            headers_.push_back(headers);
            // The question mark stays in the query, so path plus query matches a target given to
            // serve() as it was written.
            const std::string query = request.target.find('?') == std::string::npos
                                          ? std::string()
                                          : request.target.substr(request.target.find('?'));
            // The most exact match wins: a reply for path and query, then a handler for the path,
            // then a reply for the bare path. With "/a?x=1" served and "/a" routed, a request for
            // "/a?x=1" gets the stored reply and "/a?x=2" goes to the handler. A bare "/a" reply
            // is hidden while a route for "/a" exists.
            if (auto found = replies_.find(request.path + query); found != replies_.end()) reply = found->second;
            else if (auto route = routes_.find(request.path); route != routes_.end()) handler = route->second;
            else if (auto plain = replies_.find(request.path); plain != replies_.end()) reply = plain->second;
        }
        if (!reply && handler) reply = handler(params);
        // An unknown target gets a 404 with an empty JSON object, and it is still recorded in
        // targets_.
        if (!reply) reply = Reply{404, "{}"};
        response.status = reply->status;
        response.set_content(reply->body, reply->type);
    });
    // One request per connection, so an idle client does not keep a worker waiting for its next
    // request.
    server.set_keep_alive_max_count(1);
    http_.start();
}

// The handler captures this, so the server has to stop before the tables and the mutex are
// destroyed.
FakeProvider::~FakeProvider() { http_.stop(); }

// Serving the same target again replaces its reply, so a test can change an answer while the
// server runs.
void FakeProvider::serve(std::string target, std::string body, int status, std::string type) {
    std::lock_guard lock(mutex_);
    replies_.insert_or_assign(std::move(target), Reply{status, std::move(body), std::move(type)});
}

void FakeProvider::route(std::string path, std::function<Reply(const std::map<std::string, std::string>&)> handler) {
    std::lock_guard lock(mutex_);
    routes_.insert_or_assign(std::move(path), std::move(handler));
}

std::string FakeProvider::address() const { return http_.url(); }

std::vector<std::string> FakeProvider::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

// Entry i belongs to entry i of targets(), because both are appended under one lock. The two calls
// lock separately, so a request arriving between them can make the lists differ in length.
std::vector<std::map<std::string, std::string>> FakeProvider::headers() const {
    std::lock_guard lock(mutex_);
    return headers_;
}

// Counts requests whatever their query and whatever the answer, 404s included. Without a question
// mark find() gives npos and substr() takes the whole target.
int FakeProvider::hits(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::ranges::count_if(targets_, [&](const std::string& target) {
        return std::string_view(target).substr(0, target.find('?')) == path;
    }));
}

// ---------------------------------------------------------------- RawServer

RawServer::RawServer(std::string head) : head_(std::move(head)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one on the loopback interface. getsockname()
    // then reads it back, and address() builds its URL from it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the raw server could not listen");
    port_ = ntohs(address.sin_port);
    // Started last, once the listener and port are set. Connections are served one after another
    // on this thread.
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            // The wait is cut at 20 milliseconds so that the loop soon sees stop_. A blocking
            // accept could keep the destructor's join() waiting for a client that does not come.
            if (::poll(&entry, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string request;
            char buffer[2048];
            // Reads up to the blank line that ends the request's headers. A client that closes or
            // fails early ends the loop too, and the reply is still attempted.
            while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
                pollfd client{fd, POLLIN, 0};
                if (::poll(&client, 1, 20) <= 0) continue;
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            // The head goes out exactly as given, so it must bring its own line ends and blank
            // line. The 4096 filler bytes follow whatever length the head declares.
            const std::string reply = head_ + std::string(4096, 'x');
            (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    });
}

// The listener is closed after the thread has ended, so the loop does not poll a descriptor number
// that may already belong to something else.
RawServer::~RawServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

// ---------------------------------------------------------------- TrickleServer

TrickleServer::TrickleServer(std::string body) : body_(std::move(body)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the trickle server could not listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Each connection gets its own thread, so a slow reply does not delay the next client.
            // The lock guards the list of threads; a new answer() that needs the same mutex waits
            // until this block ends.
            std::lock_guard lock(mutex_);
            answers_.emplace_back([this, fd] { answer(fd); });
        }
    });
}

TrickleServer::~TrickleServer() {
    stop_ = true;
    // The accepting thread is joined first, because it adds to answers_. After that the list is
    // fixed and can be walked without the lock.
    thread_.join();
    for (auto& answer : answers_) answer.join();
    ::close(listener_);
}

void TrickleServer::trickle(std::chrono::milliseconds pause, std::size_t step) {
    std::lock_guard lock(mutex_);
    pause_ = pause;
    // A step of zero would keep the sending loop in answer() at the same position for ever, so it
    // is raised to one.
    step_ = std::max<std::size_t>(step, 1);
}

void TrickleServer::set_body(std::string body) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
}

std::string TrickleServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TrickleServer::answer(int fd) {
    std::string request;
    char buffer[2048];
    while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
        pollfd client{fd, POLLIN, 0};
        if (::poll(&client, 1, 20) <= 0) continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // Counted before the first byte is sent, so a client that has received anything is already in
    // the number.
    ++requests_;
    std::string body;
    std::chrono::milliseconds pause;
    std::size_t step = 1;
    {
        // Takes a copy of the settings so that the lock is not held during a slow reply. A call to
        // trickle() or set_body() affects replies that reach this point later, not one already
        // being sent.
        std::lock_guard lock(mutex_);
        body = body_;
        pause = pause_;
        step = step_;
    }
    // The full length is announced at once, so a client can tell a reply cut short by stop_ from a
    // complete one.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    // MSG_NOSIGNAL makes a send to a client that has gone fail with an error; without it the
    // signal could end the test process.
    bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
    if (pause.count() == 0) {
        if (open) (void)::send(fd, body.data(), body.size(), MSG_NOSIGNAL);
    } else {
        // A body of 10 bytes with a step of 4 goes out as 4, 4 and 2.
        for (std::size_t at = 0; open && !stop_ && at < body.size(); at += step) {
            const std::size_t piece = std::min(step, body.size() - at);
            open = ::send(fd, body.data() + at, piece, MSG_NOSIGNAL) == static_cast<ssize_t>(piece);
            // Sleeps in slices of 10 milliseconds to notice stop_, so a pause is rounded up: 25
            // becomes 30. The pause also follows the last piece, which delays the close.
            for (auto waited = std::chrono::milliseconds(0); open && !stop_ && waited < pause;
                 waited += std::chrono::milliseconds(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ::close(fd);
}

// ---------------------------------------------------------------- identities and profiles

AccountId account() { return AccountId{0x1234, 0x5678}; }
IdentityState signed_in() { return IdentityState::account(account()); }
// The same account as signed_in(), so the two identities differ in the profile alone.
IdentityState in_profile() { return IdentityState::profile(account(), ProfileId{0x9, 0xA}); }

// The year and month are fixed, so t must lie in November 2023. For 1700000000 the day number is
// 19675 and the rest 80000 seconds, which gives "20231114221320 +0000".
std::string stamp(std::int64_t t) {
    // 2023-11-14 is day 19675.
    const std::int64_t day_of_month = 14 + (t / 86400 - 19675);
    const std::int64_t rest = t % 86400;
    return fmt::format("202311{:02}{:02}{:02}{:02} +0000", day_of_month, rest / 3600, rest % 3600 / 60, rest % 60);
}

// Folds success and failure into one string, so a test can compare either directly; a failure
// starts with "error: ".
std::string submit(Harness& harness, Fields fields) {
    auto answer = harness.run(harness.connection()->submit(signed_in(), std::move(fields)));
    return answer ? *answer : "error: " + answer.error().message;
}

Task<ServiceOutcome<std::vector<ProfileSummary>>> FakeProfiles::list_profiles(AccountId) {
    co_return std::vector<ProfileSummary>{};
}
Task<ServiceResult<ProfileSummary>> FakeProfiles::create_profile(AccountId, std::string, bool) {
    co_return std::unexpected(make_request_error("not here"));
}
// An identity without a profile is not a kids profile, whatever kids holds. Otherwise 1 answers
// yes, 2 makes the lookup fail, and other values answer no.
Task<ServiceResult<bool>> FakeProfiles::profile_is_kids(IdentityState identity) {
    if (!identity.profile_id()) co_return false;
    if (kids == 2) co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "unreadable"));
    co_return kids == 1;
}
Task<ServiceResult<void>> FakeProfiles::enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeProfiles::set_profile_pin(AccountId, ProfileId, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}

// ---------------------------------------------------------------- Harness

namespace {

Task<void> nothing() { co_return; }

} // namespace

struct Harness::Host {
    std::unique_ptr<ModuleHost> host;
};

Harness::Harness(bool with_profiles) : Harness([](LiveTvOptions&) {}, with_profiles) {}

Harness::Harness(const std::function<void(LiveTvOptions&)>& adjust, bool with_profiles)
    : host_(std::make_unique<Host>()) {
    LinkedModules modules;
    LiveTvOptions options;
    // Runs before the clocks are set, so a clock chosen by the adjustment is replaced. Both clocks
    // read the harness's own values, and time stands still until the test moves it.
    adjust(options);
    options.unix_clock = [this] { return now.load(); };
    options.monotonic_clock = [this] {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(monotonic_seconds.load()));
    };
    modules.emplace_back("live-tv", new_live_tv_module(credentials, std::move(options)));
    if (with_profiles) {
        // The module shares ownership of the same object the harness holds, so a change to its
        // kids value reaches the running service.
        modules.emplace_back("profiles", std::make_unique<FunctionModule>([p = profiles](ModuleContext& context) {
            return context.provide(capability_profiles(), std::shared_ptr<ProfilesService>(p));
        }));
    }
    auto host = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_->host = std::move(*host);
    // A host can start although one of its modules did not, so the module's own status is checked
    // as well. Without this a test would fail later on a missing service.
    if (auto status = host_->host->module_start_status("live-tv"); !status || !status->started)
        throw std::runtime_error("the live-tv module did not start: " + (status ? status->reason : std::string()));
}

// The clocks given to the module point into this harness, so the host is shut down before any
// member is destroyed.
Harness::~Harness() { host_->host.reset(); }

namespace {
// The key must be well formed, since the parsed result is used unchecked. A service that cannot be
// obtained becomes a null pointer.
template <class I>
std::shared_ptr<I> service_of(const ModuleHost& host, std::string_view key) {
    auto found = require_service<I>(*host.capabilities(), *parse_capability_key(key));
    return found ? *found : nullptr;
}
} // namespace

std::shared_ptr<PageService> Harness::page() const { return service_of<PageService>(*host_->host, "LiveTvPage@1"); }
std::shared_ptr<SourceProviderService> Harness::sources() const {
    return service_of<SourceProviderService>(*host_->host, "SourceProviderIptv@1");
}
std::shared_ptr<FavoriteChannelsService> Harness::favourites() const {
    return service_of<FavoriteChannelsService>(*host_->host, "FavoriteChannels@1");
}
std::shared_ptr<ConnectionService> Harness::connection() const {
    return service_of<ConnectionService>(*host_->host, "ConnectionIptv@1");
}
std::shared_ptr<AddressAccessService> Harness::addresses() const {
    return service_of<AddressAccessService>(*host_->host, "AddressAccessIptv@1");
}

// Blocks the calling thread, with a limit of 60 seconds. The template's body is visible here
// alone, so the run() overloads below offer it for the result types the tests need.
template <class T>
T Harness::wait(Task<T> task) {
    return wait_for_task(host_->host->runtime(), std::move(task), std::chrono::seconds(60));
}

ServiceOutcome<PageContent> Harness::run(Task<ServiceOutcome<PageContent>> task) { return wait(std::move(task)); }
ServiceResult<void> Harness::run(Task<ServiceResult<void>> task) { return wait(std::move(task)); }
ServiceOutcome<std::vector<SourceEntry>> Harness::run(Task<ServiceOutcome<std::vector<SourceEntry>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<std::vector<PageItem>> Harness::run(Task<ServiceOutcome<std::vector<PageItem>>> task) {
    return wait(std::move(task));
}
ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) { return wait(std::move(task)); }
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) { return wait(std::move(task)); }

// Returns a copy of the first guide region, since the page content is local. If the page does not
// load or has no such region, the test is marked as failed but goes on with an empty region.
GuideRegion Harness::guide(IdentityState identity, std::map<std::string, std::string> filters,
                           std::optional<std::string> query, std::uint32_t page_number) {
    PageRequest request;
    request.identity = identity;
    request.filters = std::move(filters);
    request.query = std::move(query);
    request.page = page_number;
    auto content = run(page()->page_content(std::move(request)));
    if (!content.is_ready()) {
        ADD_FAILURE() << "the page did not load"
                      << (content.is_failed() ? ": " + content.error().message : std::string());
        return {};
    }
    for (const auto& region : content.value().regions)
        if (const auto* guide = std::get_if<GuideRegion>(&region)) return *guide;
    ADD_FAILURE() << "the page has no guide region";
    return {};
}

void Harness::publish(const HostEvent& event) { host_->host->event_bus()->publish(event); }

// Sends four empty tasks through the runtime, each after the last has finished, to give work
// started by an event a chance to run. It does not prove that all background work is done.
void Harness::settle() {
    for (int i = 0; i < 4; ++i) wait(nothing());
}

// Built from the account alone, so signed_in() and in_profile() lead to the same file.
std::filesystem::path Harness::database() const {
    return data_.path() / "accounts" / fmt_account_id(account()) / "live-tv.sqlite";
}

std::string gzip(std::string_view text) {
    z_stream stream{};
    // 15 selects the largest window, and adding 16 makes zlib write a gzip header and trailer in
    // place of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the most the output can need, so a single deflate() call with Z_FINISH
    // can complete the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; the unused tail would otherwise follow the gzip
    // data as zero bytes.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace nortavine::live_tv_testing
