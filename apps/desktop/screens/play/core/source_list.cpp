/*
 * Decides how the source picker opens and, once the sources are known, which step their answer
 * takes.
 */
#include "screens/play/core/source_list.hpp"

#include "nortavine/text/shown_text.hpp"

namespace nortavine::desktop {

namespace {

std::string source_episode_numbers(const EpisodeRef& episode) { return episode_numbers(episode.season, episode.episode); }

} // namespace

std::string source_picker_title(const std::string& title, const std::optional<EpisodeRef>& episode) {
    // Only the title is cut; the episode numbers are added afterwards, so a long title cannot push
    // them out.
    std::string text = "Play " + shown_text(title, kShownTitleLength);
    if (episode) {
        text += " · " + source_episode_numbers(*episode);
    }
    return text;
}

SourceListOpening source_list_opening(const std::optional<EpisodeRef>& episode, bool manual) {
    if (!episode || manual) {
        return {true, false, {}};
    }
    return {false, true, "Finding a source for " + source_episode_numbers(*episode) + "…"};
}

bool autoplay_on(bool preferences_present, const std::optional<std::string>& stored) {
    // An empty optional is unequal to "off", which is how a missing value counts as on.
    return preferences_present && stored != "off";
}

SourceListStep source_list_step(const SourceListAnswer& answer) {
    if (!answer.for_open_picker) {
        return SourceListStep::Drop;
    }
    // A manual choice blocks autoplay even for a channel or trailer. Without sources the answer
    // falls through, so a background search that found none shows the picker if it may.
    if (!answer.manual && (answer.autoplay || answer.non_title) && answer.sources > 0) {
        return SourceListStep::PlayFirst;
    }
    return answer.may_show ? SourceListStep::ShowPicker : SourceListStep::Nothing;
}

} // namespace nortavine::desktop
