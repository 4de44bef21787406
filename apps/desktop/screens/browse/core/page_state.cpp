/*
 * Builds page requests from remembered state and applies the user's choices and typing to that
 * state. filter_options_of gathers what a page offers, and classify_page_filter needs that set to
 * tell a filter from an action. apply_page_filter, submit_query and type_query each set more back
 * to 0, because the steps counted belonged to the previous request. type_search_key just returns
 * new text and leaves the state alone. The UTF-8 helpers at the top let deleting and trimming work
 * on code points instead of bytes.
 */
#include "screens/browse/core/page_state.hpp"

#include <variant>

namespace nortavine::desktop {
namespace {

// The length of the UTF-8 sequence that starts with `lead`, 1 for a stray byte.
std::size_t sequence_length(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xE3 masked with 0xF0 is 0xE0, so three
    // bytes.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the code point at `at`; `length` gets its byte count. A malformed sequence reads as
// one byte that is no white space.
char32_t decode_at(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = sequence_length(lead);
    // A sequence cut off by the end of the text must not be read past it; U+FFFD is not in the
    // white space list.
    if (at + length > text.size()) {
        length = 1;
        return 0xFFFD;
    }
    if (length == 1) return lead;
    // The shift leaves the payload bits of the lead byte. For E3 80 80 the mask is 0x0F, the value
    // starts at 3, and two steps of six bits make it 0x3000.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (!is_continuation(next)) {
            length = 1;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    return value;
}

// Unicode's White_Space property.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The byte offset where the last code point of a non-empty text starts.
std::size_t last_code_point(std::string_view text) {
    // An empty text would wrap this index around, so callers check for one first. For the bytes 61
    // C3 A9 the search steps back from 2 to 1, and 1 + 2 reaches the end, so the answer is 1.
    std::size_t at = text.size() - 1;
    // Back over at most three continuation bytes to the lead byte.
    for (int steps = 0; steps < 3 && at > 0 && is_continuation(static_cast<unsigned char>(text[at])); ++steps) --at;
    std::size_t length = 0;
    decode_at(text, at, length);
    // A broken sequence removes one byte only.
    if (at + length != text.size()) return text.size() - 1;
    return at;
}

} // namespace

PageRequest page_request(IdentityState identity, const PageState* state) {
    PageRequest request;
    request.identity = std::move(identity);
    if (state) {
        request.query = state->query;
        request.filters = state->selections;
        // The count of "more" steps goes out as the page number, so a state without any asks for
        // page 0.
        request.page = state->more;
    }
    return request;
}

FilterOptions filter_options_of(const PageContent& content) {
    // The set merges a pair offered by several groups or regions; region types other than filters
    // and guide add nothing.
    FilterOptions offered;
    for (const PageRegion& region : content.regions) {
        if (const auto* filters = std::get_if<FiltersRegion>(&region)) {
            for (const FilterGroup& group : filters->groups)
                for (const FilterOption& option : group.options) offered.emplace(group.key, option.value);
        } else if (const auto* guide = std::get_if<GuideRegion>(&region)) {
            for (const GuideCategory& category : guide->categories) offered.emplace("group", category.id);
        }
    }
    return offered;
}

FilterChoice classify_page_filter(std::string_view key, std::string_view value, const FilterOptions& offered) {
    // The default result is SetFilter with an empty action id, so both early returns mean a plain
    // filter.
    if (!value.starts_with(kActionPrefix)) return {};
    if (offered.contains(std::pair<std::string, std::string>(key, value))) return {};
    // An unoffered "action:refresh" runs "refresh"; "action:" alone runs an action with an empty
    // id.
    return FilterChoice{FilterChoice::Kind::RunAction, std::string(value.substr(kActionPrefix.size()))};
}

void apply_page_filter(PageState& state, const std::string& key, const std::string& value) {
    // Choices that depend on the changed key go with it. With type, catalog and genre all set, a
    // new type leaves just the type, while a new genre leaves the other two alone.
    if (key == "catalog") {
        state.selections.erase("genre");
    } else if (key == "type") {
        state.selections.erase("catalog");
        state.selections.erase("genre");
    } else if (key == "group") {
        state.query.reset();
    }
    // An empty value is stored like any other; the key is not removed.
    state.selections[key] = value;
    state.more = 0;
}

std::string type_search_key(std::string_view current, std::string_view key) {
    std::string text(current);
    if (key == "delete") {
        // One code point goes per press, so a letter followed by a combining accent loses the
        // accent first.
        if (!text.empty()) text.erase(last_code_point(text));
    } else if (key == "space") {
        if (!text.empty() && text.back() != ' ') text.push_back(' ');
    } else if (key == "clear") {
        text.clear();
    } else {
        text.append(key);
    }
    return text;
}

std::string trim_unicode(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        if (!is_unicode_space(decode_at(text, begin, length))) break;
        begin += length;
    }
    std::size_t end = text.size();
    // Stopping at begin keeps a text of nothing but white space from being scanned again, and
    // guarantees last_code_point a non-empty piece.
    while (end > begin) {
        const std::size_t at = last_code_point(text.substr(0, end));
        std::size_t length = 0;
        if (!is_unicode_space(decode_at(text, at, length))) break;
        end = at;
    }
    return std::string(text.substr(begin, end - begin));
}

void submit_query(PageState& state, std::string_view text) {
    std::string trimmed = trim_unicode(text);
    // Nothing left means no query at all, so a present query is never an empty string here.
    if (trimmed.empty()) state.query.reset();
    else state.query = std::move(trimmed);
    state.more = 0;
}

void type_query(PageState& state, std::string_view text) {
    // Trimming serves just as the test; "dune " is stored with its blank, whereas submit_query
    // would store "dune".
    if (trim_unicode(text).empty()) state.query.reset();
    else state.query = std::string(text);
    state.more = 0;
}

} // namespace nortavine::desktop
