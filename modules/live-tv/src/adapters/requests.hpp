// What the three provider protocols share: requests through the shared HTTP client that are
// bounded by silence, by an overall time and by a least average rate rather than by length, and
// carry a size cap generous for the largest real services; the module's own download files;
// loosely typed JSON fields, percent-encoding, and the error of an unusable answer.
#pragma once

#include "nortavine/contracts/service.hpp"
#include "nortavine/json/strict.hpp"
#include "nortavine/network/address.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine {
struct NetworkError;
}

namespace nortavine::live_tv {

inline constexpr std::size_t kMaxReplyBytes = std::size_t{256} * 1024 * 1024; // playlists, provider replies
inline constexpr std::uint64_t kMaxGuideBytes = std::uint64_t{1024} * 1024 * 1024; // one guide file
inline constexpr std::chrono::milliseconds kStallTime{60'000}; // a transfer that sends nothing this long fails

// A transfer that has run this long in all, or that after its first minute has averaged fewer
// bytes a second than this, fails with Timeout: a server that trickles a byte now and then
// holds no page or card save for ever. Set by the module's options.
struct TransferBounds {
    std::chrono::milliseconds overall{std::chrono::minutes(10)};
    std::uint64_t min_average_rate = 1024; // bytes a second, counted from the start
};
inline constexpr std::chrono::seconds kRateGrace{60}; // the average rate is judged after this

// Whether a transfer that has received `received` bytes in `elapsed` has overstepped `bounds`.
bool transfer_too_slow(const TransferBounds& bounds, std::chrono::steady_clock::duration elapsed,
                       std::uint64_t received);

using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

// The whole body of a GET; statuses 400-599 are errors. Only http and https are requested or
// followed. A body over `most` bytes fails as too large, or, when `cut`, comes back as its first
// `most` bytes.
Task<std::expected<std::string, NetworkError>> get_bytes(std::string address, RequestHeaders headers = {},
                                                         TransferBounds bounds = {},
                                                         std::size_t most = kMaxReplyBytes, bool cut = false);

// Creates `folder` if needed and, in it, an empty file readable and writable by the owner only
// (0600), created exclusively (never through a link) under a name nobody can guess:
// `prefix` + six random characters + ".download". Its path, or why it could not be made.
std::expected<std::filesystem::path, std::string> create_download_file(const std::filesystem::path& folder,
                                                                       std::string_view prefix);
// A GET written into `file`, a file create_download_file made: the body goes into that file
// itself, never into a second one renamed over it. Capped at kMaxGuideBytes.
Task<std::expected<void, NetworkError>> download_guide(std::string address, std::filesystem::path file,
                                                       TransferBounds bounds);
// The same for a playlist, capped at kMaxReplyBytes.
Task<std::expected<void, NetworkError>> download_playlist(std::string address, std::filesystem::path file,
                                                          TransferBounds bounds);
// Opens a file the module made for reading, refusing a link put in its place.
std::FILE* open_own_file(const std::filesystem::path& file);


// A JSON value read loosely: strings and numbers keep their text (a number as the JSON writer
// prints it); other kinds keep only their kind. A string longer than the reader keeps is kept as
// its first bytes, and `cut` says so.
struct Scalar {
    JsonKind kind = JsonKind::Null;
    std::string text;
    bool cut = false;
    bool is_string() const { return kind == JsonKind::String; }
};
inline constexpr std::size_t kWholeText = static_cast<std::size_t>(-1);
// Consumes one value of any kind; a string keeps at most `longest` bytes.
Scalar read_scalar(JsonReader& reader, std::size_t longest = kWholeText);
// The text of a string or a number; none for every other kind.
std::optional<std::string> json_text(const Scalar& value);
// json_text in the signed 64-bit integer form.
std::optional<std::int64_t> json_integer(const Scalar& value);

// The members of an object (the reader stands at it) whose keys are named, each read as a
// Scalar that keeps at most `longest` bytes of a string; other members are skipped. The last of
// repeated keys wins.
class Fields {
public:
    explicit Fields(std::vector<std::string_view> names, std::size_t longest = kWholeText)
        : names_(std::move(names)), values_(names_.size()), longest_(longest) {}
    // False when the value is not an object (it is skipped).
    bool read(JsonReader& reader);
    const Scalar& operator[](std::string_view name) const;
    bool has(std::string_view name) const;

private:
    std::vector<std::string_view> names_;
    std::vector<Scalar> values_;
    std::vector<bool> seen_;
    std::size_t longest_;
};

} // namespace nortavine::live_tv
