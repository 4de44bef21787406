#include "adapters/requests.hpp"

#include "nortavine/network/http.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace nortavine::live_tv {

Task<std::expected<std::string, NetworkError>> get_bytes(std::string address, RequestHeaders headers) {
    HttpRequest request(std::move(address));
    request.headers = std::move(headers);
    request.max_reply_bytes = kMaxReplyBytes;
    request.stall_time = kStallTime;
    auto response = co_await send_http_request(std::move(request));
    if (!response) co_return std::unexpected(std::move(response.error()));
    if (response->status >= 400 && response->status <= 599)
        co_return std::unexpected(NetworkError::status(response->status));
    co_return std::move(response->body);
}

namespace {

Task<std::expected<void, NetworkError>> download_capped(std::string address, std::filesystem::path destination,
                                                        std::uint64_t cap) {
    auto too_large = std::make_shared<std::atomic<bool>>(false);
    DownloadProgress progress = [too_large, cap](std::uint64_t received, std::optional<std::uint64_t> declared) {
        if (received > cap || (declared && *declared > cap)) {
            too_large->store(true);
            return false;
        }
        return true;
    };
    auto done = co_await download_to_file(std::move(address), std::move(destination), std::move(progress));
    if (!done && too_large->load()) co_return std::unexpected(NetworkError::unexpected("the reply is too large"));
    co_return done;
}

} // namespace

Task<std::expected<void, NetworkError>> download_guide(std::string address, std::filesystem::path destination) {
    return download_capped(std::move(address), std::move(destination), kMaxGuideBytes);
}

Task<std::expected<void, NetworkError>> download_playlist(std::string address, std::filesystem::path destination) {
    return download_capped(std::move(address), std::move(destination), kMaxReplyBytes);
}

std::expected<std::filesystem::path, std::string> create_playlist_file(const std::filesystem::path& folder) {
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) return std::unexpected(failed.message());
    // mkstemps picks a name nobody holds and creates the file in the same step (O_EXCL).
    std::string name = (folder / "live-tv-playlist-XXXXXX.download").string();
    const int fd = ::mkstemps(name.data(), static_cast<int>(std::string_view(".download").size()));
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    ::close(fd);
    return std::filesystem::path(std::move(name));
}

Scalar read_scalar(JsonReader& reader) {
    Scalar value;
    value.kind = reader.peek();
    switch (value.kind) {
    case JsonKind::String: value.text = std::string(reader.string()); break;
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
                values_[i] = read_scalar(reader);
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
