// Readers of the add-on replies the sources module asks for, bounded in what they keep: the
// records are read by the add-on protocol's own readers (the same documents pass and fail),
// but only what the module can use is kept.
#pragma once

#include "nortavine/addons/records.hpp"
#include "nortavine/json/strict.hpp"

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

namespace nortavine::sources {

// The first `keep` streams of a stream reply, in reply order, their texts cut as shown_text cuts
// them (the name to kShownTitleLength characters, the title and the description to
// kShownOverviewLength) before anything reads them word by word or line by line.
std::expected<std::vector<Stream>, JsonError> read_stream_reply(std::string_view body, std::size_t keep);

// The subtitles of a subtitles reply whose address is a web address, at most three per
// language and sixty in all, in reply order.
std::expected<std::vector<Subtitle>, JsonError> read_subtitle_reply(std::string_view body);

} // namespace nortavine::sources
