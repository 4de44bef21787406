/*
 * Turns the model of a content page into plain records that a user interface can show, and reads
 * facts such as size and resolution out of the free text that describes a stream.
 * convert_page_content drives the page path: it asks page_region_record for one record per region,
 * then fills side tables with the titles, actions, links and artwork requests behind those
 * records, under the same region index. fill_held_pictures can run over the finished records later
 * and put in pictures that are already at hand. Streams take a separate path through
 * source_entry_to_ui, which splits the description into lines before the text readers search it.
 * The functions hold no state between calls, so the agreement of indexes between records and
 * tables is the main thing to preserve.
 */
#include "content/core/convert.hpp"

#include "content/core/guide_cells.hpp"
#include "kit/core/failure_texts.hpp"

#include "nortavine/log/log.hpp"

#include "nortavine/text/ascii.hpp"
#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <type_traits>
#include <variant>

namespace nortavine::desktop {
namespace {

constexpr std::string_view kImdb = "IMDb";
// These signs mark where the technical part of a stream's line begins. first_summary_line stops at
// whichever of the three comes first, while gear_text_of looks for the gear alone.
constexpr char32_t kGearSign = 0x2699;
constexpr char32_t kDiskSign = 0x1F4BE;
constexpr char32_t kBustSign = 0x1F464;
// This scalar can follow a symbol to ask for its emoji form. It has no shape of its own, so
// gear_text_of steps over it rather than leave it at the head of the text.
constexpr char32_t kVariationSelector = 0xFE0F;

// Walks whole scalars rather than bytes, so white space outside ASCII separates words too. A run
// of separators yields no empty words, and text that is empty or all white space gives an empty
// list.
std::vector<std::string> split_white_space(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    std::size_t word_start = std::string_view::npos;
    while (at < text.size()) {
        const std::size_t here = at;
        const char32_t c = next_scalar(text, at);
        if (is_unicode_white_space(c)) {
            if (word_start != std::string_view::npos) words.emplace_back(text.substr(word_start, here - word_start));
            word_start = std::string_view::npos;
        } else if (word_start == std::string_view::npos) {
            word_start = here;
        }
    }
    // The last word has no separator after it to close it, so it is added here.
    if (word_start != std::string_view::npos) words.emplace_back(text.substr(word_start));
    return words;
}

// Byte offset of the first of `signs` in `text`, or the text's size.
std::size_t find_first_sign(std::string_view text, std::initializer_list<char32_t> signs) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t here = at;
        const char32_t c = next_scalar(text, at);
        if (std::find(signs.begin(), signs.end(), c) != signs.end()) return here;
    }
    return text.size();
}

// Returns the first line that still has text once everything from a gear, disk or bust sign
// onwards is cut off. With the lines "", "⚙ x265" and "Film 💾 2 GB", the first two come out empty
// and the result is "Film". If no line qualifies, the result is empty.
std::string first_summary_line(std::string_view description) {
    while (true) {
        const std::size_t end = description.find('\n');
        std::string_view line = description.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = line.substr(0, find_first_sign(line, {kGearSign, kDiskSign, kBustSign}));
        const std::string_view trimmed = trim_unicode_white_space(line);
        if (!trimmed.empty()) return std::string(trimmed);
        // This must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be
        // removed and the loop would read the last line forever.
        if (end == std::string_view::npos) return {};
        description.remove_prefix(end + 1);
    }
}

// Takes the text after the first gear sign, up to the next gear sign or the end of the line,
// whichever is nearer. "💾 2 GB ⚙️ Group\nmore" gives "Group". Without a gear sign the result is
// empty.
std::string gear_text_of(std::string_view description) {
    const std::size_t gear = find_first_sign(description, {kGearSign});
    // find_first_sign reports a missing sign as the size of the text, so this comparison is the
    // test for not found.
    if (gear == description.size()) return {};
    std::size_t at = gear;
    next_scalar(description, at); // past the gear sign
    while (at < description.size()) {
        // Looks ahead on a copy of the offset, so the first scalar that is not a variation
        // selector stays part of the text.
        std::size_t next = at;
        if (next_scalar(description, next) != kVariationSelector) break;
        at = next;
    }
    std::string_view rest = description.substr(at);
    rest = rest.substr(0, find_first_sign(rest, {kGearSign}));
    rest = rest.substr(0, rest.find('\n'));
    return std::string(trim_unicode_white_space(rest));
}

// A floating-point number as written by people and add-ons: an optional sign, digits with at
// most one decimal point (at least one digit), an optional exponent; or inf, infinity, nan in
// any letter case.
bool reads_as_number(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    const std::string lower = ascii_lower(text);
    if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
    std::size_t at = 0;
    std::size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Refuses a lone sign or a lone point, and also a word such as "e5", which has an exponent but
    // no digits before it.
    if (digits == 0) return false;
    if (at == text.size()) return true;
    if (text[at] != 'e' && text[at] != 'E') return false;
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // An exponent needs digits of its own: "1e" and "1e+" both stop here, while "1e+3" goes on to
    // the check below.
    if (at == text.size()) return false;
    for (; at < text.size(); ++at)
        if (text[at] < '0' || text[at] > '9') return false;
    return true;
}

// Finds the first pair of neighbouring words that reads as a number and a unit. In "Size: 2,5 gb"
// the pair "2,5" and "gb" matches and gives "2,5 GB": the unit is put in capitals and the number
// keeps its own comma. The two must be separate words, so "2.5GB" is not recognised.
std::string size_text_of(std::string_view description) {
    const std::vector<std::string> words = split_white_space(description);
    // Written as i + 1 < size rather than i < size - 1, because the size is unsigned and the
    // subtraction would wrap on an empty list.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        std::string number = words[i];
        // The comma becomes a point only in this copy, so that the number check accepts a decimal
        // comma. A value with both, such as "1,234.5", turns into two points and is refused.
        std::replace(number.begin(), number.end(), ',', '.');
        std::string unit = words[i + 1];
        std::transform(unit.begin(), unit.end(), unit.begin(),
                       [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
        if ((unit == "GB" || unit == "MB" || unit == "TB") && reads_as_number(number)) return words[i] + " " + unit;
    }
    return {};
}

// The character that ends just before byte `at`.
char32_t scalar_before(std::string_view text, std::size_t at) {
    // Needs at to be greater than 0. From the byte before it, the loop steps back over UTF-8
    // continuation bytes, at most four bytes in all, to find where the character starts.
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return next_scalar(text, start);
}

// Finds word only where no letter or digit touches it on either side, so "sd" is not found in
// "sdr", nor "hdr" in "hdr10". The comparison is exact, so callers must lower the case of the text
// first.
bool contains_word(std::string_view text, std::string_view word) {
    // A rejected match moves the search on by one byte instead of ending it: in "sdr sd" the match
    // at 0 fails because of the "r", and the one at 4 succeeds.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (at > 0 && is_alphabetic_or_numeric(scalar_before(text, at))) continue;
        const std::size_t end = at + word.size();
        if (end < text.size()) {
            std::size_t next = end;
            if (is_alphabetic_or_numeric(next_scalar(text, next))) continue;
        }
        return true;
    }
    return false;
}

bool contains_any_word(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return contains_word(text, word); });
}


TitleCardData card_for(const MediaRef& title, const std::optional<std::string>& subtitle) {
    TitleCardData card;
    // The item's own subtitle wins, then the year, then the word for the kind. The test is for
    // presence, so a subtitle that is present but empty still keeps the year from being used.
    if (subtitle) card.subtitle = shown_text(*subtitle, kShownTitleLength);
    else if (title.year) card.subtitle = shown_text(*title.year, kShownTitleLength);
    else card.subtitle = kind_word(title.kind);
    card.title = shown_text(title.title, kShownTitleLength);
    card.non_title = title.kind == MediaKind::Other;
    card.image_source = title.poster.value_or("");
    return card;
}

NavigationTabData tab_to_ui(const NavigationEntry& entry) {
    NavigationTabData tab;
    tab.label = entry.label;
    tab.target = entry.target;
    tab.image_source = entry.image.value_or("");
    return tab;
}

SettingsItemData settings_entry_to_ui(const SettingsEntry& entry) {
    SettingsItemData item;
    item.id = entry.id;
    item.label = entry.label;
    item.value = entry.value;
    item.image_source = entry.image.value_or("");
    return item;
}

} // namespace

std::string join_texts(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string kind_word(MediaKind kind) { return kind == MediaKind::Movie ? "Movie" : "Series"; }

// ---- cards and heroes

TitleCardData title_card_to_ui(const PageItem& item, bool wide) {
    TitleCardData card = card_for(item.title, item.subtitle);
    if (item.marker) card.marker = item.marker->second;
    card.badge = item.badge.value_or("");
    card.progress = item.progress.value_or(0.0F);
    // A card for a title has a menu in every case; one that stands for something else has a menu
    // only when its item brings actions to put in it.
    card.has_menu = !card.non_title || !item.actions.empty();
    // Replaces the poster that card_for chose. A wide card without a wide image keeps the poster,
    // and convert_page_content relies on the same condition when it states the shape of the
    // picture it asks for.
    if (wide && item.wide_image) card.image_source = *item.wide_image;
    return card;
}

TitleCardData title_card_to_ui(const MediaRef& title) {
    TitleCardData card = card_for(title, std::nullopt);
    card.has_menu = !card.non_title;
    return card;
}

HeroItemData hero_item_from_entry(const HeroRegion& entry) {
    HeroItemData hero;
    hero.title = shown_text(entry.title.title, kShownTitleLength);
    hero.meta = shown_text(entry.subtitle.value_or(""), kShownTitleLength);
    hero.overview = shown_text(entry.description.value_or(""), kShownOverviewLength);
    // A rating from another source is left out rather than shown under the IMDb name.
    if (entry.rating && entry.rating->source == kImdb) hero.imdb_rating = entry.rating->value;
    hero.backdrop_source = entry.image.value_or("");
    hero.logo_source = entry.logo.value_or("");
    return hero;
}

// ---- regions

OptionGroupData filter_row_to_ui(const FilterGroup& group) {
    OptionGroupData row;
    row.id = group.key;
    row.label = group.label;
    row.selected_id = group.selected;
    row.options.reserve(group.options.size());
    for (const FilterOption& option : group.options) row.options.push_back(OptionData{option.value, option.label});
    const auto selected = std::find_if(group.options.begin(), group.options.end(),
                                       [&](const FilterOption& option) { return option.value == group.selected; });
    // Set only when the selected value is among the options. Otherwise the index keeps its
    // default, although selected_id still carries the value. If two options share the value, the
    // first one counts.
    if (selected != group.options.end()) row.selected_index = static_cast<int>(selected - group.options.begin());
    return row;
}

PageRegionData calendar_region_record(const CalendarRegion& region) {
    PageRegionData record;
    record.kind = "calendar";
    record.title = region.title;
    record.previous_month = region.previous;
    record.next_month = region.next;
    // Monday is 0; a first weekday past Sunday is none the grid can show.
    record.leading_blanks = static_cast<int>(std::min<std::uint32_t>(region.first_weekday, 6));
    record.days.reserve(region.days.size());
    for (const CalendarDay& day : region.days) {
        CalendarDayData cell;
        cell.label = day.label;
        cell.day = static_cast<int>(day.day_of_month);
        cell.today = day.today;
        cell.entry_count = static_cast<int>(day.items.size());
        // An item without media is counted as a game, so this number is a part of entry_count and
        // not an addition to it.
        cell.game_count = static_cast<int>(
            std::ranges::count_if(day.items, [](const CalendarItem& item) { return !item.media.has_value(); }));
        for (const EntryRun& run : group_entry_runs(day.items)) cell.marks.push_back(day_mark_to_ui(day.items, run));
        record.days.push_back(std::move(cell));
    }
    record.selected_day = static_cast<int>(calendar_selected_day(region));
    // The selected day is a valid index only when there are days; for an empty month
    // calendar_selected_day returns 0, which must not be used to look one up.
    if (!region.days.empty()) record.entries = calendar_entry_rows(region.days[static_cast<std::size_t>(record.selected_day)]);
    return record;
}

// Keeps the focused day inside the month: with 30 days, a focus_day of 35 gives 29. The empty case
// is handled first because size() - 1 would wrap to a huge value there. The region record and the
// card tables both take the shown day from here, so they agree.
std::size_t calendar_selected_day(const CalendarRegion& region) {
    if (region.days.empty()) return 0;
    return std::min(region.focus_day, region.days.size() - 1);
}

std::vector<CalendarEntryData> calendar_entry_rows(const CalendarDay& day) {
    std::vector<CalendarEntryData> rows;
    rows.reserve(day.items.size());
    for (const CalendarItem& item : day.items) rows.push_back(calendar_entry_to_ui(item));
    return rows;
}

PageRegionData guide_region_record(const GuideRegion& region) {
    PageRegionData record;
    record.kind = "guide";
    record.selected_category = region.selected;
    record.search_text = region.query;
    record.earlier_action = region.earlier.value_or("");
    record.later_action = region.later.value_or("");
    record.empty_message = region.message.value_or("");
    record.has_more = region.more;
    for (const GuideCategory& category : region.categories)
        record.categories.push_back(GuideCategoryData{category.id, category.label, static_cast<int>(category.count)});
    // The now offset, the time labels and the programme cells are all worked out from this one
    // window, which keeps them on the same time scale.
    const GuideWindow window = guide_window(region);
    record.now_offset_minutes = guide_now_offset(window);
    record.time_labels = guide_time_labels(window);
    record.channels.reserve(region.channels.size());
    for (const GuideChannel& channel : region.channels) {
        GuideChannelData row;
        row.programmes = guide_programme_cells(channel.programmes, channel.channel.title, window);
        row.number = channel.number ? std::to_string(*channel.number) : std::string();
        row.name = shown_text(channel.channel.title, kShownTitleLength);
        row.logo_source = channel.logo.value_or("");
        row.has_catch_up = channel.catch_up_days > 0;
        row.favourite = channel.favourite;
        record.channels.push_back(std::move(row));
    }
    return record;
}

PageRegionData page_region_record(const PageRegion& region) {
    // Picks the branch by the region's type at compile time. Each branch fills only the fields of
    // its own kind and leaves the others at their defaults, so a reader of the record must look at
    // kind first.
    return std::visit(
        [](const auto& section) -> PageRegionData {
            using T = std::decay_t<decltype(section)>;
            PageRegionData record;
            if constexpr (std::is_same_v<T, NavigationRegion>) {
                record.kind = "navigation";
                for (const NavigationEntry& entry : section.entries) record.tabs.push_back(tab_to_ui(entry));
            } else if constexpr (std::is_same_v<T, HeroRegion>) {
                record.kind = "hero";
                record.hero = hero_item_from_entry(section);
            } else if constexpr (std::is_same_v<T, RowRegion>) {
                record.kind = "row";
                record.title = shown_text(section.title, kShownTitleLength);
                record.region_id = section.row_id;
                record.wide_cards = section.wide;
                // The cap limits how many cards are built. convert_page_content later counts the
                // cards in this record, not the items in the region, so its tables follow the same
                // cap.
                const std::size_t shown = std::min(section.items.size(), kRegionMaxCards);
                record.cards.reserve(shown);
                for (std::size_t c = 0; c < shown; ++c)
                    record.cards.push_back(title_card_to_ui(section.items[c], section.wide));
            } else if constexpr (std::is_same_v<T, TitlesRegion>) {
                record.kind = "grid";
                record.title = shown_text(section.title.value_or(""), kShownTitleLength);
                const std::size_t shown = std::min(section.items.size(), kRegionMaxCards);
                // A grid cut short shows no more, so it offers no more either.
                record.has_more = section.has_more && shown == section.items.size();
                record.cards.reserve(shown);
                for (std::size_t c = 0; c < shown; ++c) record.cards.push_back(title_card_to_ui(section.items[c]));
            } else if constexpr (std::is_same_v<T, FiltersRegion>) {
                record.kind = "filters";
                for (const FilterGroup& group : section.groups) record.filter_rows.push_back(filter_row_to_ui(group));
            } else if constexpr (std::is_same_v<T, SettingsGroupRegion>) {
                record.kind = "settings-group";
                record.title = section.title;
                for (const SettingsEntry& entry : section.entries)
                    record.settings_entries.push_back(settings_entry_to_ui(entry));
            } else if constexpr (std::is_same_v<T, SearchRegion>) {
                record.kind = "search";
                record.query = section.query;
                record.recent_searches = section.recent;
                record.suggestions = section.suggestions;
            } else if constexpr (std::is_same_v<T, MessageRegion>) {
                record.kind = "notice";
                record.title = shown_text(section.title, kShownTitleLength);
                // A page's notice may carry a service's failure ("Search failed" and why): the
                // household reads it in its own words, the service's words go to the log.
                const std::string text = notice_failure_text(section.text, FailureSource::Service);
                // A difference means the text was reworded for display, so the original is logged
                // here; otherwise it would be lost, since the record keeps only the new wording.
                if (text != section.text) {
                    static constexpr log::Logger kPageLog("pages");
                    kPageLog.warning(section.title + ": " + section.text);
                }
                record.description = shown_text(text, kShownOverviewLength);
                record.target = section.target.value_or("");
            } else if constexpr (std::is_same_v<T, CalendarRegion>) {
                record = calendar_region_record(section);
            } else {
                // A new region type added to the variant without a branch of its own stops the
                // build here instead of being treated as a guide.
                static_assert(std::is_same_v<T, GuideRegion>);
                record = guide_region_record(section);
            }
            return record;
        },
        region);
}

// Splits a target into a page and at most one selection. "library?type=movie" gives the page
// "library" with the pair "type" and "movie", and "library" alone gives no selection. An empty
// page, a missing equals sign or an empty key makes the whole target invalid, while an empty value
// is accepted.
std::optional<PageLink> page_link_from_target(std::string_view target) {
    const std::size_t question = target.find('?');
    PageLink link{std::string(target.substr(0, question)), std::nullopt};
    if (link.page_id.empty()) return std::nullopt;
    if (question != std::string_view::npos) {
        const std::string_view pair = target.substr(question + 1);
        // Only the first equals sign separates key from value. In "settings?section=a&card=b" the
        // value is therefore "a&card=b", which settings_place_of takes apart further.
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        link.selection.emplace(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
    }
    return link;
}

// Reads a link to the settings page as a section and an optional card within it. The value
// "audio&card=volume" gives the section "audio" and the anchor "volume"; "audio" alone leaves the
// anchor empty. A link to another page, with another key or with an empty section, gives nothing.
std::optional<SettingsPlace> settings_place_of(const PageLink& link) {
    if (link.page_id != "settings" || !link.selection || link.selection->first != "section") return std::nullopt;
    constexpr std::string_view kCard = "&card=";
    const std::string_view value = link.selection->second;
    const std::size_t card = value.find(kCard);
    SettingsPlace place{std::string(value.substr(0, card)), {}};
    if (card != std::string_view::npos) place.anchor = std::string(value.substr(card + kCard.size()));
    if (place.section.empty()) return std::nullopt;
    return place;
}

ConvertedPage convert_page_content(const PageContent& content) {
    ConvertedPage page;
    page.title = content.title;
    page.subtitle = content.subtitle.value_or("");
    const std::size_t count = content.regions.size();
    page.regions.reserve(count);
    // These tables have one slot per region from the start, so the region index r fits all of
    // them, and a region kind that has nothing to store leaves its slot empty.
    page.row_items.resize(count);
    page.card_actions.resize(count);
    page.card_menus.resize(count);
    page.region_ids.resize(count);
    bool hero_seen = false;
    for (std::size_t r = 0; r < count; ++r) {
        const PageRegion& region = content.regions[r];
        page.regions.push_back(page_region_record(region));
        const PageRegionData& record = page.regions.back();
        // The tables hold the cards the record was made with.
        auto keep_cards = [&](const std::vector<PageItem>& items, bool wide) {
            // Runs over the cards in the record, which may be fewer than the items because of the
            // cap. Position c then means the same card in the record, in the three tables and in
            // the artwork requests.
            for (std::size_t c = 0; c < record.cards.size(); ++c) {
                page.row_items[r].push_back(items[c].title);
                page.card_actions[r].push_back(items[c].page_action);
                page.card_menus[r].push_back(items[c].actions);
                const std::string& source = record.cards[c].image_source;
                // A card without an image address asks for nothing. The request counts as wide
                // only when the wide image is really the one in use; a poster standing in for it
                // on a wide card is asked for as a poster.
                if (!source.empty())
                    page.artwork.push_back(ArtworkRequest{r, c, source, wide && items[c].wide_image.has_value()});
            }
        };
        if (const auto* hero = std::get_if<HeroRegion>(&region)) {
            page.row_items[r].push_back(hero->title);
            page.card_actions[r].emplace_back();
            page.card_menus[r].push_back(hero->actions);
            // Only the first hero on the page gets the route under key 0; later heroes still store
            // their title and actions in their own region's slot.
            if (!hero_seen) page.item_routes.emplace(0, Route::details(hero->title));
            hero_seen = true;
            // The request has no card index, which is how fill_held_pictures knows that the
            // picture belongs to the hero's backdrop.
            if (hero->image) page.artwork.push_back(ArtworkRequest{r, std::nullopt, *hero->image, true});
        } else if (const auto* row = std::get_if<RowRegion>(&region)) {
            keep_cards(row->items, row->wide);
            page.region_ids[r] = row->row_id;
        } else if (const auto* grid = std::get_if<TitlesRegion>(&region)) {
            keep_cards(grid->items, false);
        } else if (const auto* navigation = std::get_if<NavigationRegion>(&region)) {
            for (std::size_t e = 0; e < navigation->entries.size(); ++e) {
                // An entry whose target cannot be read as a page link still has its tab, but no
                // link is stored for it.
                if (auto link = page_link_from_target(navigation->entries[e].target))
                    page.card_links.emplace(std::pair{r, e}, std::move(*link));
                // A tile's picture is landscape, in the icon's place.
                if (navigation->entries[e].image)
                    page.artwork.push_back(ArtworkRequest{r, e, *navigation->entries[e].image, true});
            }
        } else if (const auto* settings = std::get_if<SettingsGroupRegion>(&region)) {
            for (std::size_t e = 0; e < settings->entries.size(); ++e)
                if (settings->entries[e].image)
                    page.artwork.push_back(ArtworkRequest{r, e, *settings->entries[e].image, false});
        } else if (const auto* calendar = std::get_if<CalendarRegion>(&region)) {
            RowCards cards;
            for (const CalendarDay& day : calendar->days) {
                // Each day gets one list of media and one of episodes, and every item adds to
                // both, even one without media. A position in these lists therefore matches the
                // row at the same position in entry_rows.
                auto& list = cards.lists.emplace_back();
                auto& episodes = cards.episodes.emplace_back();
                for (const CalendarItem& item : day.items) {
                    list.emplace_back(item.media);
                    episodes.emplace_back(item.episode);
                }
                cards.entry_rows.push_back(calendar_entry_rows(day));
            }
            cards.shown = calendar_selected_day(*calendar);
            // Gives each entry of the shown day an action slot in its default state, so the table
            // is as long as the list of rows on view.
            if (!calendar->days.empty()) page.card_actions[r].resize(calendar->days[cards.shown].items.size());
            // Each poster of the month once: the marks of its days and the panel's rows share it.
            std::vector<std::string> posters;
            for (const CalendarDay& day : calendar->days)
                for (const CalendarItem& item : day.items)
                    if (item.image && !item.image->empty() && std::ranges::find(posters, *item.image) == posters.end())
                        posters.push_back(*item.image);
            // The index p is a place in this list of distinct posters, not the position of a card
            // or a day.
            for (std::size_t p = 0; p < posters.size(); ++p)
                page.artwork.push_back(ArtworkRequest{r, p, posters[p], false, true});
            page.row_cards.emplace(r, std::move(cards));
        } else if (const auto* guide = std::get_if<GuideRegion>(&region)) {
            if (!page.guide_region) page.guide_region = r;
            for (std::size_t e = 0; e < guide->channels.size(); ++e)
                if (guide->channels[e].logo)
                    page.artwork.push_back(ArtworkRequest{r, e, *guide->channels[e].logo, false});
        }
    }
    return page;
}

// Puts pictures that the lookup already holds into records made earlier. Requests may be older
// than the records they are applied to, so region and card indexes are checked for range and the
// address is compared before a picture is stored.
void fill_held_pictures(std::vector<PageRegionData>& regions, std::span<const ArtworkRequest> requests,
                        const HeldPictureLookup& held) {
    // An empty function object would throw when called, so without a lookup the records stay as
    // they are.
    if (!held) return;
    for (const ArtworkRequest& request : requests) {
        if (request.by_source || request.region >= regions.size() || request.address.empty()) continue;
        // A record still waiting for this address's picture takes the held one.
        const auto fill = [&](const std::string& source, std::string& picture, bool& shown) {
            // A picture that is already there is never replaced, and a record that now names
            // another address is left alone.
            if (source != request.address || !picture.empty()) return;
            if (auto url = held(request.address, request.wide)) {
                picture = std::move(*url);
                // The lookup may answer with an empty address; the record then does not count as
                // having a picture.
                shown = !picture.empty();
            }
        };
        PageRegionData& region = regions[request.region];
        if (!request.card) {
            fill(region.hero.backdrop_source, region.hero.backdrop, region.hero.backdrop_loaded);
        } else if (*request.card < region.cards.size()) {
            // Navigation, settings and guide requests carry an index too, but the records of those
            // regions have no cards, so the range check above passes over them.
            TitleCardData& card = region.cards[*request.card];
            fill(card.image_source, card.image, card.has_image);
        }
    }
}

PageContent empty_page_content(std::string_view page_title) {
    PageContent content;
    content.title = std::string(page_title);
    content.regions.emplace_back(
        MessageRegion{"Nothing here yet", "There is nothing to show on this page right now."});
    return content;
}

// ---- calendar marks

std::vector<EntryRun> group_entry_runs(std::span<const std::string> keys) {
    std::vector<EntryRun> runs;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!runs.empty() && keys[runs.back().first] == keys[i]) ++runs.back().length;
        else runs.push_back(EntryRun{i, 1});
    }
    return runs;
}

std::vector<EntryRun> group_entry_runs(const std::vector<CalendarItem>& entries) {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const CalendarItem& entry : entries) keys.push_back(entry.id);
    return group_entry_runs(keys);
}

// Describes a run by its first entry and shows how many entries it covers. A run that starts past
// the end of the list leaves title and poster at their defaults but still carries its length.
CalendarMarkData day_mark_to_ui(const std::vector<CalendarItem>& entries, EntryRun run) {
    CalendarMarkData mark;
    if (run.first < entries.size()) {
        mark.title = shown_text(entries[run.first].title, kShownTitleLength);
        mark.poster_source = entries[run.first].image.value_or("");
    }
    mark.count = static_cast<int>(run.length);
    return mark;
}

CalendarEntryData calendar_entry_to_ui(const CalendarItem& entry) {
    CalendarEntryData row;
    row.title = shown_text(entry.title, kShownTitleLength);
    row.meta = shown_text(entry.subtitle, kShownTitleLength);
    row.description = shown_text(entry.detail.value_or(""), kShownOverviewLength);
    row.poster_source = entry.image.value_or("");
    return row;
}

// ---- details

std::string duration_label(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    const std::int64_t rest = seconds % 60;
    char text[48];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(rest));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
    return text;
}

std::vector<std::uint32_t> season_numbers(const std::vector<EpisodeInfo>& episodes) {
    std::vector<std::uint32_t> seasons;
    for (const EpisodeInfo& episode : episodes) seasons.push_back(episode.season);
    // Specials sort after every other season.
    std::sort(seasons.begin(), seasons.end(), [](std::uint32_t a, std::uint32_t b) {
        // Season 0 comes after all others, so the seasons 0, 2, 1, 2 end up as 1, 2, 0. Two zeros
        // compare as false both ways, as std::sort requires of equal elements.
        if (a == 0 || b == 0) return b == 0 && a != 0;
        return a < b;
    });
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    seasons.erase(std::unique(seasons.begin(), seasons.end()), seasons.end());
    return seasons;
}

// ---- sources

QualityBadges quality_badges(std::string_view name, std::string_view description) {
    // The space keeps the end of the name and the start of the description from joining into one
    // word, which would hide a match at the seam.
    std::string searched(name);
    searched += ' ';
    searched += description;
    const std::string text = to_lower_quick(searched);
    QualityBadges badges;
    // The first group that matches decides, from the highest resolution down: a text with both
    // "2160p" and "1080p" is shown as 4K. With no match the resolution keeps its default.
    if (contains_any_word(text, {"2160p", "4k", "uhd"})) badges.resolution = "4K";
    else if (contains_any_word(text, {"1080p", "1080i"})) badges.resolution = "1080p";
    else if (contains_any_word(text, {"720p"})) badges.resolution = "720p";
    else if (contains_any_word(text, {"480p", "576p", "sd"})) badges.resolution = "SD";
    std::vector<std::string> features;
    // Unlike the resolutions, these tests do not exclude each other, so one stream can collect
    // several features. Their order here is the order in which they are shown.
    if (contains_any_word(text, {"dv", "dovi", "dolby vision"})) features.emplace_back("Dolby Vision");
    if (contains_any_word(text, {"hdr", "hdr10", "hdr10+"})) features.emplace_back("HDR");
    if (contains_any_word(text, {"remux"})) features.emplace_back("Remux");
    if (contains_any_word(text, {"atmos"})) features.emplace_back("Atmos");
    if (contains_any_word(text, {"hevc", "x265", "h265"})) features.emplace_back("HEVC");
    badges.features = join_texts(features, kBadgeSeparator);
    return badges;
}

SourceRowData source_row_to_ui(std::string_view name, std::string_view description) {
    SourceRowData row;
    // A stream's texts come from its add-on: the row shows no more of them than of a title.
    row.description = shown_text(description, kShownOverviewLength);
    // Splitting and joining again turns line breaks and repeated spaces in the name into single
    // spaces, so the name fits on one line.
    row.name = shown_text(join_texts(split_white_space(name), " "), kShownTitleLength);
    // This and the readers below search the full description, not the limited text stored above,
    // so a size or a gear sign far down a long text is still found.
    row.summary = shown_text(first_summary_line(description), kShownTitleLength);
    row.gear_text = shown_text(gear_text_of(description), kShownTitleLength);
    row.size = shown_text(size_text_of(description), kShownTitleLength);
    QualityBadges badges = quality_badges(name, description);
    row.resolution = std::move(badges.resolution);
    row.features = std::move(badges.features);
    return row;
}

// Puts a line break in place of each dot that stands between spaces, so that a description written
// on one line can be read line by line. "Film · 2 GB" becomes "Film" and "2 GB" on two lines. Each
// replacement is shorter than what it replaces, so the reserved size is enough.
std::string source_description_lines(std::string_view description) {
    constexpr std::string_view kJoint = " \u00B7 ";
    std::string lines;
    lines.reserve(description.size());
    while (true) {
        const std::size_t joint = description.find(kJoint);
        lines.append(description.substr(0, joint));
        if (joint == std::string_view::npos) return lines;
        lines.push_back('\n');
        description.remove_prefix(joint + kJoint.size());
    }
}

SourceRowData source_entry_to_ui(const SourceEntry& entry) {
    // The split has to happen before the row is built: first_summary_line and gear_text_of work by
    // lines and would otherwise take in parts that belong to the next one.
    SourceRowData row = source_row_to_ui(entry.name, source_description_lines(entry.title));
    std::vector<std::string> parts;
    if (!row.features.empty()) parts.push_back(row.features);
    for (const std::string& label : entry.labels) parts.push_back(shown_text(label, kShownTitleLength));
    // The features found in the text come first and the entry's own labels follow. The length
    // limit is applied again because the joined text can be longer than each part that was already
    // limited.
    row.features = shown_text(join_texts(parts, kBadgeSeparator), kShownTitleLength);
    return row;
}

} // namespace nortavine::desktop
