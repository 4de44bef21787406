// What the person does on the home page: the Continue watching card menu, the row menu, and
// the Home card in the settings.
#include "application/home.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/progress.hpp"

#include <algorithm>
#include <utility>

namespace nortavine::for_you {

namespace {

constexpr std::string_view kHomeHelp =
    "Use Hide, Move up and Wide cards on the For you rows to arrange your home page. Highlight a card for a few "
    "seconds to expand its description and trailer preview. Saved for this account or profile.";

// The bare std::unexpected converts to whichever ServiceResult the caller returns, so the same
// helper serves the void actions and the string-returning settings action.
std::unexpected<ServiceError> refuse(std::string_view message) {
    return std::unexpected(make_request_error(std::string(message)));
}

// Expects verb to be "watched" or "dismiss", which home_row_action checks first. Anything other
// than "dismiss" is handled as watched.
Task<ServiceResult<void>> title_action(State state, IdentityState identity, std::string verb, std::string id_text) {
    auto id = parse_media_id(id_text);
    if (!id) co_return refuse("Unknown title.");
    auto progress = find(state, capability_progress());
    if (!progress) co_return refuse("Watch progress isn't installed.");
    if (verb == "dismiss") co_return co_await progress->remove_unfinished(std::move(identity), std::move(*id));
    // Marking as watched needs the full title and episode, but the action carries only an id, so
    // the entry is looked up in the recent list. identity is copied here because mark_watched
    // still needs it. A list that isn't ready ends in the same refusal as an id with no match.
    auto recent = co_await progress->recent_entries(identity);
    if (recent.is_ready())
        for (auto& entry : recent.value())
            if (entry.title.id == *id)
                co_return co_await progress->mark_watched(std::move(identity), std::move(entry.title),
                                                          std::move(entry.episode));
    co_return refuse("This title is no longer in Continue watching.");
}

// ids and key are borrowed, not copied, so await this task directly while the caller's vector is
// still alive.
Task<ServiceResult<void>> store(std::shared_ptr<PreferencesService> preferences, IdentityState identity,
                                std::string_view key, const std::vector<std::string>& ids) {
    co_return co_await preferences->set_preference(std::move(identity), std::string(key), join_preference_list(ids));
}

Task<ServiceResult<void>> row_action(State state, IdentityState identity, std::string action_id) {
    auto preferences = find(state, capability_preferences());
    if (!preferences) co_return refuse(kSettingsMissing);
    // Splits at the first colon, so "up:a:b" gives verb "up" and row "a:b". Without a colon the
    // whole text becomes the verb and row stays empty, which is refused below.
    const auto colon = action_id.find(':');
    const std::string verb = action_id.substr(0, colon);
    const std::string row = colon == std::string::npos ? std::string() : action_id.substr(colon + 1);
    auto layout = co_await read_row_layout(state, identity);
    if (row.empty()) co_return refuse("Unknown row action.");
    // The swap works on the rows as arranged for display, so one step passes the neighbour the
    // person sees: with a, b, c, "up:c" stores a, c, b. The stored list replaces the previous
    // order.
    if (verb == "up") {
        auto built = co_await build_home_rows(state, identity);
        std::vector<std::string> visible;
        for (const auto& shown : arrange_rows(std::move(built.rows), layout)) visible.push_back(shown.id);
        auto at = std::find(visible.begin(), visible.end(), row);
        // The end check covers a row that isn't in the list, and the begin check keeps at - 1 in
        // range. In both cases the current order is still stored.
        if (at != visible.end() && at != visible.begin()) std::iter_swap(at, at - 1);
        co_return co_await store(std::move(preferences), std::move(identity), kRowOrderKey, visible);
    }
    // Works as a toggle: a listed row is removed, any other is appended.
    if (verb == "wide") {
        auto wide = co_await read_wide_rows(state, identity);
        if (auto at = std::find(wide.begin(), wide.end(), row); at != wide.end()) wide.erase(at);
        else wide.push_back(row);
        co_return co_await store(std::move(preferences), std::move(identity), kWideRowsKey, wide);
    }
    if (verb == "hide") {
        // The preference is written as a whole list, so the row is added to the ids already read;
        // storing it alone would unhide the others.
        layout.hidden.push_back(row);
        co_return co_await store(std::move(preferences), std::move(identity), kHiddenRowsKey, layout.hidden);
    }
    co_return refuse("Unknown row action.");
}

} // namespace

Task<ServiceResult<void>> home_row_action(State state, IdentityState identity, std::string action_id) {
    const auto colon = action_id.find(':');
    // Both title verbs have seven letters, so the colon sits at index 7 and the id starts at 8. A
    // title verb of another length would need this test changed. Other seven-letter verbs fall
    // through to row_action.
    if (colon == 7) {
        std::string verb = action_id.substr(0, 7);
        if (verb == "watched" || verb == "dismiss")
            co_return co_await title_action(std::move(state), std::move(identity), std::move(verb),
                                            action_id.substr(8));
    }
    co_return co_await row_action(std::move(state), std::move(identity), std::move(action_id));
}

Task<ServiceResult<ConnectionCard>> home_settings_card(State state, IdentityState identity) {
    auto layout = co_await read_row_layout(state, identity);
    // Any value except "off" counts as on; home_settings_action uses the same test, so the button
    // label matches what it does.
    const bool trailers = co_await read_home_preference(state, identity, std::string(kTrailersKey)) != "off";
    const bool customised = !layout.hidden.empty() || !layout.order.empty();
    ConnectionCard card;
    card.title = "Home";
    card.description = std::string(kHomeHelp);
    // The hidden count takes precedence: two hidden rows plus a custom order show "2 hidden
    // row(s)".
    if (!layout.hidden.empty()) card.status = std::to_string(layout.hidden.size()) + " hidden row(s)";
    else card.status = customised ? "Custom row order" : "Default layout";
    card.actions.push_back(
        CardAction{"trailers", trailers ? "Turn off card trailer previews" : "Turn on card trailer previews", false});
    if (customised) card.actions.push_back(CardAction{"reset", "Restore default rows", false});
    // connected carries whether the layout is customised, the same condition that offers the reset
    // action.
    card.connected = customised;
    co_return card;
}

Task<ServiceResult<std::string>> home_settings_action(State state, IdentityState identity, std::string action_id) {
    auto preferences = find(state, capability_preferences());
    if (!preferences) co_return refuse(kSettingsMissing);
    if (action_id == "reset") {
        // Reset covers the row preferences only and leaves the trailer setting alone. Wide rows go
        // back to kContinueRow.
        const std::pair<std::string_view, std::string_view> defaults[] = {
            {kHiddenRowsKey, ""}, {kRowOrderKey, ""}, {kWideRowsKey, kContinueRow}};
        for (const auto& [key, value] : defaults) {
            auto stored = co_await preferences->set_preference(identity, std::string(key), std::string(value));
            // The writes are separate, so a failure stops here and keeps those already made.
            // Running reset again writes the same values.
            if (!stored) co_return std::unexpected(std::move(stored.error()));
        }
        co_return std::string("Home rows restored.");
    }
    if (action_id == "trailers") {
        // on holds the state before the change, so when it is true "off" is stored and the reply
        // says trailers won't play.
        const bool on = co_await read_home_preference(state, identity, std::string(kTrailersKey)) != "off";
        auto stored = co_await preferences->set_preference(identity, std::string(kTrailersKey), on ? "off" : "on");
        if (!stored) co_return std::unexpected(std::move(stored.error()));
        co_return std::string(on ? "Trailers won't play in the banner." : "Trailers will play in the banner.");
    }
    co_return refuse("Unknown action.");
}

} // namespace nortavine::for_you
