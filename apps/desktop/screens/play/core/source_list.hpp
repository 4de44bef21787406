// Opening the source picker for a title and what its answer starts: the picker's heading, whether
// it shows at once, the notice an episode shows while its sources are found, whether autoplay is
// on, and the step the answer takes (play the first source, show the picker, or nothing).
//
// Pure functions: no state, no service, no Qt.
#pragma once

#include "nortavine/contracts/media.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace nortavine::desktop {

// "Play " + the title (cut as a title is shown, to kShownTitleLength characters), and " · S1 E2"
// with an episode.
std::string source_picker_title(const std::string& title, const std::optional<EpisodeRef>& episode);

struct SourceListOpening {
    bool visible_now = false;     // the picker shows at once
    bool answer_may_show = false; // the answer shows it, unless it plays the first source
    std::string notice;           // "Finding a source for S2 E5…" for an episode found in the background
    friend bool operator==(const SourceListOpening&, const SourceListOpening&) = default;
};

// A title, or any choice the user asked to make (`manual`), shows the picker at once; an episode
// played straight away is looked for behind a notice.
SourceListOpening source_list_opening(const std::optional<EpisodeRef>& episode, bool manual);

// The stored "playback.autoplay": on unless it is exactly "off" (no value, or a failed read,
// counts as on); without the preferences service it is off.
bool autoplay_on(bool preferences_present, const std::optional<std::string>& stored);

enum class SourceListStep : std::uint8_t {
    Drop,       // the answer is for a picker that was closed or replaced: nothing at all
    PlayFirst,  // start the first source of the ranked list
    ShowPicker, // let the user choose
    Nothing,    // the picker is already on screen
};

struct SourceListAnswer {
    bool for_open_picker = false; // the picker this answer was asked for is still the one open
    bool manual = false;          // the user asked to choose
    bool non_title = false;       // a channel or a trailer: plays at once whatever autoplay says
    bool may_show = false;        // `SourceListOpening::answer_may_show`
    bool autoplay = false;
    std::size_t sources = 0;
};

// The first source plays unless the user asked to choose, when autoplay is on or the item is not
// a title, and when there is one; else the answer shows the picker when it may.
SourceListStep source_list_step(const SourceListAnswer& answer);

} // namespace nortavine::desktop
