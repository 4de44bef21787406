#include "application/stream_text.hpp"

#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

namespace nortavine::sources {

namespace {

// `rest` begins with `pattern` (lower-case ASCII, or bytes beyond ASCII), ASCII letters of
// `rest` compared as their lower case.
bool starts_with_lowered(std::string_view rest, std::string_view pattern) {
    if (rest.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        auto c = static_cast<unsigned char>(rest[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
        if (c != static_cast<unsigned char>(pattern[i])) return false;
    }
    return true;
}

constexpr std::array<unsigned char, 256> kLowerAscii = [] {
    std::array<unsigned char, 256> lower{};
    for (unsigned c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return lower;
}();

unsigned char lower_ascii(unsigned char c) { return kLowerAscii[c]; }

// ---------------------------------------------------------------------------------------
// Word lists: each is one bit; a token may be in several lists.

enum Word : std::uint8_t {
    Res2160, Res1080, Res720, Res480,
    LangMulti, LangEn, LangFr, LangEs, LangDe, LangIt, LangPt, LangJa, LangKo, LangHi,
    Cam, Hdr, DolbyVision, CodecAv1, CodecHevc, CodecAvc, AudioDdp, AudioAac, SourceBluray, SourceHdtv,
    SizeUnit,        // "gb", "gib", "mb", "mib", "tb": a size when a number stands before it
    DubEnglish,      // "eng", "english": followed by a dub word, an explicit English dub
    DubWord,         // "dubbed", "dubs", "dub"
    Dual, Audio,     // "dual" followed by "audio"
    EnglishDubWord,  // "engdub", "engdubbed", "dualaudio", "englishdub"
    MultiAudioWord,  // "multilingual", "multiaudio"
    Multi,           // "multi"
    SubtitleWord,    // "sub", "subs", "subbed", "subtitle", "subtitled", "subtitles"
    AudioCode,       // three-letter audio language codes, three in a row mean several audio tracks
    SubtitleMark,    // every word that says a stream is subtitled
    SubtitledPrefix, // "eng", "english", "multi", "multiple": followed by a subtitle word
    EnglishSubs,     // the words that make a subtitled stream's subtitles English
};

constexpr std::uint64_t bit(Word word) { return std::uint64_t{1} << word; }

struct WordList {
    Word word;
    std::initializer_list<std::string_view> words;
};

const std::initializer_list<WordList> kWordLists{
    {Res2160, {"4k", "uhd", "2160", "2160p"}},
    {Res1080, {"1080", "1080p", "1080i"}},
    {Res720, {"720", "720p"}},
    {Res480, {"sd", "480", "480p"}},
    {LangMulti, {"multi", "multilingual"}},
    {LangEn, {"english", "eng", "en"}},
    {LangFr, {"french", "fre", "fra", "vff", "vfq"}},
    {LangEs, {"spanish", "spa", "espanol"}},
    {LangDe, {"german", "ger", "deutsch"}},
    {LangIt, {"italian", "ita"}},
    {LangPt, {"portuguese", "por"}},
    {LangJa, {"japanese", "jpn"}},
    {LangKo, {"korean", "kor"}},
    {LangHi, {"hindi", "hin"}},
    {Cam, {"cam", "ts", "tc", "hdcam", "telesync", "telecine", "camrip", "hdts", "scr", "screener", "dvdscr"}},
    {Hdr, {"hdr10+", "hdr10", "hdr"}},
    {DolbyVision, {"dovi", "dv"}},
    {CodecAv1, {"av1"}},
    {CodecHevc, {"x265", "h265", "hevc"}},
    {CodecAvc, {"avc", "x264", "h264"}},
    {AudioDdp, {"eac3", "ddp", "dd+"}},
    {AudioAac, {"aac", "ac3", "dd5"}},
    {SourceBluray, {"blu", "bd25", "bd50", "bdrip", "brrip", "bluray"}},
    {SourceHdtv, {"hdtv", "pdtv"}},
    {SizeUnit, {"gb", "gib", "mb", "mib", "tb"}},
    {DubEnglish, {"eng", "english"}},
    {DubWord, {"dubbed", "dubs", "dub"}},
    {Dual, {"dual"}},
    {Audio, {"audio"}},
    {EnglishDubWord, {"engdub", "engdubbed", "dualaudio", "englishdub"}},
    {MultiAudioWord, {"multilingual", "multiaudio"}},
    {Multi, {"multi"}},
    {SubtitleWord, {"sub", "subs", "subbed", "subtitle", "subtitled", "subtitles"}},
    {AudioCode, {"eng", "jpn", "jap", "ger", "spa", "fra", "fre", "por", "ita", "hin", "tam", "tel", "kor", "rus"}},
    {SubtitleMark,
     {"sub", "subs", "esub", "esubs", "erai", "subbed", "subtitle", "subtitled", "subtitles", "subsplease",
      "horriblesubs"}},
    {SubtitledPrefix, {"eng", "english", "multi", "multiple"}},
    {EnglishSubs, {"eng", "english", "esub", "esubs", "erai", "subsplease"}},
};

// Every listed word with the lists it is in, in an open-addressed table built once. A token
// costs one hash of its bytes and usually one comparison.
class WordTable {
public:
    static constexpr std::size_t kLongest = 12;

    WordTable() {
        for (const auto& list : kWordLists)
            for (std::string_view word : list.words) insert(word, bit(list.word));
    }

    // The lists of a token of ASCII letters, digits and '+', its letters compared as lower case.
    std::uint64_t lookup(std::string_view token) const {
        if (token.empty() || token.size() > kLongest) return 0;
        // Most tokens of a text are in no list: their length, first and last byte tell.
        const std::uint32_t key = shape(token);
        if (((shapes_[key >> 6] >> (key & 63)) & 1) == 0) return 0;
        for (std::size_t slot = hash(token) & kMask;; slot = (slot + 1) & kMask) {
            const Slot& entry = slots_[slot];
            if (entry.word.empty()) return 0;
            if (entry.word.size() == token.size() && starts_with_lowered(token, entry.word)) return entry.words;
        }
    }

private:
    static constexpr std::size_t kSize = 512;
    static constexpr std::size_t kMask = kSize - 1;
    struct Slot {
        std::string_view word;
        std::uint64_t words = 0;
    };

    // Token bytes lower-case with one OR (digits and '+' already have the bit).
    static std::size_t hash(std::string_view text) {
        const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(text[i])} | 0x20u; };
        const std::uint32_t h = static_cast<std::uint32_t>(text.size()) * 0x9E3779B1u ^ byte(0) * 0x85EBCA77u ^
                                byte(text.size() - 1) * 0xC2B2AE3Du ^ byte(text.size() / 2) * 0x27D4EB2Fu;
        return h ^ (h >> 13);
    }

    static std::uint32_t shape(std::string_view text) {
        const std::uint32_t first = static_cast<unsigned char>(text.front()) | 0x20u;
        const std::uint32_t last = static_cast<unsigned char>(text.back()) | 0x20u;
        return ((static_cast<std::uint32_t>(text.size()) * 977u) ^ (first * 61u) ^ (last * 7919u)) & 8191u;
    }

    void insert(std::string_view word, std::uint64_t words) {
        const std::uint32_t key = shape(word);
        shapes_[key >> 6] |= std::uint64_t{1} << (key & 63);
        for (std::size_t slot = hash(word) & kMask;; slot = (slot + 1) & kMask) {
            Slot& entry = slots_[slot];
            if (entry.word.empty()) {
                entry = Slot{word, words};
                return;
            }
            if (entry.word == word) {
                entry.words |= words;
                return;
            }
        }
    }

    std::array<Slot, kSize> slots_{};
    std::array<std::uint64_t, 128> shapes_{}; // 8192 bits: the shapes of the listed words
};

const WordTable& word_table() {
    static const WordTable table;
    return table;
}

// ---------------------------------------------------------------------------------------
// Marks: texts the rules look for anywhere in the lowered text, also inside longer words.

enum Mark : std::uint8_t {
    Hourglass,      // U+23F3
    Uncached,       // "uncached"
    NotCached,      // "not cached"
    DebridDownload, // "[" code " download", "[" code U+2B07
    Lightning,      // U+26A1
    Cached,         // "cached"
    DebridCached,   // "[" code "+]"
    MultiAudioText, // "multi-audio"
    DolbyVisionText,
    H265, H264, AtmosText, TrueHdText, DtsText, Eac3Text, RemuxText,
    WebDlText,  // "web-dl", "webdl", "web.dl"
    WebRipText, // "webrip", "web-rip"
};

constexpr std::uint32_t mark(Mark m) { return std::uint32_t{1} << m; }

// Token sequences the dub tier asks about ("followed by" is the next token).
enum Sequence : std::uint8_t {
    EnglishDubbed,        // "eng"/"english" followed by a dub word
    DualAudio,            // "dual" followed by "audio"
    MultiNotSubtitled,    // "multi" not followed by a subtitle word (the last token counts)
    ThreeAudioCodes,      // three audio language codes in a row
    SubtitledAfterPrefix, // "eng"/"english"/"multi"/"multiple" followed by a subtitle word
};

constexpr std::uint32_t sequence(Sequence s) { return std::uint32_t{1} << s; }

constexpr std::array<std::string_view, 7> kDebridCodes{"rd", "ad", "pm", "tb", "dl", "ed", "oc"};
constexpr std::string_view kDownArrow = "\xE2\xAC\x87"; // U+2B07

// The marks that begin at the start of `rest` (its first byte ASCII), as in the lowered text.
std::uint32_t marks_at(std::string_view rest) {
    const auto starts = [&](std::string_view text) { return starts_with_lowered(rest, text); };
    switch (lower_ascii(static_cast<unsigned char>(rest.front()))) {
    case 'a': return starts("atmos") ? mark(AtmosText) : 0;
    case 'c': return starts("cached") ? mark(Cached) : 0;
    case 'd': return (starts("dts") ? mark(DtsText) : 0) | (starts("dolby vision") ? mark(DolbyVisionText) : 0);
    case 'e': return starts("e-ac-3") ? mark(Eac3Text) : 0;
    case 'h': return (starts("h.265") ? mark(H265) : 0) | (starts("h.264") ? mark(H264) : 0);
    case 'm': return starts("multi-audio") ? mark(MultiAudioText) : 0;
    case 'n': return starts("not cached") ? mark(NotCached) : 0;
    case 'r': return starts("remux") ? mark(RemuxText) : 0;
    case 't': return starts("truehd") ? mark(TrueHdText) : 0;
    case 'u': return starts("uncached") ? mark(Uncached) : 0;
    case 'w':
        if (starts("web-dl") || starts("webdl") || starts("web.dl")) return mark(WebDlText);
        if (starts("webrip") || starts("web-rip")) return mark(WebRipText);
        return 0;
    case '[': {
        if (rest.size() < 3) return 0;
        const bool code = std::any_of(kDebridCodes.begin(), kDebridCodes.end(),
                                      [&](std::string_view c) { return starts_with_lowered(rest.substr(1), c); });
        if (!code) return 0;
        const std::string_view after = rest.substr(3);
        if (starts_with_lowered(after, " download") || after.starts_with(kDownArrow)) return mark(DebridDownload);
        if (after.starts_with("+]")) return mark(DebridCached);
        return 0;
    }
    default: return 0;
    }
}

// The first three bytes of every mark, hashed into a table of bits: most positions of a text
// begin none of them and are passed over with one look-up.
class MarkStarts {
public:
    MarkStarts() {
        for (std::string_view start : {"atm", "cac", "dts", "dol", "e-a", "h.2", "mul", "not", "rem", "tru", "unc", "web"})
            set(start);
        for (std::string_view code : kDebridCodes) {
            const std::array<char, 3> start{'[', code[0], code[1]};
            set(std::string_view(start.data(), start.size()));
        }
    }
    // Whether a mark may begin at `at`: its first two bytes as they stand, then its first three
    // bytes with ASCII letters as their lower case, begin one (every mark is at least three
    // bytes long). The text must be followed by a NUL byte, which no mark holds: the third byte
    // is read only when the second is not that NUL.
    bool may_start(const unsigned char* bytes, std::size_t at) const {
        std::uint16_t pair = 0; // the two bytes in the machine's own order, as the table holds them
        std::memcpy(&pair, bytes + at, sizeof pair);
        if (((pairs_[pair >> 6] >> (pair & 63)) & 1) == 0) return false;
        return key_bits(bytes[at], bytes[at + 1], bytes[at + 2]);
    }

private:
    static std::uint32_t key(unsigned char a, unsigned char b, unsigned char c) {
        const std::uint32_t k = (std::uint32_t{kLowerAscii[a]} << 16) | (std::uint32_t{kLowerAscii[b]} << 8) | kLowerAscii[c];
        return (k * 2654435761u) >> 19;
    }
    bool key_bits(unsigned char a, unsigned char b, unsigned char c) const {
        const std::uint32_t k = key(a, b, c);
        return (bits_[k >> 6] >> (k & 63)) & 1;
    }
    void set(std::string_view start) {
        const std::uint32_t k = key(static_cast<unsigned char>(start[0]), static_cast<unsigned char>(start[1]),
                                    static_cast<unsigned char>(start[2]));
        bits_[k >> 6] |= std::uint64_t{1} << (k & 63);
        // Every letter case of the first two bytes.
        for (unsigned a : cases(static_cast<unsigned char>(start[0])))
            for (unsigned b : cases(static_cast<unsigned char>(start[1]))) {
                const std::array<unsigned char, 2> bytes{static_cast<unsigned char>(a), static_cast<unsigned char>(b)};
                std::uint16_t pair = 0;
                std::memcpy(&pair, bytes.data(), sizeof pair);
                pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
            }
    }
    static std::array<unsigned, 2> cases(unsigned char c) {
        return {c, c >= 'a' && c <= 'z' ? unsigned{c} - ('a' - 'A') : unsigned{c}};
    }
    std::array<std::uint64_t, 128> bits_{};
    std::array<std::uint64_t, 1024> pairs_{}; // 65536 bits, one per pair of bytes
};

const MarkStarts& mark_starts() {
    static const MarkStarts starts;
    return starts;
}

// ---------------------------------------------------------------------------------------
// Characters beyond ASCII: ICU's answers, remembered per thread for the characters just seen
// (a stream list repeats the same few emoji and flags over and over).

struct CharClass {
    char32_t c = 0xFFFFFFFF;
    bool alphanumeric = false;
    bool lowers = false; // lower-casing changes it
    bool space = false;
};

const CharClass& classify(char32_t c) {
    thread_local std::array<CharClass, 256> memo{};
    CharClass& slot = memo[(c ^ (c >> 8)) & 0xFF];
    if (slot.c != c) {
        slot.c = c;
        slot.alphanumeric = is_alphabetic_or_numeric(c);
        slot.lowers = changes_when_lowercased(c);
        slot.space = is_unicode_white_space(c);
    }
    return slot;
}

bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }


// Every character of the text is a letter or a number.
bool all_alphanumeric(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (!is_alphabetic_or_numeric(byte)) return false;
            ++at;
        } else if (!classify(next_scalar(text, at)).alphanumeric) {
            return false;
        }
    }
    return true;
}

// The text without Unicode white space at both ends.
std::string_view trim_white_space_quick(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto byte = static_cast<unsigned char>(text[begin]);
        if (byte < 0x80) {
            if (!is_ascii_space(byte)) break;
            ++begin;
            continue;
        }
        std::size_t next = begin;
        if (!classify(next_scalar(text, next)).space) break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const auto byte = static_cast<unsigned char>(text[end - 1]);
        if (byte < 0x80) {
            if (!is_ascii_space(byte)) break;
            --end;
            continue;
        }
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t next = start;
        const char32_t c = next_scalar(text, next);
        if (next != end || !classify(c).space) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// ---------------------------------------------------------------------------------------
// Numbers

// A decimal floating-point number: optional sign, digits with an optional point (a digit on
// at least one side), an optional exponent; or "inf", "infinity", "nan", in any letter case.
std::optional<double> parse_number(std::string_view word) {
    std::string text(word);
    for (char& c : text) c = c == ',' ? '.' : static_cast<char>(lower_ascii(static_cast<unsigned char>(c)));
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest == "inf" || rest == "infinity" || rest == "nan") {
        const double value =
            rest == "nan" ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        return negative ? -value : value;
    }
    // Read along: the power of ten of the first digit that is not 0 (none while only zeros
    // came), and the exponent, held within ±10^9 (far beyond any double).
    constexpr std::int64_t kExponentBound = 1'000'000'000;
    std::size_t i = 0;
    std::size_t digits = 0;
    std::optional<std::int64_t> leading_power;
    std::optional<std::size_t> first_nonzero;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
        if (!first_nonzero && rest[i] != '0') first_nonzero = i;
        ++i, ++digits;
    }
    if (first_nonzero)
        leading_power = static_cast<std::int64_t>(std::min<std::size_t>(i - 1 - *first_nonzero, kExponentBound));
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        std::int64_t place = 0;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
            place = std::max(place - 1, -kExponentBound);
            if (!leading_power && rest[i] != '0') leading_power = place;
            ++i, ++digits;
        }
    }
    if (digits == 0) return std::nullopt;
    std::int64_t exponent = 0;
    if (i < rest.size() && rest[i] == 'e') {
        ++i;
        bool negative_exponent = false;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative_exponent = rest[i++] == '-';
        std::size_t exponent_digits = 0;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
            exponent = std::min(exponent * 10 + (rest[i] - '0'), kExponentBound);
            ++i, ++exponent_digits;
        }
        if (exponent_digits == 0) return std::nullopt;
        if (negative_exponent) exponent = -exponent;
    }
    if (i != rest.size()) return std::nullopt;
    double value = 0;
    const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Out of range by its real value: below the smallest double it is 0, above the
        // largest infinite. Which one is the sign of its power of ten, not of the exponent
        // alone: 0.000…01 is tiny and 1000…0e-10 huge.
        const bool tiny = !leading_power || *leading_power + exponent < 0;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (parsed.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// The factor of a size unit word, or 0 for any other word.
double unit_factor(std::string_view word) {
    const auto is = [&](std::string_view unit) { return word.size() == unit.size() && starts_with_lowered(word, unit); };
    if (is("gb") || is("gib")) return 1.0;
    if (is("mb") || is("mib")) return 1.0 / 1024.0; // dividing by 1024 is exact in binary
    if (is("tb")) return 1024.0;
    return 0.0;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// The first white-space separated word from `at` on, read as seeders.
std::optional<std::uint32_t> seeders_after(std::string_view text, std::size_t at) {
    std::size_t begin = std::string_view::npos;
    while (at < text.size()) {
        const std::size_t here = at;
        const auto byte = static_cast<unsigned char>(text[at]);
        bool space = false;
        if (byte < 0x80) {
            space = is_ascii_space(byte);
            ++at;
        } else {
            space = classify(next_scalar(text, at)).space;
        }
        if (space && begin != std::string_view::npos) return parse_u32(text.substr(begin, here - begin));
        if (!space && begin == std::string_view::npos) begin = here;
    }
    if (begin == std::string_view::npos) return std::nullopt;
    return parse_u32(text.substr(begin));
}

// ---------------------------------------------------------------------------------------
// White-space words around a token

// The white-space test of the character at `at`; `next` is set past it.
bool space_at(std::string_view text, std::size_t at, std::size_t& next) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        next = at + 1;
        return is_ascii_space(byte);
    }
    next = at;
    return classify(next_scalar(text, next)).space;
}

// Where the character that ends at `end` (above 0) begins, and whether it is white space.
// White space is always well formed, so a sequence that does not decode to end exactly at
// `end` is no white space, as it is not when read forwards.
bool space_before(std::string_view text, std::size_t end, std::size_t& start) {
    start = end - 1;
    if (static_cast<unsigned char>(text[start]) < 0x80) return is_ascii_space(static_cast<unsigned char>(text[start]));
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t next = 0;
    const bool space = space_at(text, start, next);
    if (next != end) {
        start = end - 1;
        return false;
    }
    return space;
}

// The size a unit token at [begin, end) gives: when the token is a white-space word of its own
// and the white-space word before it reads as a number.
std::optional<double> size_at_unit(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t ignored = 0;
    if (end < text.size() && !space_at(text, end, ignored)) return std::nullopt;
    if (begin == 0) return std::nullopt; // no word before it
    std::size_t at = begin;
    std::size_t start = 0;
    if (!space_before(text, at, start)) return std::nullopt;
    // Back over the white space, then over the word before it.
    while (at > 0 && space_before(text, at, start)) at = start;
    if (at == 0) return std::nullopt;
    const std::size_t word_end = at;
    while (at > 0 && !space_before(text, at, start)) at = start;
    const double factor = unit_factor(text.substr(begin, end - begin));
    if (auto number = parse_number(text.substr(at, word_end - at))) return *number * factor;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Release group

constexpr std::string_view kBritishFlag = "\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7";  // U+1F1EC U+1F1E7
constexpr std::string_view kAmericanFlag = "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8"; // U+1F1FA U+1F1F8

// Where the file name of a title ends: before the first middle dot U+00B7, gear U+2699,
// floppy disk U+1F4BE or person U+1F464.
std::size_t file_name_end_of(std::string_view title) {
    for (std::size_t at = 0; at < title.size(); ++at) {
        const auto byte = static_cast<unsigned char>(title[at]);
        if (byte < 0xC2) continue;
        const std::string_view rest = title.substr(at);
        if (rest.starts_with("\xC2\xB7") || rest.starts_with("\xE2\x9A\x99") || rest.starts_with("\xF0\x9F\x92\xBE") ||
            rest.starts_with("\xF0\x9F\x91\xA4"))
            return at;
    }
    return title.size();
}

// The release group of a title whose file name ends at `name_end`, as a view into the title.
std::optional<std::string_view> find_release_group(std::string_view title, std::size_t name_end) {
    std::string_view name = trim_white_space_quick(title.substr(0, name_end));
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1);
        if (extension.size() >= 2 && extension.size() <= 4 && all_alphanumeric(extension)) name = name.substr(0, dot);
    }
    const std::size_t dash = name.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view group = name.substr(dash + 1);
    if (group.size() < 2 || group.size() > 12 || !all_alphanumeric(group)) return std::nullopt;
    return group;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Prepared texts

StreamText::StreamText(std::string_view name, std::string_view title) { assign(name, title); }

void StreamText::assign(std::string_view name, std::string_view title) {
    text_.clear();
    text_.reserve(name.size() + 1 + title.size());
    text_.append(name).append(1, ' ').append(title);
    title_at_ = name.size() + 1;
    words_ = 0;
    marks_ = 0;
    sequences_ = 0;
    regional_letters_ = 0;
    english_flag_ = false;
    size_gb_.reset();
    seeders_.reset();
    group_at_ = 0;
    group_length_ = 0;
    // ASCII letters are lowered as they are read; a text in which something beyond A-Z changes
    // is lowered whole by ICU first and read again.
    if (!scan(text_, true)) {
        const std::string lowered = to_lower_full(text_);
        scan(lowered, false);
    }
}

namespace {

enum ByteClass : std::uint8_t { TokenByte = 1, SpaceByte = 2, MarkByte = 4, LeadByte = 8 };

// The class of every byte: ASCII token bytes, ASCII white space, bytes a mark may begin with,
// and bytes beyond ASCII (decoded as characters).
constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t cls = 0;
        if (c == '+' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) cls |= TokenByte;
        if (c == ' ' || (c >= '\t' && c <= '\r')) cls |= SpaceByte;
        for (char start : std::string_view("acdehmnrtuw"))
            if (c == start || c == start - ('a' - 'A')) cls |= MarkByte;
        if (c == '[') cls |= MarkByte;
        if (c >= 0x80) cls |= LeadByte;
        classes[static_cast<std::size_t>(c)] = cls;
    }
    return classes;
}();

} // namespace

// One pass: tokens and their sequences, the first size (at a unit token), marks, flags and
// where the seeders stand. Runs of ASCII token bytes, the bulk of any text, go through a
// tight inner loop that relies on the NUL after the characters of a std::string. Gives false,
// having kept nothing, when `check_lowering` is set and a character beyond ASCII changes when
// lowered.
bool StreamText::scan(const std::string& whole, bool check_lowering) {
    const std::string_view text = whole;
    const std::size_t length = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const WordTable& table = word_table();
    const MarkStarts& starts = mark_starts();

    std::uint64_t words = 0;
    std::uint32_t marks = 0;
    std::uint32_t sequences = 0;
    std::uint32_t letters = 0;
    bool english_flag = false;
    std::optional<double> size;

    std::size_t token_begin = 0;
    bool in_token = false;
    bool ascii_token = true; // only ASCII bytes so far: only those can be listed words
    std::uint64_t previous_words = 0;
    bool has_previous = false;
    std::size_t codes_in_a_row = 0;


    std::size_t seeders_at = std::string_view::npos;
    std::size_t file_name_end = std::string_view::npos;
    char32_t previous_letter = 0; // the last regional indicator, and where it ended
    std::size_t letter_end = std::string_view::npos;

    const auto end_token = [&](std::size_t end) __attribute__((always_inline)) {
        std::uint64_t here = 0;
        if (ascii_token) here = table.lookup(text.substr(token_begin, end - token_begin));
        words |= here;
        // The first number followed by a size unit, each a white-space word, gives the size.
        if ((here & bit(SizeUnit)) && !size) size = size_at_unit(text, token_begin, end);
        if (has_previous && (previous_words | here) != 0) {
            if ((previous_words & bit(DubEnglish)) && (here & bit(DubWord))) sequences |= sequence(EnglishDubbed);
            if ((previous_words & bit(Dual)) && (here & bit(Audio))) sequences |= sequence(DualAudio);
            if ((previous_words & bit(SubtitledPrefix)) && (here & bit(SubtitleWord)))
                sequences |= sequence(SubtitledAfterPrefix);
            if ((previous_words & bit(Multi)) && !(here & bit(SubtitleWord))) sequences |= sequence(MultiNotSubtitled);
        }
        codes_in_a_row = (here & bit(AudioCode)) ? codes_in_a_row + 1 : 0;
        if (codes_in_a_row >= 3) sequences |= sequence(ThreeAudioCodes);
        previous_words = here;
        has_previous = true;
        in_token = false;
    };
    std::size_t at = 0;
    while (at < length) {
        unsigned byte = bytes[at];
        std::uint8_t cls = kByteClasses[byte];
        if (cls & TokenByte) {
            if (!in_token) {
                token_begin = at;
                in_token = true;
                ascii_token = true;
            }
            // The NUL after the text ends the run at the latest.
            // Every byte is looked up in the table of pairs a mark may begin with (no branch on
            // the byte itself: a test per letter would be guessed wrong half of the time).
            do {
                if (starts.may_start(bytes, at)) marks |= marks_at(text.substr(at));
                cls = kByteClasses[bytes[++at]];
            } while (cls & TokenByte);
            continue;
        }
        if (!(cls & LeadByte)) {
            if (in_token) end_token(at);
            if ((cls & MarkByte) && starts.may_start(bytes, at)) marks |= marks_at(text.substr(at));
            ++at;
            continue;
        }

        std::size_t next = at;
        const char32_t c = next_scalar(text, next);
        const CharClass& found = classify(c);
        if (check_lowering && found.lowers) return false;
        if (found.alphanumeric) {
            if (!in_token) {
                token_begin = at;
                in_token = true;
            }
            ascii_token = false;
        } else if (in_token) {
            end_token(at);
        }
        if (c == 0x23F3) {
            marks |= mark(Hourglass);
        } else if (c == 0x26A1) {
            marks |= mark(Lightning);
        } else if (c >= 0x1F1E6 && c <= 0x1F1FF) {
            letters |= std::uint32_t{1} << (c - 0x1F1E6);
            // A flag is two regional indicators in a row.
            if (letter_end == at &&
                ((previous_letter == 0x1F1EC && c == 0x1F1E7) || (previous_letter == 0x1F1FA && c == 0x1F1F8)))
                english_flag = true;
            previous_letter = c;
            letter_end = next;
        } else if ((c == 0x1F464 || c == 0x1F465) && seeders_at == std::string_view::npos) {
            seeders_at = next;
        }
        if (check_lowering && file_name_end == std::string_view::npos && at >= title_at_ &&
            (c == 0xB7 || c == 0x2699 || c == 0x1F4BE || c == 0x1F464))
            file_name_end = at - title_at_;
        at = next;
    }
    if (in_token) end_token(length);
    if (has_previous && (previous_words & bit(Multi))) sequences |= sequence(MultiNotSubtitled);
    words_ = words;
    marks_ = marks;
    sequences_ = sequences;
    regional_letters_ = letters;
    english_flag_ = english_flag;
    size_gb_ = size;
    if (seeders_at != std::string_view::npos) seeders_ = seeders_after(text, seeders_at);
    // The release group, from the title in its own letter case. Positions in a text lowered by
    // ICU are not the title's: there the file name's end is looked for in the title itself.
    const std::string_view title = std::string_view(text_).substr(title_at_);
    const std::size_t name_end = !check_lowering                            ? file_name_end_of(title)
                                 : file_name_end == std::string_view::npos ? title.size()
                                                                           : file_name_end;
    if (const auto group = find_release_group(title, name_end)) {
        group_at_ = static_cast<std::size_t>(group->data() - text_.data());
        group_length_ = group->size();
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Features

namespace {
constexpr std::array<std::string_view, 11> kLanguageCodes{"multi", "en", "fr", "es", "de", "it",
                                                          "pt",    "ja", "ko", "hi", "other"};

std::size_t language_index(std::string_view code) {
    return static_cast<std::size_t>(std::find(kLanguageCodes.begin(), kLanguageCodes.end(), code) -
                                    kLanguageCodes.begin());
}
} // namespace

void LanguageList::add(std::string_view code) {
    const std::size_t index = language_index(code);
    if (index >= kLanguageCodes.size() || count_ >= codes_.size()) return;
    codes_[count_++] = static_cast<std::uint8_t>(index);
    present_ = static_cast<std::uint16_t>(present_ | (1u << index));
}

bool LanguageList::has(std::string_view code) const {
    const std::size_t index = language_index(code);
    return index < kLanguageCodes.size() && (present_ >> index) & 1u;
}

std::vector<std::string_view> LanguageList::list() const {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < count_; ++i) out.push_back(kLanguageCodes[codes_[i]]);
    return out;
}

StreamFeatures parse_stream_features(const StreamText& text) {
    StreamFeatures out;
    if (text.has_word(bit(Res2160))) out.resolution = 2160;
    else if (text.has_word(bit(Res1080))) out.resolution = 1080;
    else if (text.has_word(bit(Res720))) out.resolution = 720;
    else if (text.has_word(bit(Res480))) out.resolution = 480;

    out.size_gb = text.size_gb();
    out.uncached = text.has_mark(mark(Hourglass) | mark(Uncached) | mark(NotCached) | mark(DebridDownload));
    out.cached = !out.uncached && text.has_mark(mark(Lightning) | mark(Cached) | mark(DebridCached));

    if (text.has_word(bit(LangMulti)) || text.has_mark(mark(MultiAudioText))) out.languages.add("multi");
    static constexpr std::array<std::pair<Word, std::string_view>, 9> kLanguages{{
        {LangEn, "en"}, {LangFr, "fr"}, {LangEs, "es"}, {LangDe, "de"}, {LangIt, "it"},
        {LangPt, "pt"}, {LangJa, "ja"}, {LangKo, "ko"}, {LangHi, "hi"},
    }};
    for (const auto& [word, code] : kLanguages)
        if (text.has_word(bit(word))) out.languages.add(code);
    if (text.english_flag()) {
        if (!out.languages.has_english()) out.languages.add("en");
    } else if (out.languages.empty() && text.regional_letters() != 0) {
        out.languages.add("other");
    }

    out.seeders = text.seeders();
    out.cam = text.has_word(bit(Cam));
    out.hdr = text.has_word(bit(Hdr));
    out.dolby_vision = text.has_word(bit(DolbyVision)) || text.has_mark(mark(DolbyVisionText));

    if (text.has_word(bit(CodecAv1))) out.codec = "av1";
    else if (text.has_word(bit(CodecHevc)) || text.has_mark(mark(H265))) out.codec = "hevc";
    else if (text.has_word(bit(CodecAvc)) || text.has_mark(mark(H264))) out.codec = "avc";

    if (text.has_mark(mark(AtmosText))) out.audio = "atmos";
    else if (text.has_mark(mark(TrueHdText))) out.audio = "truehd";
    else if (text.has_mark(mark(DtsText))) out.audio = "dts"; // also covers the token "dts"
    else if (text.has_word(bit(AudioDdp)) || text.has_mark(mark(Eac3Text))) out.audio = "ddp";
    else if (text.has_word(bit(AudioAac))) out.audio = "aac";

    if (text.has_mark(mark(RemuxText))) out.source = "remux";
    else if (text.has_word(bit(SourceBluray))) out.source = "bluray";
    else if (text.has_mark(mark(WebDlText))) out.source = "webdl";
    else if (text.has_mark(mark(WebRipText))) out.source = "webrip";
    else if (text.has_word(bit(SourceHdtv))) out.source = "hdtv";

    if (const auto group = text.release_group()) out.release_group = std::string(*group);
    return out;
}

StreamFeatures parse_stream_features(std::string_view name, std::string_view title) {
    return parse_stream_features(StreamText(name, title));
}

// ---------------------------------------------------------------------------------------
// Tags

namespace {
constexpr std::array<std::string_view, kStreamTagCount> kTagTexts{
    "4K", "1080p", "720p", "480p", "DV", "HDR", "AV1", "HEVC", "AVC", "ATMOS", "TRUEHD", "DTS", "DDP", "AAC",
    "REMUX", "CACHED"};
} // namespace

std::string_view stream_tag_text(StreamTag tag) { return kTagTexts[static_cast<std::size_t>(tag)]; }

std::optional<StreamTag> stream_tag_from_text(std::string_view text) {
    for (std::size_t i = 0; i < kTagTexts.size(); ++i)
        if (kTagTexts[i] == text) return static_cast<StreamTag>(i);
    return std::nullopt;
}

StreamTags stream_tag_ids(const StreamFeatures& features) {
    StreamTags tags;
    const auto add = [&](StreamTag tag) { tags.list[tags.count++] = tag; };
    switch (features.resolution) {
    case 0: break;
    case 2160: add(StreamTag::Uhd); break;
    case 1080: add(StreamTag::P1080); break;
    case 720: add(StreamTag::P720); break;
    default: add(StreamTag::P480); break;
    }
    if (features.dolby_vision) add(StreamTag::DolbyVision);
    if (features.hdr) add(StreamTag::Hdr);
    if (features.codec == "av1") add(StreamTag::Av1);
    else if (features.codec == "hevc") add(StreamTag::Hevc);
    else if (features.codec == "avc") add(StreamTag::Avc);
    if (features.audio == "atmos") add(StreamTag::Atmos);
    else if (features.audio == "truehd") add(StreamTag::TrueHd);
    else if (features.audio == "dts") add(StreamTag::Dts);
    else if (features.audio == "ddp") add(StreamTag::Ddp);
    else if (features.audio == "aac") add(StreamTag::Aac);
    if (features.source == "remux") add(StreamTag::Remux);
    if (features.cached) add(StreamTag::Cached);
    return tags;
}

std::vector<std::string> stream_tags(const StreamFeatures& features) {
    std::vector<std::string> out;
    for (StreamTag tag : stream_tag_ids(features)) out.emplace_back(stream_tag_text(tag));
    return out;
}

// ---------------------------------------------------------------------------------------
// Dub tier and label

DubTier stream_dub_tier(const StreamText& text) {
    // 1. An English dub, said outright.
    if (text.has_word(bit(EnglishDubWord)) || text.has_sequence(sequence(EnglishDubbed) | sequence(DualAudio)))
        return DubTier::EnglishDub;
    // 2. Several audio languages.
    if (text.has_word(bit(MultiAudioWord)) || text.has_sequence(sequence(MultiNotSubtitled) | sequence(ThreeAudioCodes)))
        return DubTier::MultiAudio;
    // 3. A dub, of whatever language.
    if (text.has_word(bit(DubWord))) return DubTier::EnglishDub;
    // 4. Subtitles.
    if (text.has_word(bit(SubtitleMark)) || text.has_sequence(sequence(SubtitledAfterPrefix))) return DubTier::Subtitled;
    // 5. Two different flags.
    if (std::popcount(text.regional_letters()) > 3) return DubTier::MultiAudio;
    return DubTier::Unmarked;
}

DubTier stream_dub_tier(std::string_view name, std::string_view title) {
    return stream_dub_tier(StreamText(name, title));
}

std::optional<std::string_view> stream_labels(const StreamText& text) {
    switch (stream_dub_tier(text)) {
    case DubTier::EnglishDub: return "English dub";
    case DubTier::MultiAudio: return "Multi audio";
    case DubTier::Unmarked: return std::nullopt;
    case DubTier::Subtitled: break;
    }
    const std::string_view title = text.title();
    if (text.has_word(bit(EnglishSubs)) || title.find(kBritishFlag) != std::string_view::npos ||
        title.find(kAmericanFlag) != std::string_view::npos)
        return "English subs";
    return "Subs";
}

std::optional<std::string_view> stream_labels(std::string_view name, std::string_view title) {
    return stream_labels(StreamText(name, title));
}

} // namespace nortavine::sources
