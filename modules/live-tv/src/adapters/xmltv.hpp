// The XMLTV guide reader: the programme pass (programmes of wanted channels within two days
// either side of now) and the channel pass, both streaming over a byte source that is either
// a document in memory or a guide file, gzip-compressed or not.
//
// The XML reader is the module's own: it streams over pieces of the source and never holds the
// document. Texts it keeps are made safe: bytes that are not UTF-8 become U+FFFD (a document
// that declares ISO-8859-1 is read in that encoding), control characters XML does not allow
// become U+FFFD, and every entity reference other than the five predefined ones and
// well-formed character references stands for nothing, so no declared entity is ever
// expanded; the document type, its internal subset included, is skipped. Nesting, tags,
// texts, channel and programme counts, the bytes kept and the decompressed size are capped.
#pragma once

#include "application/records.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::live_tv {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `capacity` bytes into `buffer`; 0 at the end; the reason when reading failed.
    virtual std::expected<std::size_t, std::string> read(char* buffer, std::size_t capacity) = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view data) : data_(data) {}
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t capacity) override;

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

// Opens a guide file; gzip (by its signature) is decompressed as it is read.
std::expected<std::unique_ptr<ByteSource>, std::string> open_guide_file(const std::filesystem::path& path);

// The most decompressed text one guide may hold.
inline constexpr std::uint64_t kMaxGuideTextBytes = std::uint64_t{4} * 1024 * 1024 * 1024;

struct XmltvChannel {
    std::string id;
    std::vector<std::string> names;
    friend bool operator==(const XmltvChannel&, const XmltvChannel&) = default;
};

inline constexpr std::int64_t kGuideReadWindow = 172800; // two days either side of now

// Programmes of the wanted channels overlapping now +- two days, in document order, their texts
// cut to the length the guide shows as they are read, and no more of them than one guide may
// keep (kMaxGuideProgrammes, and `keep_bytes` of records and texts): the pass ends there. A
// fault in the document or its source ends the pass with what was read before it; the fault is
// logged with where it stands and, when `fault` is given, described there.
std::vector<Programme> read_guide_programmes(ByteSource& source, const KeySet& wanted, std::int64_t now,
                                            std::string* fault = nullptr,
                                            std::size_t keep_bytes = kMaxGuideKeptBytes);
// Every channel element with an id of at most kMaxChannelKey bytes, wherever it stands in the
// document, with up to 16 of its names cut to the length the guide shows; the pass ends at
// 200,000 channels or `keep_bytes` of ids and names.
std::vector<XmltvChannel> read_guide_channels(ByteSource& source, std::string* fault = nullptr,
                                              std::size_t keep_bytes = kMaxGuideKeptBytes);

// "YYYYMMDDhhmmss" with an optional " +hhmm" offset, to Unix seconds.
std::optional<std::int64_t> parse_guide_time(std::string_view text);

} // namespace nortavine::live_tv
