/*
 * Fetches one package over HTTP into a temporary file and gives it its final name only once the
 * body is complete. download_package owns the file from open to rename; transfer reuses one
 * libcurl handle for a chain of requests, one Hop each, under a single deadline. on_body and
 * on_progress run inside easy_perform and can end a hop; they leave the reason in Hop::stop, which
 * transfer reads before libcurl's own result. remove_old_packages must run before a download,
 * since it would also delete the new files.
 */
#include "lib/download.hpp"

#include "release/version.hpp"

#include "nortavine/network/curl_api.hpp"
#include "nortavine/network/http.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace nortavine::about {

namespace {

constexpr long kMostRedirects = 10;
// A redirect's own body is read and dropped up to this much.
constexpr std::uint64_t kMostRedirectBody = 64 * 1024;

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// download_error in install.cpp recognises a failed save by this prefix, so both texts must change
// together.
NetworkError file_error(const std::string& text) { return NetworkError::connect("writing file: " + text); }

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What one hop's callbacks share with the loop.
struct Hop {
    // libcurl reports a callback's refusal only as a general write or abort error; this keeps the
    // actual cause.
    enum class Stop : std::uint8_t { None, Cancelled, Deadline, File, RedirectBody };
    int fd = -1;
    AboutState* state = nullptr;
    CURL* easy = nullptr;
    std::uint64_t size = 0;
    std::uint64_t total = 0;     // bytes of the package written
    std::uint64_t discarded = 0; // bytes of redirect and error bodies dropped
    std::chrono::steady_clock::time_point deadline;
    Stop stop = Stop::None;
    int file_errno = 0;
};

long response_status(CURL* easy) {
    long status = 0;
    curl_api().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// write may take only part of the data: of 16384 bytes a first call may accept 10000, and the loop
// then offers the other 6384. An interrupted call is repeated with the same bytes.
bool write_all(int fd, const char* data, std::size_t length, int& error) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

std::size_t on_body(char* data, std::size_t, std::size_t length, void* user) {
    auto& hop = *static_cast<Hop*>(user);
    const long status = response_status(hop.easy);
    if (is_redirect(status) || status >= 400) {
        // Nobody reads these bodies; an endless one ends the hop.
        hop.discarded += length;
        if (hop.discarded > kMostRedirectBody) {
            hop.stop = Hop::Stop::RedirectBody;
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }
    if (!write_all(hop.fd, data, length, hop.file_errno)) {
        hop.stop = Hop::Stop::File;
        return CURL_WRITEFUNC_ERROR;
    }
    hop.total += length;
    set_update_status(*hop.state, "Downloading update: " + std::to_string(hop.total * 100 / hop.size) + "%");
    // The chunk is already written when its excess is noticed; the failure makes download_package
    // delete the file. Too many bytes and a stopping app share Cancelled, and download_error tells
    // them apart by whether the app still runs.
    if (hop.total > kLargestPackage || hop.total > hop.size || !hop.state->is_running()) {
        hop.stop = Hop::Stop::Cancelled;
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// Called by libcurl at least once a second, also while nothing arrives.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& hop = *static_cast<Hop*>(user);
    // A nonzero return makes libcurl abort. on_body tests this too, but it is not called while the
    // server is silent.
    if (!hop.state->is_running()) {
        hop.stop = Hop::Stop::Cancelled;
        return 1;
    }
    if (std::chrono::steady_clock::now() >= hop.deadline) {
        hop.stop = Hop::Stop::Deadline;
        return 1;
    }
    return 0;
}

using Easy = CurlEasyHandle;

std::string user_agent() { return "Nortavine/" + std::string(kRunningVersion); }

// Sets one hop up; a failure of libcurl's own setup answers its code.
CURLcode prepare(CURL* easy, const std::string& url, Hop& hop, const std::string& agent,
                 const InstallTimings& timings) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(hop.deadline - std::chrono::steady_clock::now());
    // libcurl reads 0 as no limit of its own, so a deadline already reached becomes 1 ms. With 4 s
    // left and a connect bound of 15 s, connecting gets 4000 ms; with 60 s left, 15000.
    const long whole_ms = std::max<long>(1, static_cast<long>(left.count()));
    const long connect_ms = std::min<long>(whole_ms, static_cast<long>(timings.connect_timeout.count()));
    // Whole seconds, rounded down (2500 ms becomes 2) but at least 1, because 0 would switch
    // libcurl's low-speed test off and a silent transfer would last until the deadline.
    const long silence_s = std::max<long>(1, static_cast<long>(timings.silence_limit.count() / 1000));
    CURLcode failure = CURLE_OK;
    const auto set = [&failure](CURLcode code) {
        if (failure == CURLE_OK) failure = code;
    };
    set(curl_api().easy_setopt(easy, CURLOPT_URL, url.c_str()));
    set(curl_api().easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str()));
    set(curl_api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    // Redirects are followed here, one hop at a time, and only within the update site.
    set(curl_api().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_api().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_api().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_api().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_ms));
    set(curl_api().easy_setopt(easy, CURLOPT_TIMEOUT_MS, whole_ms));
    set(curl_api().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl_api().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, silence_s));
    set(curl_api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body));
    set(curl_api().easy_setopt(easy, CURLOPT_WRITEDATA, &hop));
    set(curl_api().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress));
    set(curl_api().easy_setopt(easy, CURLOPT_XFERINFODATA, &hop));
    set(curl_api().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
    return failure;
}

std::expected<void, DownloadFailure> network_failure(NetworkError error) {
    return std::unexpected(DownloadFailure{DownloadFailure::Kind::Network, std::move(error)});
}

std::expected<void, DownloadFailure> timed_out() {
    return std::unexpected(DownloadFailure{DownloadFailure::Kind::TimedOut, NetworkError::timeout()});
}

// Runs the hops; the file descriptor stays open for the caller.
std::expected<void, DownloadFailure> transfer(const PackageDownload& download, AboutState& state, int fd) {
    if (auto loaded = load_curl_api(); !loaded) return network_failure(NetworkError::connect(std::move(loaded.error())));
    Easy easy(curl_api().easy_init());
    if (!easy) return network_failure(NetworkError::connect("could not create the request"));
    const std::string agent = user_agent();
    std::string url = download.url;
    for (long redirects = 0;; ++redirects) {
        // A fresh Hop starts the counts and the stop reason anew, while the deadline stays the
        // same instant, so redirects do not lengthen the download.
        Hop hop;
        hop.fd = fd;
        hop.state = &state;
        hop.easy = easy.get();
        hop.size = download.size;
        hop.deadline = download.deadline;
        // Reset clears the options, including the pointer to the previous Hop, but keeps open
        // connections for reuse. It must come before prepare, which sets them again.
        curl_api().easy_reset(easy.get());
        if (const CURLcode setup = prepare(easy.get(), url, hop, agent, state.timings); setup != CURLE_OK)
            return network_failure(network_error_from_http(HttpFailure::transfer(setup)));
        // Bytes of earlier hops never reach the file (their bodies are dropped), so the counts
        // of this hop are the package's.
        const CURLcode result = curl_api().easy_perform(easy.get());
        // The callbacks' reason goes first because it is more exact than result. RedirectBody has
        // no failure of its own: its write error is answered by the result check below.
        switch (hop.stop) {
        case Hop::Stop::Cancelled: return network_failure(NetworkError::connect("cancelled"));
        case Hop::Stop::Deadline: return timed_out();
        case Hop::Stop::File: return network_failure(file_error(system_text(hop.file_errno)));
        case Hop::Stop::RedirectBody:
        case Hop::Stop::None: break;
        }
        if (result != CURLE_OK) {
            // libcurl's own bound is the time left, so its time-out near the deadline is the deadline's.
            const auto now = std::chrono::steady_clock::now();
            // With 100 ms left, a time-out counts as the deadline's; one from the connect or
            // silence bound with minutes left stays a network failure.
            if (result == CURLE_OPERATION_TIMEDOUT && now + std::chrono::milliseconds(200) >= download.deadline)
                return timed_out();
            return network_failure(network_error_from_http(HttpFailure::transfer(result)));
        }
        const long status = response_status(easy.get());
        char* next = nullptr;
        if (is_redirect(status) && curl_api().easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
            if (!on_update_site(next, *state.site()))
                return std::unexpected(DownloadFailure{DownloadFailure::Kind::OffSite,
                                                       NetworkError::connect("redirected away from the update site")});
            // Ten redirects are followed, so at most eleven requests are made: with redirects at
            // 9, 10 > 10 is false; at 10, 11 > 10 ends the download.
            if (redirects + 1 > kMostRedirects)
                return network_failure(NetworkError::connect(curl_api().easy_strerror(CURLE_TOO_MANY_REDIRECTS)));
            // next points into memory the libcurl handle owns; the copy is what lasts through the
            // reset of the next round.
            url = next;
            continue;
        }
        if (status >= 400 && status <= 599) return network_failure(NetworkError::status(static_cast<std::uint16_t>(status)));
        return {};
    }
}

} // namespace

std::expected<void, DownloadFailure> download_package(const PackageDownload& download, AboutState& state) {
    std::error_code error;
    std::filesystem::create_directories(download.temporary.parent_path(), error);
    if (error) return network_failure(file_error(error.message()));
    std::filesystem::permissions(download.temporary.parent_path(), std::filesystem::perms::owner_all, error);
    std::filesystem::remove(download.temporary, error);
    // O_EXCL refuses an existing name, which is why a leftover is removed first. With O_NOFOLLOW
    // it ensures the bytes go into a file created here, not one a link points to.
    const int fd = ::open(download.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return network_failure(file_error(system_text(errno)));
    auto done = transfer(download, state, fd);
    // fsync comes before the rename, so the final name does not appear for data not yet flushed to
    // disk. close runs in any case, and its error counts only if nothing failed earlier.
    if (done && ::fsync(fd) != 0) done = network_failure(file_error(system_text(errno)));
    if (::close(fd) != 0 && done) done = network_failure(file_error(system_text(errno)));
    if (done) {
        std::filesystem::rename(download.temporary, download.package, error);
        if (error) done = network_failure(file_error(error.message()));
    }
    if (!done) std::filesystem::remove(download.temporary, error);
    return done;
}

void remove_old_packages(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (!name.starts_with("Nortavine-") || !(name.ends_with(".deb") || name.ends_with(".part"))) continue;
        std::error_code ignored;
        // A link is removed itself, not its target, and folders stay. Errors on one entry go to
        // ignored, so they do not end the walk; a missing folder sets error and ends it at once.
        if (it->is_regular_file(ignored) || it->is_symlink(ignored)) std::filesystem::remove(it->path(), ignored);
    }
}

} // namespace nortavine::about
