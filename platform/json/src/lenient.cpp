// Numbers and the lenient conversions of add-on replies.
#include "nortavine/json/strict.hpp"
#include "nortavine/text/unicode.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace nortavine {

namespace {

// Succeeds only when the whole text is consumed and the value fits T: "4294967296" gives none for
// a 32-bit T, and so does "-5" for an unsigned T, since from_chars takes no minus sign there.
template <class T>
std::optional<T> parse_integer(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Whether a number that a double cannot hold is too large (rather than too close to zero):
// the position of its first significant digit relative to the decimal point, plus the
// exponent, decides.
bool overflows(std::string_view text) {
    // For "0.001e400" the two zeros after the point bring magnitude to -2 and the exponent to 398,
    // so the number is too large; "0.5e-400" ends at -400 and is too close to zero.
    std::size_t i = text.starts_with('-') ? 1 : 0;
    long long magnitude = 0;
    bool seen_digit = false;
    bool after_point = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.') {
            after_point = true;
        } else if (!seen_digit && c == '0') {
            if (after_point) --magnitude;
        } else {
            if (!seen_digit) seen_digit = true;
            if (!after_point) ++magnitude;
        }
    }
    // Zero stays zero whatever its exponent, so it cannot be too large.
    if (!seen_digit) return false;
    if (i < text.size()) {
        std::string_view exponent = text.substr(i + 1);
        const bool negative = exponent.starts_with('-');
        if (exponent.starts_with('-') || exponent.starts_with('+')) exponent.remove_prefix(1);
        // Exponents of more digits than this are beyond any double either way.
        long long value = 0;
        for (const char c : exponent) {
            // The cap keeps value * 10 within a long long however many digits the exponent has.
            value = std::min<long long>(value * 10 + (c - '0'), 1'000'000'000);
        }
        magnitude += negative ? -value : value;
    }
    // The sign alone is enough because to_double asks only after from_chars has reported the
    // number as out of range.
    return magnitude > 0;
}

} // namespace

// Goes by how the number is written, not by its worth: "1.0" and "1e2" give none although both are
// whole.
std::optional<std::int64_t> JsonNumber::to_int64() const {
    if (!integer) return std::nullopt;
    return parse_integer<std::int64_t>(text);
}

std::optional<std::uint64_t> JsonNumber::to_uint64() const {
    if (!integer) return std::nullopt;
    return parse_integer<std::uint64_t>(text);
}

std::optional<std::uint32_t> JsonNumber::to_uint32() const {
    if (!integer) return std::nullopt;
    return parse_integer<std::uint32_t>(text);
}

std::optional<double> JsonNumber::to_double() const {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // This error code covers both a number too large and one too close to zero, so the text has to
    // tell them apart: "1e400" gives none, "-1e-400" gives -0.0.
    if (ec == std::errc::result_out_of_range) {
        if (overflows(text)) return std::nullopt;
        return text.starts_with('-') ? -0.0 : 0.0;
    }
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string json_double_text(double value) {
    // Zero is settled first: its magnitude is below 1e-5, so the code further down would write it
    // in exponent notation. The comparison holds for both zeros, and signbit tells them apart.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");

    // The shortest round-trip digits and their decimal exponent: d.ddd x 10^exponent.
    char buffer[64];
    // Without a precision argument to_chars writes the fewest digits that read back to the same
    // double: 1234.5 becomes "1.2345e+03", which is then split into the digits "12345" and the
    // exponent 3.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec; // 64 bytes hold any double
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    // from_chars rejects a leading '+' but accepts '-', so only the plus sign is stepped over.
    const int exponent = parse_integer<int>(text.substr(e + 1).starts_with('+') ? text.substr(e + 2)
                                                                                 : text.substr(e + 1))
                             .value_or(0);

    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-5 && magnitude < 1e16) {
        const int count = static_cast<int>(digits.size());
        if (exponent >= 0) {
            // All digits stand before the point: 1500 has the digits "15" and exponent 3, so two
            // zeros are added and the result is "1500.0".
            if (count <= exponent + 1) {
                out += digits;
                out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
                out += ".0";
            } else {
                // The point falls inside the digits: "12345" with exponent 3 is cut after four
                // digits and gives "1234.5".
                out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
                out += '.';
                out.append(digits, static_cast<std::size_t>(exponent + 1));
            }
        } else {
            out += "0.";
            // 0.0015 has the digits "15" and exponent -3, so two zeros go between the point and
            // the digits.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(exponent);
    }
    return out;
}

std::optional<std::string> json_number_text(const JsonNumber& number) {
    if (number.integer) {
        char buffer[32];
        // The signed range is tried first, and "-0" comes out as "0" here. 18446744073709551615
        // fits only the unsigned attempt; one more fits neither and falls through to the double,
        // giving "1.8446744073709552e19".
        if (const auto signed_value = number.to_int64()) {
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *signed_value);
            return std::string(buffer, end);
        }
        if (const auto unsigned_value = number.to_uint64()) {
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *unsigned_value);
            return std::string(buffer, end);
        }
    }
    const auto value = number.to_double();
    if (!value) return std::nullopt;
    return json_double_text(*value);
}

std::optional<std::string> lenient_text(JsonReader& reader) {
    switch (reader.peek()) {
    // The text is copied because the reader's view does not outlive the next call on it.
    case JsonKind::String: return std::string(reader.string());
    case JsonKind::Number: return json_number_text(reader.number());
    case JsonKind::Boolean: return reader.boolean() ? std::string("true") : std::string("false");
    case JsonKind::Null:
    case JsonKind::Array:
    case JsonKind::Object: reader.skip(); break;
    }
    return std::nullopt;
}

// Only the top array is opened. Nested arrays, objects and nulls are consumed by lenient_text but
// add nothing: [1,[2],null,"a"] gives "1" and "a".
std::vector<std::string> lenient_text_list(JsonReader& reader) {
    std::vector<std::string> out;
    if (reader.peek() == JsonKind::Array) {
        if (reader.begin_array()) {
            while (reader.next_element()) {
                if (auto text = lenient_text(reader)) out.push_back(std::move(*text));
            }
        }
    } else if (auto text = lenient_text(reader)) {
        out.push_back(std::move(*text));
    }
    return out;
}

std::optional<std::uint32_t> lenient_u32(JsonReader& reader) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    switch (reader.peek()) {
    case JsonKind::Number: {
        const JsonNumber number = reader.number();
        // Plain digits are converted exactly, without a double. Negative integers go on below,
        // where "-1" is refused but "-0" compares equal to zero and gives 0.
        if (number.integer && !number.text.starts_with('-')) return number.to_uint32();
        const auto value = number.to_double();
        if (!value || *value < 0) return std::nullopt;
        const double whole = std::trunc(*value);
        // The range is checked after the cut, so 4294967295.7 still gives 4294967295. The check
        // must come before the cast, which is undefined for a double outside the target range.
        if (whole > static_cast<double>(max)) return std::nullopt;
        return static_cast<std::uint32_t>(whole);
    }
    case JsonKind::String: {
        std::string_view text = trim_unicode_white_space(reader.string());
        // The sign is taken off after trimming, so white space between it and the digits is
        // refused, and a lone "+" leaves an empty text and gives none.
        if (text.starts_with('+')) text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            // Checking after each digit keeps value small enough that the next multiplication
            // cannot overflow 64 bits, however long the string is. Leading zeros are harmless:
            // "007" gives 7.
            if (value > max) return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    }
    default: reader.skip(); return std::nullopt;
    }
}

std::optional<std::string> lenient_text(const JsonRawValue& value) {
    if (value.kind == JsonKind::String || value.kind == JsonKind::Number || value.kind == JsonKind::Boolean) {
        // The kept text is parsed again by a reader of its own, through the overload above. A text
        // that is not one good JSON value gives none, as does a number beyond a double.
        auto text = read_json_document(value.text, [](JsonReader& reader) { return lenient_text(reader); });
        if (text) return std::move(*text);
    }
    return std::nullopt;
}

} // namespace nortavine
