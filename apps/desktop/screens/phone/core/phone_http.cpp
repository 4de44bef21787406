/*
 * Reads HTTP requests out of byte buffers and builds the answers, keeping no state between calls.
 * A connection first asks for the verdict on its request line as bytes come in, then looks for the
 * end of the head, and only then parses it. The verdict and the parser split lines and words with
 * the same helpers, so they agree on the target. Functions that answer a string_view point into
 * the caller's text, which must outlive the result.
 */
#include "screens/phone/core/phone_http.hpp"

#include <limits>
#include <optional>

namespace nortavine::desktop {

namespace {

// "\n" is left out because lines are already split at it before words are read.
bool phone_is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view phone_trim(std::string_view text) {
    while (!text.empty() && phone_is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && phone_is_space(text.back())) text.remove_suffix(1);
    return text;
}

bool phone_is_content_length(std::string_view name) {
    constexpr std::string_view wanted = "content-length";
    if (name.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != wanted[i]) return false;
    }
    return true;
}

// The next word of `line` from `at`, moving `at` past it; empty when there is none.
std::string_view phone_next_word(std::string_view line, std::size_t& at) {
    while (at < line.size() && phone_is_space(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !phone_is_space(line[at])) ++at;
    return line.substr(start, at - start);
}

// The line of `text` from `at`, without its "\n" or "\r\n", moving `at` to the next line.
std::string_view phone_next_line(std::string_view text, std::size_t& at) {
    const std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // After the last line `at` equals the size, which ends the caller's loop. For "a\r\nb" the
    // first call gives "a" and sets `at` to 3; the second gives "b" and sets it to 4.
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

enum class PhoneLength : unsigned char { Number, NotANumber, Overflow };

// `out` is written only when the answer is Number. A lone "+" is NotANumber, and so is a second
// sign.
PhoneLength phone_read_length(std::string_view value, std::size_t& out) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return PhoneLength::NotANumber;
    std::size_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return PhoneLength::NotANumber;
        const auto digit = static_cast<std::size_t>(c - '0');
        // The check comes before the multiplication, which would wrap round unnoticed. If the
        // largest value were 255, 25 followed by 5 would pass, as (255 - 5) / 10 is 25, but 25
        // followed by 6 would not, as (255 - 6) / 10 is 24.
        if (number > (std::numeric_limits<std::size_t>::max() - digit) / 10) return PhoneLength::Overflow;
        number = number * 10 + digit;
    }
    out = number;
    return PhoneLength::Number;
}

} // namespace

// "GET / HTTP/1.1" is 14 bytes long, so with its blank line the answer is 18, where the body
// starts.
std::optional<std::size_t> phone_head_end(std::string_view buffer) {
    const std::size_t at = buffer.find("\r\n\r\n");
    if (at == std::string_view::npos) return std::nullopt;
    return at + 4;
}

PhoneHeadResult parse_phone_head(std::string_view head, std::size_t max_body) {
    std::size_t at = 0;
    const std::string_view request_line = phone_next_line(head, at);
    std::size_t word_at = 0;
    const std::string_view method = phone_next_word(request_line, word_at);
    const std::string_view target = phone_next_word(request_line, word_at);
    if (method.empty() || target.empty()) return {std::nullopt, PhoneHeadError::Malformed};

    // Method and target are copied, so the result stays valid after the caller drops its read
    // buffer, as the connection task does before it reads the body.
    PhoneRequestHead result{std::string(method), std::string(target), 0};
    while (at < head.size()) {
        const std::string_view line = phone_next_line(head, at);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (!phone_is_content_length(phone_trim(line.substr(0, colon)))) continue;
        std::size_t length = 0;
        const PhoneLength read = phone_read_length(phone_trim(line.substr(colon + 1)), length);
        // A length equal to `max_body` is still allowed.
        if (read == PhoneLength::Overflow || (read == PhoneLength::Number && length > max_body))
            return {std::nullopt, PhoneHeadError::BodyTooLong};
        if (read == PhoneLength::Number) result.body_length = length;
        break;
    }
    // The error beside a filled head means nothing; callers must test `head` first.
    return {std::move(result), PhoneHeadError::Malformed};
}

PhoneLineVerdict phone_request_line_verdict(std::string_view buffer, std::string_view token, std::size_t max_head) {
    // Exactly `max_head` bytes without a line end still count as Incomplete; one more makes the
    // line Malformed.
    if (buffer.find('\n') == std::string_view::npos)
        return buffer.size() > max_head ? PhoneLineVerdict::Malformed : PhoneLineVerdict::Incomplete;
    std::size_t at = 0;
    const std::string_view line = phone_next_line(buffer, at);
    std::size_t word_at = 0;
    const std::string_view method = phone_next_word(line, word_at);
    const std::string_view target = phone_next_word(line, word_at);
    if (method.empty() || target.empty()) return PhoneLineVerdict::Malformed;
    const std::optional<std::string_view> given = phone_request_token(target);
    return given && phone_tokens_match(*given, token) ? PhoneLineVerdict::Token : PhoneLineVerdict::NoToken;
}

std::string_view phone_request_path(std::string_view target) { return target.substr(0, target.find('?')); }

namespace {

// The rest of the first '&'-separated piece of the query that starts with `key` ("t=").
std::optional<std::string_view> phone_query_value(std::string_view target, std::string_view key) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return std::nullopt;
    std::string_view query = target.substr(mark + 1);
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        // The key must start the piece: in "/?xt=1&t=ab&t=cd" the piece "xt=1" is passed over and
        // "ab" is the answer. A bare "t=" gives an empty value, which is not the same as none.
        if (piece.size() >= key.size() && piece.starts_with(key)) return piece.substr(key.size());
        if (amp == std::string_view::npos) return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

} // namespace

std::optional<std::string_view> phone_request_token(std::string_view target) {
    return phone_query_value(target, "t=");
}

std::uint64_t phone_request_page(std::string_view target) {
    const std::optional<std::string_view> given = phone_query_value(target, "p=");
    // Eighteen digits stay below 10^18 and so fit in 64 bits, which is why the loop needs no
    // overflow check.
    if (!given || given->empty() || given->size() > 18) return 0;
    std::uint64_t page = 0;
    for (const char c : *given) {
        if (c < '0' || c > '9') return 0;
        page = page * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return page;
}

bool phone_tokens_match(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const auto a = static_cast<unsigned char>(given[i]);
        const auto b = static_cast<unsigned char>(expected[i]);
        // A difference once found stays set, and the loop runs to the end even so, so the time
        // taken doesn't show where the texts first differ.
        difference = static_cast<unsigned char>(difference | (a ^ b));
    }
    return difference == 0;
}

std::string phone_response_text(std::string_view status, std::string_view content_type, std::string_view body) {
    std::string text;
    text.reserve(200 + body.size());
    text += "HTTP/1.1 ";
    text += status;
    text += "\r\nContent-Type: ";
    text += content_type;
    text += "\r\nContent-Length: ";
    // This counts bytes, not characters, as Content-Length requires.
    text += std::to_string(body.size());
    text += "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
            "Connection: close\r\n\r\n";
    text += body;
    return text;
}

} // namespace nortavine::desktop
