// What the app remembers about each page between loads (its query, the filters chosen on it and
// how many "more" steps were asked for), the request a page service receives, and the rules that
// change that state: filters, the search page's key row and typing, submitting a query.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/pages.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace nortavine::desktop {

struct PageState {
    std::optional<std::string> query;              // absent when empty
    std::map<std::string, std::string> selections; // filter key -> chosen value, ascending by key
    std::uint32_t more = 0;                        // "more" steps since the request last changed
    friend bool operator==(const PageState&, const PageState&) = default;
};

using PageStates = std::map<std::string, PageState, std::less<>>;

// What the page service receives: the identity, then the page's state (empty values without one).
PageRequest page_request(IdentityState identity, const PageState* state);

// The filter values a shown page offers itself, as (key, value) pairs: the options of its
// filter groups and the categories of its guide ("group").
using FilterOptions = std::set<std::pair<std::string, std::string>>;
FilterOptions filter_options_of(const PageContent& content);

inline constexpr std::string_view kActionPrefix = "action:";

// What choosing (key, value) on a page means.
struct FilterChoice {
    enum class Kind : std::uint8_t { SetFilter, RunAction };
    Kind kind = Kind::SetFilter;
    std::string action_id; // RunAction: the value after "action:" (may be empty)
    friend bool operator==(const FilterChoice&, const FilterChoice&) = default;
};

// A value the page itself offers under that key is always a filter, even one that begins
// "action:" (an add-on's genre must not run a page action); only a value the page does not offer
// that begins "action:" runs the action named by the rest.
FilterChoice classify_page_filter(std::string_view key, std::string_view value, const FilterOptions& offered);

// Sets the filter: "catalog" drops "genre", "type" drops "catalog" and "genre", "group" drops the
// query; then the key takes the value and `more` returns to 0.
void apply_page_filter(PageState& state, const std::string& key, const std::string& value);

// One step of the search page's key row on the current query: "delete" removes the last
// character (a whole code point), "space" adds one blank unless the text is empty or already
// ends with one, "clear" empties it, any other key is appended as it is.
std::string type_search_key(std::string_view current, std::string_view key);

// The text without the Unicode white space at either end.
std::string trim_unicode(std::string_view text);

// A submitted query: trimmed, absent when nothing is left; `more` returns to 0.
void submit_query(PageState& state, std::string_view text);

// The search text while typing: kept untrimmed (the field shows it as typed) unless it is only
// white space, which leaves no query; `more` returns to 0.
void type_query(PageState& state, std::string_view text);

// One more step of the page ("Load more").
inline void load_more(PageState& state) { ++state.more; }

} // namespace nortavine::desktop
