/*
 * Walks a JSON text once with a single cursor, checking the grammar while it hands out values,
 * keys and raw text. Byte scanners, using SSE2 where it is available, find the end of strings,
 * numbers and white space; the reader's methods build on them and move the cursor past what they
 * accept. Each open object or array has a frame that marks where its keys begin in two shared
 * stacks, so closing it just cuts those stacks back. A flag records an announced but unread value,
 * which the next step through the container skips first. The first failure is stored, and later
 * calls then do nothing.
 */
#include "nortavine/json/strict.hpp"
#include "nortavine/text/unicode.hpp"

#include "utf8.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nortavine {

namespace {

// Objects with more keys than this check repeats through a hash set instead of a scan.
constexpr std::size_t kLinearKeyLimit = 24;

// The kind of value each byte starts, or kNoValue.
constexpr std::uint8_t kNoValue = 0xFF;
// Built at compile time, so finding a value's kind costs one lookup. A hit speaks only for the
// first byte; the scan that follows still checks the rest.
constexpr std::array<std::uint8_t, 256> kKindOfByte = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kNoValue);
    table['{'] = static_cast<std::uint8_t>(JsonKind::Object);
    table['['] = static_cast<std::uint8_t>(JsonKind::Array);
    table['"'] = static_cast<std::uint8_t>(JsonKind::String);
    table['t'] = table['f'] = static_cast<std::uint8_t>(JsonKind::Boolean);
    table['n'] = static_cast<std::uint8_t>(JsonKind::Null);
    table['-'] = static_cast<std::uint8_t>(JsonKind::Number);
    for (char c = '0'; c <= '9'; ++c) {
        table[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(JsonKind::Number);
    }
    return table;
}();

// The cast matters where char is signed: a byte from 0x80 up would otherwise become a negative
// index.
std::optional<JsonKind> kind_of(char c) {
    const std::uint8_t kind = kKindOfByte[static_cast<unsigned char>(c)];
    if (kind == kNoValue) return std::nullopt;
    return static_cast<JsonKind>(kind);
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether a byte may stand in a string as it is: printable ASCII other than '"' and '\\'.
bool plain_byte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

#if defined(__SSE2__)

// One bit per byte of a comparison's 16 results, the first byte's lowest.
inline unsigned bits_of(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

// Reads 16 bytes at any alignment, so callers first make sure that at least 16 remain before the
// end.
inline __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bytes of the 16 at `p` that end a plain run of string text, one bit each: the quotes, and
// the others ('\\', control characters and non-ASCII bytes; the signed comparison takes bytes
// from 0x80 up as negative, so below 0x20).
struct StringStops {
    unsigned quotes;
    unsigned others;
};

inline StringStops string_stops(const char* p) {
    const __m128i v = load16(p);
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
    return {bits_of(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))), bits_of(_mm_or_si128(backslash, low))};
}

// Bits of the bytes that are not JSON white space.
inline unsigned non_space(const char* p) {
    const __m128i v = load16(p);
    const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
    // Only the low 16 bits are flipped. A plain ~ would also set the upper bits, and a block of
    // nothing but white space would look as if it held a stop.
    return bits_of(space) ^ 0xFFFFu;
}

// Bits of the bytes that are not ASCII digits.
inline unsigned non_digits(const char* p) {
    // v - '0' above 9, compared unsigned through the sign flip.
    const __m128i shifted = _mm_xor_si128(_mm_sub_epi8(load16(p), _mm_set1_epi8('0')), _mm_set1_epi8(-128));
    // '9' becomes 9, then -119 after the flip, which is not above the limit of -119. ':' becomes
    // -118 and '/' wraps round to 127, so both are marked.
    return bits_of(_mm_cmpgt_epi8(shifted, _mm_set1_epi8(-128 + 9)));
}

#else

// Eight bytes at a time: true when none of them is '"', '\\', a control character or
// a non-ASCII byte.
bool plain_block(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // The subtraction can borrow into a higher byte and mark it too, but only when a lower byte
    // was a true hit. The answer is therefore right for the word as a whole, though not for
    // telling which byte it was; skip_plain finds that one byte by byte.
    const auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t quote = has_zero(w ^ (ones * '"'));
    const std::uint64_t backslash = has_zero(w ^ (ones * '\\'));
    const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
    return ((quote | backslash | control | (w & highs))) == 0;
}

#endif

// The first byte from `p` on that is not plain string text (or `end`).
inline const char* skip_plain(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const StringStops stops = string_stops(p);
        // The count of trailing zeros is undefined for 0, so it is taken only when a stop was
        // found. The lowest bit is the earliest byte.
        if (const unsigned any = stops.quotes | stops.others) return p + __builtin_ctz(any);
        p += 16;
    }
#else
    while (end - p >= 8 && plain_block(p)) p += 8;
#endif
    while (p < end && plain_byte(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// Past a run of valid non-ASCII UTF-8 sequences from `p`, a non-ASCII byte; nullptr at the first
// byte that does not start a valid sequence, which `bad` then points at.
inline const char* skip_utf8(const char* p, const char* end, const char*& bad) {
    // The first byte is taken without a look, since callers come here only on a non-ASCII byte.
    // The loop then stays for neighbouring sequences, so text in a non-Latin script does not
    // bounce between this and skip_plain.
    do {
        const std::size_t n = utf8_sequence_length(p, end);
        if (n == 0) {
            bad = p;
            return nullptr;
        }
        p += n;
    } while (p < end && static_cast<unsigned char>(*p) >= 0x80);
    return p;
}

// The first byte from `p` on that is not an ASCII digit (or `end`).
inline const char* skip_digits(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        if (const unsigned stops = non_digits(p)) return p + __builtin_ctz(stops);
        p += 16;
    }
#endif
    while (p < end && is_digit(*p)) ++p;
    return p;
}

// The first byte from `p` on that is not JSON white space (or `end`).
inline const char* skip_white(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        if (const unsigned stops = non_space(p)) return p + __builtin_ctz(stops);
        p += 16;
    }
#endif
    while (p < end && is_space(*p)) ++p;
    return p;
}

// Whether two keys are the same: their lengths and their first and last bytes tell most
// different keys apart before their bytes are compared.
bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Must come before the next test: front() and back() are undefined on an empty view.
    if (a.empty()) return true;
    if (a.front() != b.front() || a.back() != b.back()) return false;
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// A bit for a key: a key whose bit is not yet set in its object is new without comparing it.
std::uint32_t key_bit(std::string_view key) {
    if (key.empty()) return 1;
    const auto front = static_cast<unsigned char>(key.front());
    const auto back = static_cast<unsigned char>(key.back());
    return std::uint32_t{1} << (((front ^ (back << 1U)) + key.size() * 3) & 31U);
}

std::string kind_mismatch(JsonKind wanted, std::optional<JsonKind> found) {
    std::string text = "expected ";
    text += json_kind_name(wanted);
    text += ", found ";
    text += found ? json_kind_name(*found) : std::string_view("malformed JSON");
    return text;
}

[[gnu::cold]] void fail_kind(JsonReader& reader, JsonKind wanted, std::optional<JsonKind> found) {
    reader.fail(found ? kind_mismatch(wanted, found) : std::string("malformed JSON: unexpected character"));
}

} // namespace

// The state of one open object or array. Both start fields are stack sizes taken when it was
// opened; whatever lies beyond them belongs to this level or to levels inside it.
struct JsonReader::Frame {
    std::uint32_t key_start = 0;
    std::uint32_t owned_start = 0;
    std::uint32_t key_bits = 0; // one bit of key_bit for each key seen
    bool object = false;
    // True until the first member has been announced; that member alone needs no comma before it.
    bool first = true;
    bool check_duplicates = true;
    // Stays null until the object outgrows kLinearKeyLimit, so small objects allocate no set.
    std::unique_ptr<std::unordered_set<std::string_view>> key_set;
};

std::string_view json_kind_name(JsonKind kind) {
    switch (kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Boolean: return "a boolean";
    case JsonKind::Number: return "a number";
    case JsonKind::String: return "a string";
    case JsonKind::Array: return "an array";
    case JsonKind::Object: return "an object";
    }
    return "a value";
}

std::string json_error_text(const JsonError& error) {
    return error.message + " at line " + std::to_string(error.line) + ", column " + std::to_string(error.column);
}

// Stores pointers only: the document's bytes must outlive the reader and the views it gives into
// them.
JsonReader::JsonReader(std::string_view document)
    : begin_(document.data()), cur_(document.data()), end_(document.data() + document.size()) {}

// Defined here because Frame is complete only in this source file, and destroying the frames_
// array needs the complete type.
JsonReader::~JsonReader() = default;

void JsonReader::fail(std::string_view message) { fail_at(cur_, message); }

[[gnu::cold]] void JsonReader::fail_at(const char* at, std::string_view message) {
    if (failed_) return;
    failed_ = true;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    for (const char* p = begin_; p < at && p < end_; ++p) {
        if (*p == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter takes one
            // column.
            ++column;
        }
    }
    error_ = JsonError{std::string(message), line, column};
}

// True when a byte is left to look at, and cur_ may then be dereferenced. False means the end of
// the document.
[[gnu::always_inline]] inline bool JsonReader::skip_space() {
    // Most values and punctuation follow each other without white space.
    if (cur_ < end_ && static_cast<unsigned char>(*cur_) > ' ') return true;
    cur_ = skip_white(cur_, end_);
    return cur_ < end_;
}

// The common start of every read. It settles the announced value by clearing pending_, and at
// depth 0 it lets only one value begin. After true, cur_ stands on the value's first byte.
[[gnu::always_inline]] inline bool JsonReader::consume_value() {
    if (failed_) return false;
    pending_ = false;
    if (!skip_space()) {
        fail("malformed JSON: unexpected end of document");
        return false;
    }
    if (depth_ == 0) {
        if (top_read_) {
            fail("unexpected data after the JSON value");
            return false;
        }
        top_read_ = true;
    }
    return true;
}

[[gnu::always_inline]] inline bool JsonReader::expect_kind(JsonKind kind) {
    if (!consume_value()) return false;
    const auto found = kind_of(*cur_);
    // An empty optional never equals a kind, so a byte that starts no value also ends up in
    // fail_kind, which chooses the message.
    if (found == kind) [[likely]]
        return true;
    fail_kind(*this, kind, found);
    return false;
}

// Moves past white space only. It leaves pending_ and top_read_ alone, so it can be repeated and
// the value still counts as unread.
JsonKind JsonReader::peek() {
    if (failed_) return JsonKind::Null;
    if (!skip_space()) {
        fail("malformed JSON: unexpected end of document");
        return JsonKind::Null;
    }
    if (const auto kind = kind_of(*cur_)) return *kind;
    fail("malformed JSON: unexpected character");
    return JsonKind::Null;
}

// The length is compared first so that memcmp stays inside the document. What follows the word is
// left to the next step: in [truex] the word passes and next_element then fails on the x.
bool JsonReader::scan_literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - cur_) < word.size() || std::memcmp(cur_, word.data(), word.size()) != 0) {
        fail("malformed JSON: invalid literal");
        return false;
    }
    cur_ += word.size();
    return true;
}

void JsonReader::null() {
    if (expect_kind(JsonKind::Null)) scan_literal("null");
}

bool JsonReader::boolean() {
    if (!expect_kind(JsonKind::Boolean)) return false;
    // The result is false both for the literal false and for a failure; failed() tells them apart.
    if (*cur_ == 't') return scan_literal("true");
    scan_literal("false");
    return false;
}

bool JsonReader::scan_number(JsonNumber& out) {
    // Scanning runs on a local pointer and cur_ moves only on success. The caller has already seen
    // a '-' or a digit at cur_, so the first byte can be read without an end check.
    const char* p = cur_;
    if (*p == '-') ++p;
    if (p < end_ && *p == '0') {
        ++p;
        // A zero must stand alone before the point or exponent: "01" fails at the 1.
        if (p < end_ && is_digit(*p)) {
            fail_at(p, "malformed JSON: invalid number");
            return false;
        }
    } else if (p < end_ && is_digit(*p)) {
        p = skip_digits(p + 1, end_);
    } else {
        fail_at(p, "malformed JSON: invalid number");
        return false;
    }
    bool integer = true;
    if (p < end_ && *p == '.') {
        ++p;
        integer = false;
        // At least one digit must follow the point, so "1." and "1.e5" both fail right after it.
        if (p >= end_ || !is_digit(*p)) {
            fail_at(p, "malformed JSON: invalid number");
            return false;
        }
        p = skip_digits(p + 1, end_);
    }
    if (p < end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        integer = false;
        if (p < end_ && (*p == '+' || *p == '-')) ++p;
        if (p >= end_ || !is_digit(*p)) {
            fail_at(p, "malformed JSON: invalid number");
            return false;
        }
        p = skip_digits(p + 1, end_);
    }
    // The number ends at the first byte that cannot continue it: "12x" gives 12 and leaves the x
    // for the next structural check. For "-12.5e3" the text is kept whole and integer is false.
    out = JsonNumber{std::string_view(cur_, static_cast<std::size_t>(p - cur_)), integer};
    cur_ = p;
    return true;
}

JsonNumber JsonReader::number() {
    JsonNumber out;
    if (expect_kind(JsonKind::Number)) scan_number(out);
    return out;
}

// Most keys and many values are plain text that closes within the next 16 bytes: that case is
// settled here, without a call; scan_long takes every other.
[[gnu::always_inline]] inline bool JsonReader::scan_string(std::string_view& out, bool key, bool keep) {
#if defined(__SSE2__)
    const char* p = cur_ + 1;
    if (end_ - p >= 16) {
        const StringStops stops = string_stops(p);
        const unsigned any = stops.quotes | stops.others;
        if ((stops.quotes & any & (0U - any)) != 0) { // the first stop is a quote
            const int at = __builtin_ctz(any);
            out = std::string_view(p, static_cast<std::size_t>(at));
            cur_ = p + at + 1;
            return true;
        }
    }
#endif
    return scan_long(out, key, keep);
}

// Starts again from the opening quote. As long as no escape turns up, the result is a view into
// the document and nothing is copied; keep is merely passed on, because it matters only for
// decoding.
[[gnu::noinline]] bool JsonReader::scan_long(std::string_view& out, bool key, bool keep) {
    const char* p = cur_ + 1;
    const char* const start = p;
    // Plain run: no escapes, so the text is a view into the document.
    for (;;) {
#if defined(__SSE2__)
        // Most strings end at the first byte that stops the run: tell a closing quote from the
        // other stops by its own bits, without reading the byte back.
        while (end_ - p >= 16) {
            const StringStops stops = string_stops(p);
            if (const unsigned any = stops.quotes | stops.others) {
                const int at = __builtin_ctz(any);
                if ((stops.quotes >> at) & 1U) {
                    out = std::string_view(start, static_cast<std::size_t>(p + at - start));
                    cur_ = p + at + 1;
                    return true;
                }
                // Some other stop came first. p now stands on it, skip_plain returns at once, and
                // the tests below decide what the byte is.
                p += at;
                break;
            }
            p += 16;
        }
#endif
        p = skip_plain(p, end_);
        if (p >= end_) {
            fail_at(p, "malformed JSON: unterminated string");
            return false;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            out = std::string_view(start, static_cast<std::size_t>(p - start));
            cur_ = p + 1;
            return true;
        }
        // From here the text differs from the document's bytes. start and p are handed over so
        // that the part already checked is copied and not scanned again.
        if (c == '\\') return scan_escaped(out, key, keep, start, p);
        if (c < 0x20) {
            fail_at(p, "malformed JSON: control character in string");
            return false;
        }
        const char* bad = nullptr;
        // Only a byte from 0x80 up is left at this point. Valid sequences belong to the text, so
        // the loop goes on and the final view still covers one unbroken stretch.
        p = skip_utf8(p, end_, bad);
        if (p == nullptr) {
            fail_at(bad, "invalid UTF-8 in string");
            return false;
        }
    }
}

// The rest of a string from its first escape at `p`; `start` is where its text begins.
[[gnu::noinline]] bool JsonReader::scan_escaped(std::string_view& out, bool key, bool keep, const char* start,
                                                const char* p) {
    // Decode into a buffer of our own, unless the text is only checked.
    std::string owned;
    // Keys get a string of their own because they are needed until their object closes, for the
    // repeat check and for the caller. Values share scratch_, which the next decoded value
    // overwrites.
    std::string* const buffer = !keep ? nullptr : key ? &owned : &scratch_;
    const auto put = [buffer](char c) {
        if (buffer) buffer->push_back(c);
    };
    // Replaces whatever scratch_ held from an earlier string with the text in front of the first
    // escape.
    if (buffer) buffer->assign(start, p);
    for (;;) {
        // A whole stretch between two escapes is gathered first and appended in one piece.
        const char* run = p;
        for (;;) {
            p = skip_plain(p, end_);
            if (p >= end_ || static_cast<unsigned char>(*p) < 0x80) break;
            const char* bad = nullptr;
            p = skip_utf8(p, end_, bad);
            if (p == nullptr) {
                fail_at(bad, "invalid UTF-8 in string");
                return false;
            }
        }
        if (buffer) buffer->append(run, p);
        if (p >= end_) {
            fail_at(p, "malformed JSON: unterminated string");
            return false;
        }
        const char c = *p;
        if (c == '"') {
            cur_ = p + 1;
            break;
        }
        if (c != '\\') {
            fail_at(p, "malformed JSON: control character in string");
            return false;
        }
        // Remembers the backslash, so that a bad escape is reported where it begins and not
        // somewhere among its digits.
        const char* escape = p;
        ++p;
        if (p >= end_) {
            fail_at(p, "malformed JSON: unterminated string");
            return false;
        }
        switch (*p) {
        case '"': put('"'); break;
        case '\\': put('\\'); break;
        case '/': put('/'); break;
        case 'b': put('\b'); break;
        case 'f': put('\f'); break;
        case 'n': put('\n'); break;
        case 'r': put('\r'); break;
        case 't': put('\t'); break;
        case 'u': {
            const auto read_hex4 = [&](const char* at) -> int {
                if (end_ - at < 4) return -1;
                int value = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hex_value(at[i]);
                    if (digit < 0) return -1;
                    value = value * 16 + digit;
                }
                return value;
            };
            const int unit = read_hex4(p + 1);
            if (unit < 0) {
                fail_at(escape, "malformed JSON: invalid escape");
                return false;
            }
            // Leaves p on the last hex digit; the step after the switch moves past it, just as it
            // does for the one-letter escapes.
            p += 4;
            char32_t code = static_cast<char32_t>(unit);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const int low = (end_ - p >= 3 && p[1] == '\\' && p[2] == 'u') ? read_hex4(p + 3) : -1;
                if (low < 0xDC00 || low > 0xDFFF) {
                    fail_at(escape, "invalid UTF-8 in string: unpaired surrogate");
                    return false;
                }
                p += 6;
                code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                fail_at(escape, "invalid UTF-8 in string: unpaired surrogate");
                return false;
            }
            if (buffer) append_utf8(*buffer, code);
            break;
        }
        default: fail_at(escape, "malformed JSON: invalid escape"); return false;
        }
        ++p;
    }
    if (!keep) {
        out = {};
    } else if (key) {
        // Each string sits behind its own pointer, so growth of the vector does not move it. A
        // short string keeps its characters inside the object, and the views in keys_ would dangle
        // if it moved.
        owned_keys_.push_back(std::make_unique<std::string>(std::move(owned)));
        out = *owned_keys_.back();
    } else {
        out = scratch_;
    }
    return true;
}

std::string_view JsonReader::string() {
    std::string_view out;
    if (expect_kind(JsonKind::String)) scan_string(out, false);
    return out;
}

bool JsonReader::open(char bracket) {
    if (!expect_kind(bracket == '{' ? JsonKind::Object : JsonKind::Array)) return false;
    // Tested before a frame is taken, so depth_ never passes the size of frames_. The cursor still
    // stands on the bracket, which is where the failure is reported.
    if (depth_ >= kJsonMaxDepth) {
        fail("nesting deeper than 127 levels");
        return false;
    }
    // Allocated once at full size when the first container opens. A document holding a single
    // scalar needs no frames, and references to a frame stay valid while deeper levels open.
    if (!frames_) frames_ = std::make_unique<Frame[]>(kJsonMaxDepth);
    Frame& frame = frames_[depth_++];
    frame.object = bracket == '{';
    frame.first = true;
    // The policy is copied into the frame, so a later set_duplicate_keys does not change objects
    // that are already open.
    frame.check_duplicates = duplicates_ == JsonDuplicateKeys::Fail;
    frame.key_start = static_cast<std::uint32_t>(keys_.size());
    frame.owned_start = static_cast<std::uint32_t>(owned_keys_.size());
    frame.key_bits = 0;
    // Frames are reused by later containers at the same depth, so state from the previous one has
    // to be cleared.
    frame.key_set.reset();
    ++cur_;
    return true;
}

void JsonReader::close() {
    // The caller must have a container open. Cutting both stacks back ends the life of this
    // level's decoded keys; keys of the outer objects lie below the marks and stay.
    Frame& frame = frames_[--depth_];
    keys_.resize(frame.key_start);
    owned_keys_.resize(frame.owned_start);
    frame.key_set.reset();
}

bool JsonReader::begin_object() { return open('{'); }
bool JsonReader::begin_array() { return open('['); }

namespace {

// The repeat check of an object past kLinearKeyLimit keys: `earlier` are its keys so far, moved
// into `set` the first time. False when `key` is among them.
[[gnu::noinline]] bool remember_in_set(std::unique_ptr<std::unordered_set<std::string_view>>& set,
                                       const std::string_view* earlier, const std::string_view* end,
                                       std::string_view key) {
    // On the first call the set takes in every key the object has so far; afterwards only the new
    // key is inserted.
    if (!set) set = std::make_unique<std::unordered_set<std::string_view>>(earlier, end);
    return set->insert(key).second;
}

} // namespace

[[gnu::always_inline]] inline bool JsonReader::remember_key(std::string_view key) {
    Frame& frame = frames_[depth_ - 1];
    // Nested objects have removed their keys by the time this one goes on, so everything from
    // key_start up belongs to this object.
    const std::size_t count = keys_.size() - frame.key_start;
    // The first 24 keys use the bit test and the scan. The 25th finds a count of 24 and builds the
    // set, which then serves for the rest of the object.
    if (frame.key_set || count >= kLinearKeyLimit) {
        if (!remember_in_set(frame.key_set, keys_.data() + frame.key_start, keys_.data() + keys_.size(), key))
            return false;
    } else {
        const std::uint32_t bit = key_bit(key);
        if ((frame.key_bits & bit) != 0) {
            for (auto it = keys_.begin() + frame.key_start; it != keys_.end(); ++it) {
                if (same_key(*it, key)) return false;
            }
        }
        frame.key_bits |= bit;
    }
    // Added only after the check, or the key would be found to repeat itself.
    keys_.emplace_back(key.data(), key.size());
    return true;
}

bool JsonReader::next_key(std::string_view& key) {
    // An unread value is skipped first, since the cursor still stands before it. That can fail, so
    // failed_ is tested afterwards.
    if (pending_) skip();
    if (failed_) return false;
    if (depth_ == 0 || !frames_[depth_ - 1].object) {
        fail("no object is open");
        return false;
    }
    Frame& frame = frames_[depth_ - 1];
    if (!skip_space()) {
        fail("malformed JSON: unexpected end of document");
        return false;
    }
    // The closing brace is looked for before the comma and not after it. In {"a":1,} the comma is
    // taken, and the brace then fails as "expected a key".
    if (*cur_ == '}') {
        ++cur_;
        close();
        return false;
    }
    if (frame.first) {
        frame.first = false;
    } else {
        if (*cur_ != ',') {
            fail("malformed JSON: expected ',' or '}'");
            return false;
        }
        ++cur_;
        if (!skip_space()) {
            fail("malformed JSON: unexpected end of document");
            return false;
        }
    }
    if (*cur_ != '"') {
        fail("malformed JSON: expected a key");
        return false;
    }
    // Kept because the scan moves the cursor, while a repeated key is reported at its opening
    // quote.
    const char* key_at = cur_;
    if (!scan_string(key, true)) return false;
    if (frame.check_duplicates && !remember_key(key)) {
        fail_at(key_at, "repeated key");
        return false;
    }
    if (!skip_space() || *cur_ != ':') {
        fail("malformed JSON: expected ':'");
        return false;
    }
    ++cur_;
    // Set last, once the cursor is past the colon. Reading the value clears it; if nobody does,
    // the next call skips the value.
    pending_ = true;
    return true;
}

bool JsonReader::next_element() {
    if (pending_) skip();
    if (failed_) return false;
    if (depth_ == 0 || frames_[depth_ - 1].object) {
        fail("no array is open");
        return false;
    }
    Frame& frame = frames_[depth_ - 1];
    if (!skip_space()) {
        fail("malformed JSON: unexpected end of document");
        return false;
    }
    if (*cur_ == ']') {
        ++cur_;
        close();
        return false;
    }
    if (frame.first) {
        frame.first = false;
    } else {
        if (*cur_ != ',') {
            fail("malformed JSON: expected ',' or ']'");
            return false;
        }
        ++cur_;
    }
    // Nothing after the comma has been looked at yet. For [1,] this announces one more element,
    // and reading or skipping it fails on the bracket.
    pending_ = true;
    return true;
}

void JsonReader::leave() {
    if (failed_ || depth_ == 0) return;
    if (frames_[depth_ - 1].object) {
        std::string_view key;
        // next_key skips each value and closes the object itself when it gives false, so the loop
        // ends exactly one level further out. The array loop works the same way.
        while (next_key(key)) {
        }
    } else {
        while (next_element()) {
        }
    }
}

void JsonReader::skip() {
    switch (peek()) {
    case JsonKind::Object:
    case JsonKind::Array: skip_container(); break;
    case JsonKind::String: {
        // Checked as strictly as a read, without decoding its escapes.
        std::string_view text;
        if (consume_value()) scan_string(text, false, false);
        break;
    }
    case JsonKind::Number: {
        JsonNumber number;
        if (consume_value()) scan_number(number);
        break;
    }
    case JsonKind::Boolean: (void)boolean(); break;
    case JsonKind::Null:
        // peek also gives Null when it fails, so the kind alone does not prove that a null is
        // there.
        if (!failed_) null();
        break;
    }
}

// The object or array at the reader, and all it holds, in one loop: each rule is checked and
// each failure placed as next_key, next_element and the reads place them.
void JsonReader::skip_container() {
    // The loop runs until the depth is back to this value. Nesting lives in frames_ and not in
    // recursive calls, so deep input uses no extra call stack.
    const std::size_t outer = depth_;
    // Goes through the usual start of a read, which clears pending_ and marks the top value as
    // started. The loop announces nothing, so pending_ stays false throughout.
    if (!open(*cur_)) return;
    while (depth_ > outer) {
        // Fetched anew in each round, because the previous one may have opened or closed a level.
        Frame& frame = frames_[depth_ - 1];
        if (!skip_space()) {
            fail("malformed JSON: unexpected end of document");
            return;
        }
        if (frame.object) {
            if (*cur_ == '}') {
                ++cur_;
                close();
                // A closed container was itself the value of the level outside, so no value is
                // read here; the next round looks for a comma or bracket there.
                continue;
            }
            if (frame.first) {
                frame.first = false;
            } else {
                if (*cur_ != ',') {
                    fail("malformed JSON: expected ',' or '}'");
                    return;
                }
                ++cur_;
                if (!skip_space()) {
                    fail("malformed JSON: unexpected end of document");
                    return;
                }
            }
            if (*cur_ != '"') {
                fail("malformed JSON: expected a key");
                return;
            }
            const char* key_at = cur_;
            std::string_view key;
            // Keys are decoded even while skipping, unlike string values, because the repeat check
            // needs their real text.
            if (!scan_string(key, true)) return;
            if (frame.check_duplicates && !remember_key(key)) {
                fail_at(key_at, "repeated key");
                return;
            }
            if (!skip_space() || *cur_ != ':') {
                fail("malformed JSON: expected ':'");
                return;
            }
            ++cur_;
        } else {
            if (*cur_ == ']') {
                ++cur_;
                close();
                continue;
            }
            if (frame.first) {
                frame.first = false;
            } else {
                if (*cur_ != ',') {
                    fail("malformed JSON: expected ',' or ']'");
                    return;
                }
                ++cur_;
            }
        }
        // The member's value.
        if (!skip_space()) {
            fail("malformed JSON: unexpected end of document");
            return;
        }
        switch (*cur_) {
        case '{':
        case '[':
            // Only opens the level; its members are handled by the following rounds.
            if (!open(*cur_)) return;
            break;
        case '"': {
            std::string_view text;
            if (!scan_string(text, false, false)) return;
            break;
        }
        case 't':
            if (!scan_literal("true")) return;
            break;
        case 'f':
            if (!scan_literal("false")) return;
            break;
        case 'n':
            if (!scan_literal("null")) return;
            break;
        default: {
            // Digits and '-' share this branch. A stray bracket, as in [1,], also arrives here and
            // is refused.
            if (kind_of(*cur_) != JsonKind::Number) {
                fail("malformed JSON: unexpected character");
                return;
            }
            JsonNumber number;
            if (!scan_number(number)) return;
            break;
        }
        }
    }
}

std::string_view JsonReader::raw() {
    if (failed_) return {};
    (void)peek();
    // peek has already moved past leading white space and skip stops right behind the value, so "
    // [1, 2] ," gives "[1, 2]": white space inside is kept, around it dropped.
    const char* start = cur_;
    skip();
    if (failed_) return {};
    return std::string_view(start, static_cast<std::size_t>(cur_ - start));
}

JsonRawValue JsonReader::raw_value() {
    // Taken before raw consumes the value. On failure the result is a Null kind with empty text.
    const JsonKind kind = peek();
    const std::string_view text = raw();
    // The text is copied, so the result does not depend on the document staying alive.
    return JsonRawValue{kind, std::string(text)};
}

bool JsonReader::finish() {
    if (failed_) return false;
    // top_read_ is set when the top value starts; together with a depth of 0 and no failure it
    // means that the value was also completed. An empty document and a container left open both
    // fail here.
    if (depth_ != 0 || !top_read_) {
        fail("malformed JSON: unexpected end of document");
        return false;
    }
    // skip_space gives true when a byte is left over, which is the failing case here.
    if (skip_space()) fail("unexpected data after the JSON value");
    return !failed_;
}

} // namespace nortavine
