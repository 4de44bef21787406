// The phone server's reading of a request and writing of an answer, without sockets: where the
// head ends, its request line and body length, the access token of the target, and the answer's
// bytes. Kept apart so that tables can check each rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::desktop {

// The offset just past the first blank line ("\r\n\r\n") of `buffer`, or none.
std::optional<std::size_t> phone_head_end(std::string_view buffer);

struct PhoneRequestHead {
    std::string method;
    std::string target;
    std::size_t body_length = 0;
};

enum class PhoneHeadError : unsigned char {
    Malformed,   // no method or no target
    BodyTooLong, // a Content-Length above the body limit (or beyond any number)
};

// Reads a request head (the text up to and including its blank line). Lines end at "\n" with
// an optional "\r" before it; the request line's first two words are the method and the target
// (the protocol version is not looked at). Of the headers only the first Content-Length counts
// (its name in any case): an optional '+' and decimal digits; any other value means no body.
struct PhoneHeadResult {
    std::optional<PhoneRequestHead> head;
    PhoneHeadError error = PhoneHeadError::Malformed;
};
PhoneHeadResult parse_phone_head(std::string_view head, std::size_t max_body);

// What the request line of the bytes come so far says, before the rest of the head and any body
// (the line as parse_phone_head reads it: up to the first "\n", a "\r" before it dropped).
enum class PhoneLineVerdict : unsigned char {
    Incomplete, // no "\n" yet, and no more than `max_head` bytes
    Malformed,  // no method or no target, or more than `max_head` bytes without a "\n"
    NoToken,    // a target without `token` (see phone_request_token and phone_tokens_match)
    Token,      // a target with `token`
};
PhoneLineVerdict phone_request_line_verdict(std::string_view buffer, std::string_view token, std::size_t max_head);

// The path of a request target: the text before its first '?', or all of it.
std::string_view phone_request_path(std::string_view target);
// The access token of a request target: the rest of the first '&'-separated piece of the query
// that starts with "t=", exactly as sent (no percent-decoding). None when there is none.
std::optional<std::string_view> phone_request_token(std::string_view target);
// The page number of a request target: the first "p=" piece of the query, 1 to 18 decimal digits.
// 0 when there is none or it is anything else (a client that is not one of our pages).
std::uint64_t phone_request_page(std::string_view target);
// Whether `given` is `expected`, in time that depends only on the lengths.
bool phone_tokens_match(std::string_view given, std::string_view expected);

// A whole answer: "HTTP/1.1 <status>", its content type and length, no caching or sniffing, no
// referrer, the connection closed, then the body.
std::string phone_response_text(std::string_view status, std::string_view content_type, std::string_view body);

} // namespace nortavine::desktop
