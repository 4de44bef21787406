// What the three provider protocols share: requests through the shared HTTP client that are
// bounded by silence rather than by length and carry a size cap generous for the largest real
// services, loosely typed JSON fields, percent-encoding, and the error of an unusable answer.
#pragma once

#include "nortavine/contracts/service.hpp"
#include "nortavine/json/strict.hpp"
#include "nortavine/network/address.hpp"

#include <chrono>
#include <cstdint>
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

using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

// The whole body of a GET; statuses 400-599 are errors. Only http and https are requested or
// followed.
Task<std::expected<std::string, NetworkError>> get_bytes(std::string address, RequestHeaders headers = {});
// A GET written to `destination` (replaced only when the whole body arrived), capped at
// kMaxGuideBytes.
Task<std::expected<void, NetworkError>> download_guide(std::string address, std::filesystem::path destination);
// The same for a playlist, capped at kMaxReplyBytes.
Task<std::expected<void, NetworkError>> download_playlist(std::string address, std::filesystem::path destination);
// Creates `folder` if needed and, in it, an empty file under a name that no other file had
// (created exclusively), for one playlist download; its path, or why it could not be made.
std::expected<std::filesystem::path, std::string> create_playlist_file(const std::filesystem::path& folder);


// A JSON value read loosely: strings and numbers keep their text (a number as the JSON writer
// prints it); other kinds keep only their kind.
struct Scalar {
    JsonKind kind = JsonKind::Null;
    std::string text;
    bool is_string() const { return kind == JsonKind::String; }
};
// Consumes one value of any kind.
Scalar read_scalar(JsonReader& reader);
// The text of a string or a number; none for every other kind.
std::optional<std::string> json_text(const Scalar& value);
// json_text in the signed 64-bit integer form.
std::optional<std::int64_t> json_integer(const Scalar& value);

// The members of an object (the reader stands at it) whose keys are named, each read as a
// Scalar; other members are skipped. The last of repeated keys wins.
class Fields {
public:
    explicit Fields(std::vector<std::string_view> names) : names_(std::move(names)), values_(names_.size()) {}
    // False when the value is not an object (it is skipped).
    bool read(JsonReader& reader);
    const Scalar& operator[](std::string_view name) const;
    bool has(std::string_view name) const;

private:
    std::vector<std::string_view> names_;
    std::vector<Scalar> values_;
    std::vector<bool> seen_;
};

} // namespace nortavine::live_tv
