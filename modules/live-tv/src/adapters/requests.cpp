#include "adapters/requests.hpp"

#include "nortavine/network/http.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace nortavine::live_tv {

bool transfer_too_slow(const TransferBounds& bounds, std::chrono::steady_clock::duration elapsed,
                       std::uint64_t received) {
    if (elapsed >= bounds.overall) return true;
    if (elapsed < kRateGrace || bounds.min_average_rate == 0) return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 1000.0;
    return static_cast<double>(received) < static_cast<double>(bounds.min_average_rate) * seconds;
}

Task<std::expected<std::string, NetworkError>> get_bytes(std::string address, RequestHeaders headers,
                                                         TransferBounds bounds, std::size_t most, bool cut) {
    HttpRequest request(std::move(address));
    request.headers = std::move(headers);
    request.max_reply_bytes = most;
    request.cut_long_reply = cut;
    request.stall_time = kStallTime;
    request.overall_limit = bounds.overall;
    request.min_average_rate = bounds.min_average_rate;
    auto response = co_await send_http_request(std::move(request));
    if (!response) co_return std::unexpected(std::move(response.error()));
    if (response->status >= 400 && response->status <= 599)
        co_return std::unexpected(NetworkError::status(response->status));
    co_return std::move(response->body);
}

namespace {

struct Watch {
    std::atomic<bool> too_large{false};
    std::atomic<bool> too_slow{false};
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

Task<std::expected<void, NetworkError>> download_capped(std::string address, std::filesystem::path file,
                                                        std::uint64_t cap, TransferBounds bounds) {
    auto watch = std::make_shared<Watch>();
    // The bounds are kept here too, each time bytes arrive, so a trickle ends however the
    // client itself bounds the transfer.
    DownloadProgress progress = [watch, cap, bounds](std::uint64_t received, std::optional<std::uint64_t> declared) {
        if (received > cap || (declared && *declared > cap)) {
            watch->too_large.store(true);
            return false;
        }
        if (transfer_too_slow(bounds, std::chrono::steady_clock::now() - watch->started, received)) {
            watch->too_slow.store(true);
            return false;
        }
        return true;
    };
    // The file is its own temporary file: the body is written into the file created exclusively
    // and nothing is renamed over it.
    DownloadFileOptions options;
    options.temporary = file;
    options.overall_limit = bounds.overall;
    options.min_average_rate = bounds.min_average_rate;
    auto done = co_await download_to_file(std::move(address), std::move(file), std::move(progress), std::move(options));
    if (!done && watch->too_large.load()) co_return std::unexpected(NetworkError::unexpected("the reply is too large"));
    if (!done && watch->too_slow.load()) co_return std::unexpected(NetworkError::timeout());
    co_return done;
}

} // namespace

Task<std::expected<void, NetworkError>> download_guide(std::string address, std::filesystem::path file,
                                                       TransferBounds bounds) {
    return download_capped(std::move(address), std::move(file), kMaxGuideBytes, bounds);
}

Task<std::expected<void, NetworkError>> download_playlist(std::string address, std::filesystem::path file,
                                                          TransferBounds bounds) {
    return download_capped(std::move(address), std::move(file), kMaxReplyBytes, bounds);
}

std::expected<std::filesystem::path, std::string> create_download_file(const std::filesystem::path& folder,
                                                                       std::string_view prefix) {
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) return std::unexpected(failed.message());
    // mkostemps picks a name nobody holds and creates the file in the same step (O_CREAT |
    // O_EXCL, so never through a link), readable and writable by the owner only.
    constexpr std::string_view suffix = ".download";
    std::string name = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return std::filesystem::path(std::move(name));
}

std::FILE* open_own_file(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) ::close(fd);
    return stream;
}

Scalar read_scalar(JsonReader& reader, std::size_t longest) {
    Scalar value;
    value.kind = reader.peek();
    switch (value.kind) {
    case JsonKind::String: {
        const std::string_view text = reader.string();
        value.cut = text.size() > longest;
        value.text = std::string(value.cut ? text.substr(0, longest) : text);
        break;
    }
    case JsonKind::Number: {
        auto number = reader.number();
        if (auto text = json_number_text(number)) value.text = std::move(*text);
        else value.kind = JsonKind::Null;
        break;
    }
    default: reader.skip(); break;
    }
    return value;
}

std::optional<std::string> json_text(const Scalar& value) {
    if (value.kind == JsonKind::String || value.kind == JsonKind::Number) return value.text;
    return std::nullopt;
}

std::optional<std::int64_t> json_integer(const Scalar& value) {
    auto text = json_text(value);
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 19) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (negative) {
        if (magnitude > 9223372036854775808ULL) return std::nullopt;
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > 9223372036854775807ULL) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

bool Fields::read(JsonReader& reader) {
    seen_.assign(names_.size(), false);
    for (auto& value : values_) value = Scalar{};
    if (reader.peek() != JsonKind::Object) {
        reader.skip();
        return false;
    }
    reader.begin_object();
    std::string_view key;
    while (reader.next_key(key)) {
        bool taken = false;
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == key) {
                values_[i] = read_scalar(reader, longest_);
                seen_[i] = true;
                taken = true;
                break;
            }
        if (!taken) reader.skip();
    }
    return true;
}

const Scalar& Fields::operator[](std::string_view name) const {
    static const Scalar none;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return values_[i];
    return none;
}

bool Fields::has(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return i < seen_.size() && seen_[i];
    return false;
}

} // namespace nortavine::live_tv
