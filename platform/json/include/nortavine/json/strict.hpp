// The strict JSON reader: one forward pass over the document, no tree.
//
// A record decoder pulls values off a `JsonReader` in document order. Every rule of the
// format is checked on the way, whether the decoder looks at a value or skips it: a key
// repeated within one object fails the document (unless the object was opened under
// `JsonDuplicateKeys::LastWins`), strings must be valid UTF-8 (escapes included), objects
// and arrays may nest at most 127 levels deep (the outermost counting as one), and only
// JSON white space may follow the top value (`finish`).
//
// Errors are sticky: the first failure is kept with its line and column, and every later
// call is a no-op that returns an empty value, so loops end by themselves. Check `failed()`
// (or use `read_json_document`) at the end.
//
//     JsonReader reader(body);
//     if (reader.begin_object()) {
//         std::string_view key;
//         while (reader.next_key(key)) {
//             if (key == "id") id = reader.string();
//             else reader.skip();
//         }
//     }
//     reader.finish();
//
// Error messages never quote the document's contents.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace nortavine {

inline constexpr std::size_t kJsonMaxDepth = 127;

enum class JsonKind : std::uint8_t { Null, Boolean, Number, String, Array, Object };

// "null", "a boolean", "a number", "a string", "an array", "an object".
std::string_view json_kind_name(JsonKind kind);

struct JsonError {
    std::string message;
    std::uint32_t line = 0;   // 1-based
    std::uint32_t column = 0; // 1-based, counted in characters
    friend bool operator==(const JsonError&, const JsonError&) = default;
};

// "<message> at line <line>, column <column>".
std::string json_error_text(const JsonError& error);

// A number exactly as it stands in the document (the text is checked against the JSON
// grammar before a JsonNumber is handed out).
struct JsonNumber {
    std::string_view text;
    bool integer = false; // no fraction and no exponent

    std::optional<std::int64_t> to_int64() const;   // integers in range only
    std::optional<std::uint64_t> to_uint64() const; // integers in range only
    std::optional<std::uint32_t> to_uint32() const; // integers in range only
    std::optional<double> to_double() const;        // none when it overflows a double
};

// The decimal text of a number: an integer within the signed or unsigned 64-bit range gives
// its digits ('-' when negative); any other number is read as a double and gives the shortest
// text that reads back to that double, in plain notation with ".0" when whole for
// magnitudes from 1e-5 up to but excluding 1e16 (and for zero), in exponent notation
// otherwise ("1e16", "1.5e-7"). None for a number beyond the range of a double.
std::optional<std::string> json_number_text(const JsonNumber& number);
// The double part of the rule above.
std::string json_double_text(double value);

enum class JsonDuplicateKeys : std::uint8_t {
    Fail,     // a repeated key fails the document
    LastWins, // a repeated key is allowed; the decoder sees both and keeps what it likes
};

// A value kept unread: its kind and its exact JSON text.
struct JsonRawValue {
    JsonKind kind = JsonKind::Null;
    std::string text;
    friend bool operator==(const JsonRawValue&, const JsonRawValue&) = default;
};

class JsonReader {
public:
    explicit JsonReader(std::string_view document);
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;
    ~JsonReader();

    bool failed() const { return failed_; }
    // The first failure; meaningful only when failed().
    const JsonError& error() const { return error_; }
    // Fails the document with `message` at the current position (kept only if nothing has
    // failed yet). Decoders use it for their own rules (a missing field, a wrong kind).
    void fail(std::string_view message);

    // The kind of the next value, without consuming it. On a character that cannot start a
    // value the reader fails and Null is returned.
    JsonKind peek();

    // Each consumes one value of its kind; any other kind fails the document with a message
    // naming both kinds.
    void null();
    bool boolean();
    JsonNumber number();
    // The decoded text. The view lives until the next call on the reader.
    std::string_view string();

    // '{': true when an object was opened. Then call next_key until it gives false.
    bool begin_object();
    // The next key of the innermost object, leaving the reader at its value (a value the
    // caller does not read is skipped on the next call). False at the closing '}' (the object
    // is closed) or on failure. The key view lives until the object is closed.
    bool next_key(std::string_view& key);
    // '[': true when an array was opened. Then call next_element until it gives false.
    bool begin_array();
    // True when the reader stands at the next element; false at ']' (the array is closed)
    // or on failure.
    bool next_element();
    // Reads past the rest of the innermost open object or array and closes it.
    void leave();

    // Consumes one value of any kind, checking it as strictly as a read would.
    void skip();
    // Consumes one value and gives its exact text (a view into the document).
    std::string_view raw();
    JsonRawValue raw_value();

    // Requires that nothing but JSON white space remains; true when the document is good.
    bool finish();

    // Applies to objects opened from now on (the default is Fail).
    void set_duplicate_keys(JsonDuplicateKeys policy) { duplicates_ = policy; }
    JsonDuplicateKeys duplicate_keys() const { return duplicates_; }

    // Open objects and arrays.
    std::size_t depth() const { return depth_; }

private:
    struct Frame;

    void fail_at(const char* at, std::string_view message);
    bool skip_space();
    bool consume_value();
    bool open(char bracket);
    void close();
    // `keep` false only checks the text (`out` is then empty).
    bool scan_string(std::string_view& out, bool key, bool keep = true);
    bool scan_long(std::string_view& out, bool key, bool keep);
    bool scan_escaped(std::string_view& out, bool key, bool keep, const char* start, const char* p);
    bool scan_number(JsonNumber& out);
    bool scan_literal(std::string_view word);
    void skip_container();
    bool remember_key(std::string_view key);
    bool expect_kind(JsonKind kind);

    const char* begin_;
    const char* cur_;
    const char* end_;
    bool failed_ = false;
    bool pending_ = false;  // a key or element was announced and its value not yet consumed
    bool top_read_ = false; // the top value has been started
    JsonDuplicateKeys duplicates_ = JsonDuplicateKeys::Fail;
    std::size_t depth_ = 0;
    JsonError error_;
    std::string scratch_;
    std::unique_ptr<Frame[]> frames_;
    std::vector<std::string_view> keys_;            // keys of the open objects, innermost last
    std::vector<std::unique_ptr<std::string>> owned_keys_; // decoded keys that held escapes
};

// Runs `read` on a reader over `document` and then `finish`; the first failure wins.
template <class F>
auto read_json_document(std::string_view document, F&& read)
    -> std::expected<std::invoke_result_t<F, JsonReader&>, JsonError> {
    JsonReader reader(document);
    auto value = std::forward<F>(read)(reader);
    reader.finish();
    if (reader.failed()) return std::unexpected(reader.error());
    return value;
}

// ---------------------------------------------------------------------------------------
// Lenient conversions: each consumes one value of any kind and never fails by itself
// (malformed JSON inside the value still fails the document).

// A string gives itself; a number its `json_number_text`; true and false give "true" and
// "false"; null, an array or an object gives none.
std::optional<std::string> lenient_text(JsonReader& reader);
// An array gives the lenient_text of each element that has one, in order; any other value
// gives a list of its one lenient_text, or an empty list.
std::vector<std::string> lenient_text_list(JsonReader& reader);
// A non-negative number up to 4294967295 (a fraction cut toward zero); a string that, trimmed
// of Unicode white space, is an optional '+' and ASCII digits worth at most 4294967295.
// Anything else gives none.
std::optional<std::uint32_t> lenient_u32(JsonReader& reader);
// The lenient_text of a kept value.
std::optional<std::string> lenient_text(const JsonRawValue& value);

} // namespace nortavine
