/*
 * Turns a language code into an English name in two lookups. parse_tag first checks the shape of
 * the code and normalises it, and both public functions work from its Tag, so ICU sees nothing but
 * short ASCII subtags in their usual case. The plain language name is found next; it is both the
 * proof that ICU knows the language and the answer when no variety name exists for the script or
 * region.
 */
#include "nortavine/text/language.hpp"

#include "nortavine/text/ascii.hpp"

#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace nortavine {
namespace {

// A code read as language[-Script][-REGION], each part in its usual case.
struct Tag {
    std::string language; // 2 or 3 letters, lower case, a B form already turned into its T form
    std::string script;   // 4 letters, "Hant"
    std::string region;   // 2 letters, "BR", or 3 digits, "419"
};

// The longest tag read: "abc-Abcd-123".
constexpr std::size_t kMaxTag = 12;

bool all_letters(std::string_view part) {
    return std::ranges::all_of(part, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool all_digits(std::string_view part) {
    return std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// ISO 639-2's bibliographic codes and the terminology codes ICU files the languages under.
std::string_view terminology_form(std::string_view code) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kBibliographic{{
        {"alb", "sqi"}, {"arm", "hye"}, {"baq", "eus"}, {"bur", "mya"}, {"chi", "zho"},
        {"cze", "ces"}, {"dut", "nld"}, {"fre", "fra"}, {"geo", "kat"}, {"ger", "deu"},
        {"gre", "ell"}, {"ice", "isl"}, {"mac", "mkd"}, {"mao", "mri"}, {"may", "msa"},
        {"per", "fas"}, {"rum", "ron"}, {"slo", "slk"}, {"tib", "bod"}, {"wel", "cym"},
    }};
    // The table is in lower case and matched exactly, so the caller lowers the code first: "FRE"
    // becomes "fre", then "fra". A code not listed comes back as it is, still a view into the
    // caller's text.
    const auto found = std::ranges::find(kBibliographic, code, &std::pair<std::string_view, std::string_view>::first);
    return found == kBibliographic.end() ? code : found->second;
}

std::optional<Tag> parse_tag(std::string_view code) {
    if (code.empty() || code.size() > kMaxTag) return std::nullopt;
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    for (std::size_t begin = 0;;) {
        const std::size_t end = code.find_first_of("-_", begin);
        // Checked before the part is stored, so a fourth subtag is refused instead of written past
        // the array.
        if (count == parts.size()) return std::nullopt;
        parts[count++] = code.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        if (end == std::string_view::npos) break;
        begin = end + 1;
    }
    const std::string_view language = parts[0];
    if (language.size() < 2 || language.size() > 3 || !all_letters(language)) return std::nullopt;
    Tag tag{std::string(terminology_form(ascii_lower(language))), {}, {}};
    std::size_t next = 1;
    // The script is optional and told by its four letters: in "pt-BR" the second part fails this
    // test and is tried as a region.
    if (next < count && parts[next].size() == 4 && all_letters(parts[next])) {
        tag.script = ascii_lower(parts[next]);
        tag.script[0] = static_cast<char>(tag.script[0] - 'a' + 'A');
        ++next;
    }
    if (next < count) {
        const std::string_view region = parts[next];
        const bool letters = region.size() == 2 && all_letters(region);
        const bool digits = region.size() == 3 && all_digits(region);
        // Also refuses the empty part that a trailing or doubled separator leaves, as in "en-".
        if (!letters && !digits) return std::nullopt;
        tag.region = ascii_upper(region);
        ++next;
    }
    // A part left over means a wrong order: "en-US-Latn" takes US as the region and stops at 2 of
    // 3 parts.
    if (next != count) return std::nullopt;
    return tag;
}

bool names_no_language(const Tag& tag) {
    return tag.language == "und" || tag.language == "mis" || tag.language == "zxx";
}

std::optional<std::string> to_utf8(const UChar* text, std::int32_t length) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t needed = 0;
    // A first call without a buffer only measures. It reports an overflow for any text that is not
    // empty, so that error is the expected result here.
    u_strToUTF8(nullptr, 0, &needed, text, length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    // The capacity has no room for a terminator; ICU then gives a warning, which U_FAILURE does
    // not count, and the string keeps its own terminator.
    u_strToUTF8(out.data(), needed, nullptr, text, length, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

// The English name CLDR gives a language variety as a whole ("pt_BR", "zh_Hant"), if any.
std::optional<std::string> variety_name(const std::string& key) {
    using Bundle = std::unique_ptr<UResourceBundle, decltype(&ures_close)>;
    // One status runs through all three calls: ICU functions return at once when it already holds
    // a failure, so a single check after the last is enough.
    UErrorCode status = U_ZERO_ERROR;
    const Bundle english(ures_openDirect(U_ICUDATA_NAME "-lang", "en", &status), &ures_close);
    const Bundle names(ures_getByKey(english.get(), "Languages", nullptr, &status), &ures_close);
    std::int32_t length = 0;
    const UChar* name = ures_getStringByKey(names.get(), key.c_str(), &length, &status);
    if (U_FAILURE(status) || length <= 0) return std::nullopt;
    return to_utf8(name, length);
}

} // namespace

bool is_no_language_code(std::string_view code) {
    // Text that does not parse answers false, so "und-Latn" is a no-language code but "und-x" is
    // not.
    const auto tag = parse_tag(code);
    return tag && names_no_language(*tag);
}

std::optional<std::string> english_language_name(std::string_view code) {
    const auto tag = parse_tag(code);
    if (!tag || names_no_language(*tag)) return std::nullopt;

    // Room for 128 UTF-16 units; a name that overflows it, or fills it without a terminator,
    // counts as no name.
    std::array<UChar, 128> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length = uloc_getDisplayLanguage(tag->language.c_str(), "en", buffer.data(),
                                                        static_cast<std::int32_t>(buffer.size()), &status);
    // For a code it has no name for, ICU answers the code itself with this warning.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || status == U_STRING_NOT_TERMINATED_WARNING ||
        length <= 0)
        return std::nullopt;
    auto name = to_utf8(buffer.data(), length);
    // Catches a code echoed back as its own name without the warning.
    if (!name || equals_ascii_nocase(*name, tag->language)) return std::nullopt;

    if (tag->script.empty() && tag->region.empty()) return name;
    // Varieties are filed under the shortest code of their language ("pt", not "por").
    std::array<char, 16> language{};
    status = U_ZERO_ERROR;
    uloc_getLanguage(tag->language.c_str(), language.data(), static_cast<std::int32_t>(language.size()), &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return name;
    // The script is tried before the region, and the first name found wins: "zh-Hant-TW" asks for
    // "zh_Hant" and goes on to "zh_TW" only without an answer. The two are never combined in one
    // key.
    for (const std::string* part : {&tag->script, &tag->region}) {
        if (part->empty()) continue;
        if (auto variety = variety_name(std::string(language.data()) + "_" + *part)) return variety;
    }
    return name;
}

} // namespace nortavine
