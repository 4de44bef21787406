#include "application/stream_text.hpp"

#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <utility>

namespace nortavine::sources {

namespace {

// ---------------------------------------------------------------------------------------
// Word lists: each is one bit; a token may be in several lists.

enum Word : std::uint8_t {
    Res2160, Res1080, Res720, Res480,
    LangMulti, LangEn, LangFr, LangEs, LangDe, LangIt, LangPt, LangJa, LangKo, LangHi,
    Cam, Hdr, DolbyVision, CodecAv1, CodecHevc, CodecAvc, AudioDdp, AudioAac, SourceBluray, SourceHdtv,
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

    std::uint64_t lookup(std::string_view token) const {
        if (token.empty() || token.size() > kLongest) return 0;
        for (std::size_t slot = hash(token) & kMask;; slot = (slot + 1) & kMask) {
            const Slot& entry = slots_[slot];
            if (entry.word.empty()) return 0;
            if (entry.word == token) return entry.words;
        }
    }

private:
    static constexpr std::size_t kSize = 512;
    static constexpr std::size_t kMask = kSize - 1;
    struct Slot {
        std::string_view word;
        std::uint64_t words = 0;
    };

    static std::size_t hash(std::string_view text) {
        std::uint32_t h = 2166136261u;
        for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 15);
    }

    void insert(std::string_view word, std::uint64_t words) {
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
};

const WordTable& word_table() {
    static const WordTable table;
    return table;
}

bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Calls `visit(begin, end)` for each run of the text between runs of Unicode white space,
// until it returns false.
template <class Visit>
void for_each_white_space_word(std::string_view text, Visit&& visit) {
    std::size_t at = 0;
    std::size_t begin = std::string_view::npos;
    while (at < text.size()) {
        const std::size_t here = at;
        const auto byte = static_cast<unsigned char>(text[at]);
        bool space = false;
        if (byte < 0x80) {
            space = is_ascii_space(byte);
            ++at;
        } else {
            space = is_unicode_white_space(next_scalar(text, at));
        }
        if (space) {
            if (begin != std::string_view::npos && !visit(begin, here)) return;
            begin = std::string_view::npos;
        } else if (begin == std::string_view::npos) {
            begin = here;
        }
    }
    if (begin != std::string_view::npos) visit(begin, text.size());
}

// Every character of the text is a letter or a number.
bool all_alphanumeric(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (!is_alphabetic_or_numeric(next_scalar(text, at))) return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Size

// A decimal floating-point number: optional sign, digits with an optional point (a digit on
// at least one side), an optional exponent; or "inf", "infinity", "nan" (already lower case).
std::optional<double> parse_number(std::string_view word) {
    std::string text(word);
    std::replace(text.begin(), text.end(), ',', '.');
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest == "inf" || rest == "infinity" || rest == "nan") {
        double value = rest == "nan" ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        return negative ? -value : value;
    }
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i, ++digits;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    if (i != rest.size()) return std::nullopt;
    double value = 0;
    const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Out of range: from_chars leaves the value; the number still is one, as large or small as it gets.
    if (parsed.ec == std::errc::result_out_of_range) {
        std::size_t e = rest.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && rest.substr(e + 1).starts_with('-');
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (parsed.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> find_size(std::string_view lowered) {
    std::optional<double> size;
    std::string_view previous;
    for_each_white_space_word(lowered, [&](std::size_t begin, std::size_t end) {
        const std::string_view word = lowered.substr(begin, end - begin);
        if (!previous.empty()) {
            double factor = 0;
            if (word == "gb" || word == "gib") factor = 1.0;
            else if (word == "mb" || word == "mib") factor = 1.0 / 1024.0;
            else if (word == "tb") factor = 1024.0;
            if (factor != 0) {
                if (auto number = parse_number(previous)) {
                    // Dividing by 1024 and multiplying by 1024 are exact in binary.
                    size = *number * factor;
                    return false;
                }
            }
        }
        previous = word;
        return true;
    });
    return size;
}

// ---------------------------------------------------------------------------------------
// Cache state

constexpr std::array<std::string_view, 7> kDebridCodes{"rd", "ad", "pm", "tb", "dl", "ed", "oc"};
constexpr std::string_view kHourglass = "\xE2\x8F\xB3";   // U+23F3
constexpr std::string_view kLightning = "\xE2\x9A\xA1";   // U+26A1
constexpr std::string_view kDownArrow = "\xE2\xAC\x87";   // U+2B07

struct CacheMarks {
    bool download = false; // "[" code " download" or "[" code U+2B07
    bool cached = false;   // "[" code "+]"
};

// The bracketed debrid marks: every "[" followed by a service code and what follows it.
CacheMarks bracket_marks(std::string_view lowered) {
    CacheMarks marks;
    for (std::size_t at = lowered.find('['); at != std::string_view::npos; at = lowered.find('[', at + 1)) {
        const std::string_view rest = lowered.substr(at + 1);
        if (rest.size() < 2) break;
        if (std::find(kDebridCodes.begin(), kDebridCodes.end(), rest.substr(0, 2)) == kDebridCodes.end()) continue;
        const std::string_view after = rest.substr(2);
        if (after.starts_with(" download") || after.starts_with(kDownArrow)) marks.download = true;
        if (after.starts_with("+]")) marks.cached = true;
    }
    return marks;
}

// ---------------------------------------------------------------------------------------
// Flags and emoji

constexpr std::string_view kBritishFlag = "\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7";  // U+1F1EC U+1F1E7
constexpr std::string_view kAmericanFlag = "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8"; // U+1F1FA U+1F1F8
constexpr std::string_view kIndicatorLead = "\xF0\x9F\x87";                    // U+1F1C0 .. U+1F1FF

// The regional indicator letters of the text (U+1F1E6 .. U+1F1FF), one bit each.
std::uint32_t regional_indicators(std::string_view text) {
    std::uint32_t letters = 0;
    for (std::size_t at = text.find(kIndicatorLead); at != std::string_view::npos;
         at = text.find(kIndicatorLead, at + 1)) {
        if (at + 3 >= text.size()) break;
        const auto last = static_cast<unsigned char>(text[at + 3]);
        if (last >= 0xA6 && last <= 0xBF) letters |= std::uint32_t{1} << (last - 0xA6);
    }
    return letters;
}

constexpr std::string_view kPerson = "\xF0\x9F\x91\xA4";  // U+1F464
constexpr std::string_view kPeople = "\xF0\x9F\x91\xA5";  // U+1F465
constexpr std::string_view kMiddleDot = "\xC2\xB7";       // U+00B7
constexpr std::string_view kGear = "\xE2\x9A\x99";        // U+2699
constexpr std::string_view kFloppy = "\xF0\x9F\x92\xBE";  // U+1F4BE

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> find_seeders(std::string_view combined) {
    const std::size_t person = combined.find(kPerson);
    const std::size_t people = combined.find(kPeople);
    const std::size_t at = std::min(person, people);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view after = combined.substr(at + kPerson.size());
    std::optional<std::uint32_t> seeders;
    for_each_white_space_word(after, [&](std::size_t begin, std::size_t end) {
        seeders = parse_u32(after.substr(begin, end - begin));
        return false;
    });
    return seeders;
}

std::optional<std::string> find_release_group(std::string_view title) {
    std::size_t cut = title.size();
    for (std::string_view mark : {kMiddleDot, kGear, kFloppy, kPerson}) cut = std::min(cut, title.find(mark));
    std::string_view name = trim_unicode_white_space(title.substr(0, cut));
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1);
        if (extension.size() >= 2 && extension.size() <= 4 && all_alphanumeric(extension)) name = name.substr(0, dot);
    }
    const std::size_t dash = name.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view group = name.substr(dash + 1);
    if (group.size() < 2 || group.size() > 12 || !all_alphanumeric(group)) return std::nullopt;
    return std::string(group);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Prepared texts

StreamText::StreamText(std::string_view name, std::string_view title) {
    combined_.reserve(name.size() + 1 + title.size());
    combined_.append(name).append(1, ' ').append(title);
    title_at_ = name.size() + 1;
    lowered_ = to_lower_quick(combined_);

    const WordTable& table = word_table();
    const std::string_view text = lowered_;
    tokens_.reserve(24);
    std::size_t begin = std::string_view::npos;
    const auto close = [&](std::size_t end) {
        if (begin == std::string_view::npos) return;
        const std::uint64_t words = table.lookup(text.substr(begin, end - begin));
        tokens_.push_back(Token{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin), words});
        all_words_ |= words;
        begin = std::string_view::npos;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t here = at;
        const auto byte = static_cast<unsigned char>(text[at]);
        bool inside = false;
        if (byte < 0x80) {
            inside = byte == '+' || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                     (byte >= 'A' && byte <= 'Z');
            ++at;
        } else {
            inside = is_alphabetic_or_numeric(next_scalar(text, at));
        }
        if (!inside) {
            close(here);
        } else if (begin == std::string_view::npos) {
            begin = here;
        }
    }
    close(text.size());
}

// ---------------------------------------------------------------------------------------
// Features

bool StreamFeatures::has_language(std::string_view code) const {
    return std::find(languages.begin(), languages.end(), code) != languages.end();
}

StreamFeatures parse_stream_features(const StreamText& text) {
    StreamFeatures out;
    const std::string_view lowered = text.lowered();

    if (text.has_word(bit(Res2160))) out.resolution = 2160;
    else if (text.has_word(bit(Res1080))) out.resolution = 1080;
    else if (text.has_word(bit(Res720))) out.resolution = 720;
    else if (text.has_word(bit(Res480))) out.resolution = 480;

    out.size_gb = find_size(lowered);

    const CacheMarks marks = bracket_marks(lowered);
    out.uncached = text.contains(kHourglass) || text.contains("uncached") || text.contains("not cached") || marks.download;
    out.cached = !out.uncached && (text.contains(kLightning) || text.contains("cached") || marks.cached);

    if (text.has_word(bit(LangMulti)) || text.contains("multi-audio")) out.languages.push_back("multi");
    static constexpr std::array<std::pair<Word, std::string_view>, 9> kLanguages{{
        {LangEn, "en"}, {LangFr, "fr"}, {LangEs, "es"}, {LangDe, "de"}, {LangIt, "it"},
        {LangPt, "pt"}, {LangJa, "ja"}, {LangKo, "ko"}, {LangHi, "hi"},
    }};
    for (const auto& [word, code] : kLanguages)
        if (text.has_word(bit(word))) out.languages.push_back(code);
    const std::string_view combined = text.combined();
    if (combined.find(kBritishFlag) != std::string_view::npos || combined.find(kAmericanFlag) != std::string_view::npos) {
        if (!out.has_language("en")) out.languages.push_back("en");
    } else if (out.languages.empty() && regional_indicators(combined) != 0) {
        out.languages.push_back("other");
    }

    out.seeders = find_seeders(combined);
    out.cam = text.has_word(bit(Cam));
    out.hdr = text.has_word(bit(Hdr));
    out.dolby_vision = text.has_word(bit(DolbyVision)) || text.contains("dolby vision");

    if (text.has_word(bit(CodecAv1))) out.codec = "av1";
    else if (text.has_word(bit(CodecHevc)) || text.contains("h.265")) out.codec = "hevc";
    else if (text.has_word(bit(CodecAvc)) || text.contains("h.264")) out.codec = "avc";

    if (text.contains("atmos")) out.audio = "atmos";
    else if (text.contains("truehd")) out.audio = "truehd";
    else if (text.contains("dts")) out.audio = "dts"; // also covers the token "dts"
    else if (text.has_word(bit(AudioDdp)) || text.contains("e-ac-3")) out.audio = "ddp";
    else if (text.has_word(bit(AudioAac))) out.audio = "aac";

    if (text.contains("remux")) out.source = "remux";
    else if (text.has_word(bit(SourceBluray))) out.source = "bluray";
    else if (text.contains("web-dl") || text.contains("webdl") || text.contains("web.dl")) out.source = "webdl";
    else if (text.contains("webrip") || text.contains("web-rip")) out.source = "webrip";
    else if (text.has_word(bit(SourceHdtv))) out.source = "hdtv";

    out.release_group = find_release_group(text.title());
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
    const std::size_t count = text.token_count();
    const auto followed_by = [&](std::size_t i, std::uint64_t words) {
        return i + 1 < count && (text.token_words(i + 1) & words) != 0;
    };

    // 1. An English dub, said outright.
    if (text.has_word(bit(EnglishDubWord))) return DubTier::EnglishDub;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t words = text.token_words(i);
        if ((words & bit(DubEnglish)) && followed_by(i, bit(DubWord))) return DubTier::EnglishDub;
        if ((words & bit(Dual)) && followed_by(i, bit(Audio))) return DubTier::EnglishDub;
    }

    // 2. Several audio languages.
    if (text.has_word(bit(MultiAudioWord))) return DubTier::MultiAudio;
    std::size_t codes_in_a_row = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t words = text.token_words(i);
        if ((words & bit(Multi)) && !followed_by(i, bit(SubtitleWord))) return DubTier::MultiAudio;
        codes_in_a_row = (words & bit(AudioCode)) ? codes_in_a_row + 1 : 0;
        if (codes_in_a_row >= 3) return DubTier::MultiAudio;
    }

    // 3. A dub, of whatever language.
    if (text.has_word(bit(DubWord))) return DubTier::EnglishDub;

    // 4. Subtitles.
    if (text.has_word(bit(SubtitleMark))) return DubTier::Subtitled;
    for (std::size_t i = 0; i < count; ++i)
        if ((text.token_words(i) & bit(SubtitledPrefix)) && followed_by(i, bit(SubtitleWord))) return DubTier::Subtitled;

    // 5. Two different flags.
    if (std::popcount(regional_indicators(text.combined())) > 3) return DubTier::MultiAudio;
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
