/*
 * Works out a country code and a language for a channel from loosely written text, and reads the
 * user's country and language settings with the same tables. Text is upper-cased, split into words
 * and looked up in fixed tables whose entries are upper-case too. For a country, the sources are
 * tried in order: the channel's own attribute, its group, the ending of its guide id, then its
 * name. CountryDetector gives the same order but remembers the answers for attributes and groups.
 * Where nothing matches the result is nullopt, not a guess.
 */
#include "application/countries.hpp"
#include "application/records.hpp"

#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace nortavine::live_tv {

namespace {

// Both views point at string literals, which live as long as the program, so the tables built from
// them can keep views without copying.
struct Alias {
    std::string_view code;
    std::string_view alias;
};

// Aliases must be upper-case and at most two words long, since country_from_text tries single
// words and the first pair. Codes such as LATAM or NORDIC stand for regions and aren't in
// kKnownCodes, so they can be reached only through an entry here; that is why LATAM also lists
// itself.
constexpr Alias kAliases[] = {
    {"US", "USA"}, {"US", "UNITED STATES"}, {"US", "AMERICA"}, {"US", "AMERICAN"},
    {"CA", "CAN"}, {"CA", "CANADA"}, {"CA", "CANADIAN"},
    {"GB", "UK"}, {"GB", "GBR"}, {"GB", "UNITED KINGDOM"}, {"GB", "ENGLAND"}, {"GB", "BRITAIN"}, {"GB", "SCOTLAND"},
    {"GB", "WALES"},
    {"FR", "FRA"}, {"FR", "FRANCE"}, {"FR", "FRENCH"},
    {"DE", "GER"}, {"DE", "DEU"}, {"DE", "GERMANY"}, {"DE", "DEUTSCHLAND"}, {"DE", "GERMAN"},
    {"IT", "ITA"}, {"IT", "ITALY"}, {"IT", "ITALIA"}, {"IT", "ITALIAN"},
    {"ES", "ESP"}, {"ES", "SPA"}, {"ES", "SPAIN"}, {"ES", "ESPANA"}, {"ES", "ESPAÑA"}, {"ES", "SPANISH"},
    {"PT", "POR"}, {"PT", "PRT"}, {"PT", "PORTUGAL"},
    {"NL", "NLD"}, {"NL", "NETHERLANDS"}, {"NL", "HOLLAND"}, {"NL", "DUTCH"},
    {"BE", "BEL"}, {"BE", "BELGIUM"},
    {"CH", "SWITZERLAND"}, {"CH", "SWISS"},
    {"AT", "AUSTRIA"},
    {"PL", "POL"}, {"PL", "POLAND"}, {"PL", "POLSKA"},
    {"RO", "ROMANIA"},
    {"TR", "TUR"}, {"TR", "TURKEY"}, {"TR", "TURKIYE"}, {"TR", "TÜRKIYE"},
    {"GR", "GREECE"},
    {"RU", "RUS"}, {"RU", "RUSSIA"},
    {"UA", "UKRAINE"},
    {"IN", "IND"}, {"IN", "INDIA"}, {"IN", "INDIAN"},
    {"PK", "PAKISTAN"},
    {"BD", "BANGLA"}, {"BD", "BANGLADESH"},
    {"PH", "PHILIPPINES"}, {"PH", "PINOY"},
    {"MX", "MEX"}, {"MX", "MEXICO"},
    {"BR", "BRA"}, {"BR", "BRAZIL"}, {"BR", "BRASIL"},
    {"AR", "ARG"}, {"AR", "ARGENTINA"},
    {"CO", "COLOMBIA"},
    {"CL", "CHILE"},
    {"PE", "PERU"},
    {"LATAM", "LATAM"}, {"LATAM", "LATINO"}, {"LATAM", "LATIN"}, {"LATAM", "LAT"}, {"LATAM", "LATINA"},
    {"AU", "AUS"}, {"AU", "AUSTRALIA"},
    {"NZ", "NEW ZEALAND"},
    {"IE", "IRL"}, {"IE", "IRELAND"},
    {"SE", "SWE"}, {"SE", "SWEDEN"},
    {"NO", "NOR"}, {"NO", "NORWAY"},
    {"DK", "DEN"}, {"DK", "DENMARK"},
    {"FI", "FIN"}, {"FI", "FINLAND"},
    {"HU", "HUNGARY"},
    {"CZ", "CZECH"},
    {"SK", "SLOVAKIA"},
    {"HR", "CROATIA"},
    {"RS", "SERBIA"},
    {"BA", "BOSNIA"},
    {"AL", "ALBANIA"},
    {"BG", "BULGARIA"},
    {"EXYU", "EXYU"}, {"EXYU", "EX-YU"}, {"EXYU", "BALKAN"}, {"EXYU", "BALKANS"}, {"EXYU", "YU"},
    {"ARAB", "ARAB"}, {"ARAB", "ARABIC"}, {"ARAB", "ARABIA"}, {"ARAB", "MENA"}, {"ARAB", "MIDDLE EAST"},
    {"AFRICA", "AFRICA"}, {"AFRICA", "AFRICAN"}, {"AFRICA", "AFR"},
    {"NG", "NIGERIA"},
    {"KE", "KENYA"},
    {"ZA", "SOUTH AFRICA"},
    {"IR", "IRAN"}, {"IR", "PERSIAN"},
    {"IL", "ISRAEL"},
    {"CN", "CHINA"}, {"CN", "CHINESE"},
    {"JP", "JAPAN"},
    {"KR", "KOREA"}, {"KR", "KOREAN"},
    {"VN", "VIETNAM"},
    {"TH", "THAILAND"},
    {"MY", "MALAYSIA"},
    {"ID", "INDONESIA"},
    {"CARIB", "CARIBBEAN"}, {"CARIB", "CARIB"}, {"CARIB", "CARIBE"},
    {"KURD", "KURDISH"},
    {"AM", "ARMENIA"},
    {"AF", "AFGHANISTAN"},
    {"SO", "SOMALIA"},
    {"ASIA", "ASIA"}, {"ASIA", "ASIAN"}, {"ASIA", "SOUTH ASIA"},
    {"EUROPE", "EU"}, {"EUROPE", "EUR"}, {"EUROPE", "EUROPE"},
    {"NORDIC", "NORDIC"}, {"NORDIC", "SCANDINAVIA"},
    {"OCEANIA", "OCEANIA"},
};

// Read in steps of three characters by known_codes, so there must be exactly one space between
// codes, including where one literal ends and the next begins. One extra space would shift all the
// codes after it.
constexpr std::string_view kKnownCodes =
    "AD AE AF AG AL AM AO AR AT AU AZ BA BB BD BE BF BG BH BI BJ BN BO BR BS BT BW BY BZ CA CD CF CG CH CI CL CM CN "
    "CO CR CU CV CY CZ DE DJ DK DM DO DZ EC EE EG ER ES ET FI FJ FR GA GB GD GE GH GM GN GQ GR GT GW GY HK HN HR HT "
    "HU ID IE IL IN IQ IR IS IT JM JO JP KE KG KH KM KN KR KW KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MG MK "
    "ML MM MN MO MR MT MU MV MW MX MY MZ NA NE NG NI NL NO NP NZ OM PA PE PG PH PK PL PR PS PT PY QA RO RS RU RW SA "
    "SC SD SE SG SI SK SL SN SO SR SS SV SY SZ TD TG TH TJ TL TM TN TO TR TT TW TZ UA UG US UY UZ VE VN YE ZA ZM ZW";

// Short words that often mean something other than a country in a channel title. "IN" is India in
// "IN | Movies" but not in "IN Concert", and "SD" at the end of a group is a picture quality. They
// count only under the conditions in country_from_text. The array size must follow the number of
// entries.
constexpr std::array<std::string_view, 25> kAmbiguous{"IN", "NO", "IT", "IS", "AM", "ME", "MY", "BE", "DO",
                                                      "GO", "TO", "AT", "OR", "SO", "ON", "BY", "IF", "AS",
                                                      "HD", "SD", "TV", "PE", "LA", "ID", "AD"};
// Skipped when they open a text, so that "VIP US Sports" is judged by "US".
constexpr std::array<std::string_view, 7> kQualityTags{"HEVC", "UHD", "FHD", "RAW", "VIP", "4K", "8K"};

// setting_names are matched against what the user types, markers against the single words of a
// channel. The lists differ on purpose in reach: "ES" typed as a setting means Spanish, but the
// word "ES" in a channel title doesn't mark it as Spanish.
struct Language {
    std::string_view name;
    std::vector<std::string_view> setting_names;
    std::vector<std::string_view> markers;
    std::vector<std::vector<std::string>> brands; // each split at spaces
};

// Splits at spaces only and skips empty pieces. A hyphenated brand stays one word, as it does in
// split_words, so "RADIO-CANADA" and "RADIO CANADA" need separate entries.
std::vector<std::vector<std::string>> split_brands(std::initializer_list<std::string_view> brands) {
    std::vector<std::vector<std::string>> out;
    for (auto brand : brands) {
        std::vector<std::string> words;
        std::size_t at = 0;
        while (at <= brand.size()) {
            auto space = brand.find(' ', at);
            if (space == std::string_view::npos) space = brand.size();
            if (space > at) words.emplace_back(brand.substr(at, space - at));
            at = space + 1;
        }
        out.push_back(std::move(words));
    }
    return out;
}

// Built once, on first use. The order matters: detect_language returns the first language that
// fits, so a channel with both French and Spanish markers counts as French. Each name must also be
// among its own setting_names, or a saved setting couldn't be read back.
const std::vector<Language>& languages() {
    static const std::vector<Language> table{
        {"FRENCH",
         {"FRENCH", "FRANCAIS", "FRANÇAIS", "FR", "FRA"},
         {"FRENCH", "FRANCAIS", "FRANÇAIS", "FRANCOPHONE", "QUEBEC", "QUÉBEC", "QC", "VF", "VOSTFR", "FR"},
         split_brands({"TVA", "ICI", "RADIO-CANADA", "RADIO CANADA", "NOOVO", "TELE-QUEBEC", "TÉLÉ-QUÉBEC",
                       "TELE QUEBEC", "TÉLÉ QUÉBEC", "TELEQUEBEC", "RDS", "RDS2", "RDS INFO", "TV5", "TV5MONDE",
                       "UNIS", "LCN", "ARTV", "VRAK", "CASA", "HISTORIA", "EVASION", "ÉVASION", "YOOPA", "CINEPOP",
                       "CINÉPOP", "ADDIK", "ADDIKTV", "ZESTE", "TFO", "SUPER ECRAN", "SUPER ÉCRAN", "CANAL D",
                       "CANAL VIE", "CANAL SAVOIR", "ELLE FICTIONS", "PRISE 2", "MOI ET CIE", "SERIES PLUS",
                       "SÉRIES PLUS", "TELETOON FR", "TÉLÉTOON", "TELEMAGINO", "TÉLÉMAGINO", "MAX FR", "ICI RDI",
                       "RDI", "ICI ARTV", "ICI EXPLORA", "EXPLORA"})},
        {"SPANISH",
         {"SPANISH", "ESPANOL", "ESPAÑOL", "ES", "SPA"},
         {"SPANISH", "ESPANOL", "ESPAÑOL", "LATINO", "LATINA", "CASTELLANO"},
         split_brands({"UNIVISION", "TELEMUNDO", "UNIMAS", "GALAVISION", "TELEFORMULA"})},
        {"ARABIC", {"ARABIC", "AR", "ARA"}, {"ARABIC", "ARAB"}, split_brands({"MBC", "ROTANA", "AL JAZEERA ARABIC"})},
        {"PORTUGUESE",
         {"PORTUGUESE", "PORTUGUES", "PT", "POR"},
         {"PORTUGUESE", "PORTUGUES", "PORTUGUÊS", "BRASIL"},
         split_brands({"GLOBO", "RECORD TV"})},
        {"HINDI", {"HINDI", "HI"}, {"HINDI"}, {}},
        {"PUNJABI", {"PUNJABI", "PA"}, {"PUNJABI"}, {}},
        {"ITALIAN", {"ITALIAN", "ITALIANO", "IT", "ITA"}, {"ITALIAN", "ITALIANO"}, split_brands({"RAI"})},
        {"GERMAN", {"GERMAN", "DEUTSCH", "DE", "GER"}, {"GERMAN", "DEUTSCH"}, {}},
        {"CHINESE", {"CHINESE", "MANDARIN", "CANTONESE", "ZH"}, {"CHINESE", "MANDARIN", "CANTONESE"}, {}},
    };
    return table;
}

// Maps an alias to its code. emplace keeps the first entry if an alias is listed twice.
const std::unordered_map<std::string_view, std::string_view>& alias_table() {
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> map;
        for (const auto& alias : kAliases) map.emplace(alias.alias, alias.code);
        return map;
    }();
    return table;
}

const std::unordered_set<std::string_view>& known_codes() {
    static const auto codes = [] {
        std::unordered_set<std::string_view> set;
        for (std::size_t at = 0; at < kKnownCodes.size(); at += 3) set.insert(kKnownCodes.substr(at, 2));
        return set;
    }();
    return codes;
}

bool contains(const auto& list, std::string_view word) { return std::ranges::find(list, word) != list.end(); }
bool is_ambiguous(std::string_view word) { return contains(kAmbiguous, word); }
bool is_quality_tag(std::string_view word) { return contains(kQualityTags, word); }

// The hyphen belongs to a word, which keeps "EX-YU" whole so that it can match its alias.
bool is_word_char(char32_t c) { return c == '-' || is_alphabetic_or_numeric(c); }

std::string_view trim_ascii_and_unicode(std::string_view text) { return trim_space(text); }

} // namespace

// Upper-cases UTF-8 text. Plain ASCII takes a short path without ICU; other text needs it, because
// letters such as "ñ" take several bytes and the result may differ in length. If ICU can't do it,
// the text comes back unchanged.
std::string to_upper_full(std::string_view text) {
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    // One case map per thread, opened on first use and closed when the thread ends.
    thread_local std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
    // ICU functions do nothing when the status passed in already holds a failure, so it is cleared
    // before the conversion.
    status = U_ZERO_ERROR;
    // The size limit keeps the buffer length below, three times the text plus 8, within a 32-bit
    // signed integer.
    if (!map || text.size() > INT32_MAX / 4) return std::string(text);
    const auto length = static_cast<std::int32_t>(text.size());
    std::string out(text.size() * 3 + 8, '\0');
    std::int32_t needed =
        ucasemap_utf8ToUpper(map.get(), out.data(), static_cast<std::int32_t>(out.size()), text.data(), length, &status);
    // On overflow ICU still reports the full length needed, so a second try with exactly that size
    // is enough. With no room for a closing zero it sets a warning, which U_FAILURE doesn't count
    // as an error.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(static_cast<std::size_t>(needed), '\0');
        needed = ucasemap_utf8ToUpper(map.get(), out.data(), needed, text.data(), length, &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

// Cuts text into runs of letters, digits and hyphens, and notes which words are followed by a
// separator other than a space. Both "US| News" and "US | News" give "US" marked as separated and
// "News" not marked. A separator before the first word marks nothing.
std::vector<Word> split_words(std::string_view text, std::size_t limit) {
    std::vector<Word> words;
    std::size_t at = 0;
    std::size_t word_start = std::string_view::npos;
    while (at < text.size()) {
        const std::size_t here = at;
        const auto byte = static_cast<unsigned char>(text[at]);
        bool word_char;
        char32_t c = byte;
        if (byte < 0x80) {
            ++at;
            word_char = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                        byte == '-';
        } else {
            c = next_scalar(text, at);
            word_char = is_word_char(c);
        }
        if (word_char) {
            if (word_start == std::string_view::npos) {
                // Stops where a word beyond the limit would begin. No word is open at that point,
                // so the step after the loop adds nothing.
                if (words.size() == limit) break;
                word_start = here;
            }
            continue;
        }
        if (word_start != std::string_view::npos) {
            words.push_back(Word{std::string(text.substr(word_start, here - word_start)), false});
            word_start = std::string_view::npos;
        }
        // A separator other than a space marks the word before it.
        if (c != U' ' && !words.empty()) words.back().separated = true;
    }
    if (word_start != std::string_view::npos) words.push_back(Word{std::string(text.substr(word_start)), false});
    return words;
}

// Turns one name or code into the code used throughout: "usa" gives US and "fr" gives FR. Blank or
// unknown text gives nullopt.
std::optional<std::string> normalise_country(std::string_view text) {
    std::string upper = to_upper_full(trim_ascii_and_unicode(text));
    if (upper.empty()) return std::nullopt;
    const auto& aliases = alias_table();
    // Aliases go first because some two-letter ones aren't country codes: "EU" gives EUROPE and
    // "YU" gives EXYU.
    if (auto found = aliases.find(upper); found != aliases.end()) return std::string(found->second);
    if (upper.size() == 2) {
        if (upper == "UK") upper = "GB";
        if (known_codes().contains(upper)) return upper;
    }
    return std::nullopt;
}

// Looks for a country at the start of the text and, with allow_prefix, also in its last word.
// detect_country sets allow_prefix for groups but not for channel names, where a last word is more
// likely part of the title.
std::optional<std::string> country_from_text(std::string_view text, bool allow_prefix) {
    // Without the prefix rules only the first words matter (two for the pair, three to know
    // whether there is a single word); words are split first and then upper-cased.
    std::vector<Word> words = split_words(text, allow_prefix ? static_cast<std::size_t>(-1) : 3);
    if (words.empty()) return std::nullopt;
    for (auto& word : words) word.text = to_upper_full(word.text);
    const auto& aliases = alias_table();
    if (words.size() >= 2) {
        // Tried before single words, as neither "SOUTH" nor "AFRICA" alone gives ZA; "AFRICA"
        // would even give a region.
        const std::string pair = words[0].text + " " + words[1].text;
        if (auto found = aliases.find(pair); found != aliases.end()) return std::string(found->second);
    }
    const Word& lead = (words.size() >= 2 && is_quality_tag(words[0].text)) ? words[1] : words[0];
    // An ambiguous word counts if it is the whole text or a separator follows it. "IN | Movies"
    // gives IN, while "IN Concert" goes on without a country.
    const bool counts = !is_ambiguous(lead.text) || words.size() == 1 || lead.separated;
    if (counts)
        if (auto code = normalise_country(lead.text)) return code;
    if (allow_prefix && words.size() >= 2) {
        // A short separated prefix ("NEWS | Live", "PPV:") is a country only when it is a
        // known code or alias, which the lead-word test above has already answered.
        const Word& last = words.back();
        // "Sports CA" gives CA. An ambiguous last word is never used, so "Movies SD" gives
        // nothing.
        if (!is_ambiguous(last.text))
            if (auto code = normalise_country(last.text)) return code;
    }
    return std::nullopt;
}

// Tries the sources in order and returns the first country found. A source that is present but not
// understood doesn't end the search; the next one is tried.
std::optional<std::string> detect_country(std::optional<std::string_view> attribute,
                                          std::optional<std::string_view> guide_id, std::string_view group,
                                          std::string_view name) {
    if (attribute) {
        std::string_view piece = *attribute;
        // An attribute may list several countries, and only the first is used: "US;CA" gives US.
        if (auto cut = piece.find_first_of(";,"); cut != std::string_view::npos) piece = piece.substr(0, cut);
        if (auto code = normalise_country(piece)) return code;
    }
    if (auto code = country_from_text(group, true)) return code;
    if (guide_id) {
        // Takes the guide id's ending if it is exactly two letters: "espn.us" gives US and
        // "bbc1.uk" gives GB, while "tsn.ca2" is passed over. The list of ambiguous words isn't
        // consulted here, so "star.in" gives IN.
        if (auto dot = guide_id->rfind('.'); dot != std::string_view::npos && guide_id->size() - dot - 1 == 2) {
            const std::string_view tail = guide_id->substr(dot + 1);
            auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
            if (letter(tail[0]) && letter(tail[1]))
                if (auto code = normalise_country(tail)) return code;
        }
    }
    return country_from_text(name, false);
}

// Looks in a small table of 16 recent entries, then in the full map, and works the answer out only
// if both miss. A nullopt answer is remembered too. The recent table points into the map and the
// result is a reference to it, so entries must not be removed or moved while either is in use.
const std::optional<std::string>& CountryDetector::remembered(Answers& answers,
                                                             std::array<const Answers::value_type*, 16>& recent,
                                                             std::string_view text, bool group) {
    // A cheap slot number from the length and the outer characters, kept within 0 to 15. "CA"
    // gives 14 + 201 + 65 = 280, which is slot 8. Empty text has no first character to read, so it
    // is given slot 0.
    const std::size_t slot =
        text.empty() ? 0 : (text.size() * 7 + static_cast<unsigned char>(text.front()) * 3 + static_cast<unsigned char>(text.back())) & 15;
    // Different texts can share a slot, so the full text is compared before the answer is used.
    if (recent[slot] && recent[slot]->first == text) return recent[slot]->second;
    auto at = answers.find(text);
    if (at == answers.end())
        at = answers.emplace(std::string(text), group ? country_from_text(text, true)
                                                      : detect_country(text, std::nullopt, "", ""))
                 .first;
    recent[slot] = &*at;
    return at->second;
}

// Attributes and groups have separate tables because the same text can have different answers:
// "Sports CA" gives CA as a group but nothing as an attribute. The tables are changed without a
// lock here, so calls on one detector must not overlap.
std::optional<std::string> CountryDetector::detect(std::optional<std::string_view> attribute,
                                                   std::optional<std::string_view> guide_id, std::string_view group,
                                                   std::string_view name) {
    if (attribute)
        if (const auto& answer = remembered(attributes_, recent_attributes_, *attribute, false)) return answer;
    if (const auto& answer = remembered(groups_, recent_groups_, group, true)) return answer;
    // The attribute and group have given nothing by now, so they are passed as empty. The guide id
    // and the name are worked out afresh for each call.
    return detect_country(std::nullopt, guide_id, "", name);
}

// Reads the country setting: "us, Canada;uk" gives US, CA, GB. Unknown and empty pieces are
// skipped without an error. A code equal to the one just before it is dropped, so "US, USA" gives
// a single US.
std::vector<std::string> parse_countries(std::string_view text) {
    std::vector<std::string> codes;
    std::size_t at = 0;
    while (at <= text.size()) {
        auto cut = text.find_first_of(",; ", at);
        if (cut == std::string_view::npos) cut = text.size();
        if (auto code = normalise_country(text.substr(at, cut - at)))
            if (codes.empty() || codes.back() != *code) codes.push_back(std::move(*code));
        at = cut + 1;
    }
    return codes;
}

// Accepts a name or short form in any case and returns the table's name for it: "fr" gives FRENCH.
std::optional<std::string> language_from_name(std::string_view text) {
    const std::string upper = to_upper_full(trim_ascii_and_unicode(text));
    for (const auto& language : languages())
        if (contains(language.setting_names, upper)) return std::string(language.name);
    return std::nullopt;
}

// Splits at commas and semicolons but not at spaces. Unknown names are skipped, and a name that
// repeats the one just before it is kept once: "French, fr" gives FRENCH.
std::vector<std::string> parse_hidden_languages(std::string_view text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at <= text.size()) {
        auto cut = text.find_first_of(",;", at);
        if (cut == std::string_view::npos) cut = text.size();
        if (auto name = language_from_name(text.substr(at, cut - at)))
            if (names.empty() || names.back() != *name) names.push_back(std::move(*name));
        at = cut + 1;
    }
    return names;
}

// Upper-cases the group and the name and puts their words in one list, group first. For each
// language in table order, single-word markers are tried before brands.
std::optional<std::string> detect_language(std::string_view group, std::string_view name) {
    std::vector<std::string> words;
    for (auto& word : split_words(to_upper_full(group))) words.push_back(std::move(word.text));
    for (auto& word : split_words(to_upper_full(name))) words.push_back(std::move(word.text));
    for (const auto& language : languages()) {
        for (const auto& word : words)
            if (contains(language.markers, word)) return std::string(language.name);
        for (const auto& brand : language.brands) {
            // An empty brand must be skipped, since comparing an empty range is always true and
            // would give its language to every channel.
            if (brand.empty() || brand.size() > words.size()) continue;
            // A brand fits only if its words stand next to each other in order. "Canal D HD" holds
            // CANAL followed by D and is French, while "Canal HD" isn't.
            for (std::size_t at = 0; at + brand.size() <= words.size(); ++at)
                if (std::equal(brand.begin(), brand.end(), words.begin() + static_cast<std::ptrdiff_t>(at)))
                    return std::string(language.name);
        }
    }
    return std::nullopt;
}

// Writes names the way the settings show them: FRENCH and SPANISH become "French, Spanish".
// parse_hidden_languages can read that text back, because it ignores case and splits at the comma.
std::string format_languages(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty()) out += ", ";
        std::string lower = to_lower_full(name);
        // Only an ASCII first letter is raised, as changing one byte of a longer character would
        // break the UTF-8 text.
        if (!lower.empty() && lower[0] >= 'a' && lower[0] <= 'z') lower[0] = static_cast<char>(lower[0] - 32);
        out += lower;
    }
    return out;
}

} // namespace nortavine::live_tv
