#include "nortavine/log/log.hpp"

#include "nortavine/log/utf8.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace nortavine::log {
namespace {

Level level_from_environment() {
    const char* value = std::getenv("NORTAVINE_LOG_LEVEL");
    if (!value) return Level::Info;
    std::string_view text(value);
    if (text == "debug") return Level::Debug;
    if (text == "warning") return Level::Warning;
    if (text == "error") return Level::Error;
    return Level::Info;
}

std::atomic<int>& minimum() {
    static std::atomic<int> level{static_cast<int>(level_from_environment())};
    return level;
}

// Never destroyed: threads may still log while static objects go away at exit.
std::mutex& sink_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::shared_ptr<const Sink>& current_sink() {
    static auto* sink = new std::shared_ptr<const Sink>;
    return *sink;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// What a host name or an IPv4 address is written with; bytes of other scripts are taken whole.
bool is_host_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '%' || u >= 0x80;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c) { return is_letter(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; }

// What may follow a scheme's ':' and separate the parts of an address.
bool is_separator(char c) { return c == '/' || c == '\\'; }

// The schemes of streams, files and references, taken for an address with no slash after them
// ("http:host/path") as readily as with two.
bool is_address_scheme(std::string_view scheme) {
    static constexpr std::string_view kSchemes[] = {"http", "https", "ftp",   "ftps",  "ws",   "wss",
                                                    "rtmp", "rtmps", "rtsp",  "rtsps", "rtp",  "udp",
                                                    "file", "plex",  "jellyfin", "iptv", "stremio"};
    return std::ranges::any_of(kSchemes, [scheme](std::string_view known) {
        return known.size() == scheme.size() && std::ranges::equal(known, scheme, [](char a, char b) {
                   return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
               });
    });
}

// Where the scheme ending at the ':' at `colon` starts; `colon` itself when the text before the
// ':' is no scheme (it must start with a letter).
std::size_t scheme_start(std::string_view text, std::size_t colon) {
    std::size_t start = colon;
    while (start > 0 && is_scheme_char(text[start - 1])) --start;
    return start < colon && is_letter(text[start]) ? start : colon;
}

// The end of the host (and port) starting at `start`, never beyond `limit`.
std::size_t host_end(std::string_view text, std::size_t start, std::size_t limit) {
    std::size_t cursor = start;
    if (cursor < limit && text[cursor] == '[') {
        // An IPv6 literal, its zone included.
        std::size_t close = cursor + 1;
        while (close < limit && (is_host_char(text[close]) || text[close] == ':')) ++close;
        if (close < limit && text[close] == ']') cursor = close + 1;
        else return start;
    } else {
        while (cursor < limit && is_host_char(text[cursor])) ++cursor;
    }
    if (cursor + 1 < limit && text[cursor] == ':' && is_digit(text[cursor + 1])) {
        std::size_t port = cursor + 1;
        while (port < limit && is_digit(text[port])) ++port;
        cursor = port;
    }
    return cursor;
}

// The next position, at or after a point, of one of a few characters (the text's size when there
// is none). The points asked about never go back, so every byte is searched once.
class NextOf {
public:
    NextOf(std::string_view text, std::string_view characters) : text_(text), characters_(characters) {}

    std::size_t from(std::size_t at) {
        if (!searched_ || found_ < at) {
            found_ = std::min(text_.find_first_of(characters_, at), text_.size());
            searched_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    std::string_view characters_;
    std::size_t found_ = 0;
    bool searched_ = false;
};

// The addresses of a text, one after the other. An address is "scheme://..." whatever comes
// before the "://"; a scheme followed by ':' and slashes or backslashes ("http:/host",
// "http:\\host", JSON's "http:\/\/host"); a scheme of streams and references followed by ':'
// alone ("http:host"); or any scheme whose ':' is followed by a user name and password
// ("x:user:password@host").
//
// Every address starts past the end of the one before, so the line end, the '/' and the '@' found
// for one address stay the next ones for the following address until it starts past them.
// Searching afresh for each address would cost the square of a line packed with addresses.
class AddressScan {
public:
    explicit AddressScan(std::string_view text) : text_(text) {}

    struct Found {
        std::size_t kept;     // the text before this stays: the address up to its scheme's separator
        std::size_t host;     // where its host starts, past any user name and password
        std::size_t line_end; // the end of its line
    };

    // The next address whose scheme's ':' is at or after `from`.
    std::optional<Found> next(std::size_t from) {
        for (std::size_t colon = text_.find(':', from); colon != std::string_view::npos;
             colon = text_.find(':', colon + 1)) {
            if (text_.substr(colon, 3) == "://") return found(colon + 3, next_slash_);
            const std::size_t after = colon + 1;
            if (after == text_.size()) break;
            const std::size_t scheme = scheme_start(text_, colon);
            if (scheme == colon) continue;
            if (is_separator(text_[after])) {
                std::size_t start = after;
                while (start < text_.size() && is_separator(text_[start])) ++start;
                return found(start, next_separator_);
            }
            if (is_space(text_[after])) continue;
            if (is_address_scheme(text_.substr(scheme, colon - scheme)) || has_password(after))
                return found(after, next_separator_);
        }
        return std::nullopt;
    }

private:
    // Whether "user:password@" starts at `at`, before any white space or separator.
    bool has_password(std::size_t at) {
        const std::size_t mark = next_at_.from(at);
        return mark < std::min(next_space_.from(at), next_separator_.from(at)) && next_colon_.from(at) < mark;
    }

    // Whatever comes before an '@' that precedes the address's next separator on its line is a
    // user name and password, spaces and all: the host starts after it. The search for that '@'
    // stays short: it reads back from the separator only to the last '@' before it, and a later
    // address that starts before the same separator finds no '@' left.
    Found found(std::size_t start, NextOf& separators) {
        const std::size_t line_end = line_end_.from(start);
        const std::size_t bound = std::min(separators.from(start), line_end);
        std::size_t host = start;
        if (next_at_.from(start) < bound) host = text_.rfind('@', bound - 1) + 1;
        return {start, host, line_end};
    }

    std::string_view text_;
    NextOf line_end_{text_, "\n\r"};
    NextOf next_slash_{text_, "/"};
    NextOf next_separator_{text_, "/\\"};
    NextOf next_at_{text_, "@"};
    NextOf next_colon_{text_, ":"};
    NextOf next_space_{text_, " \t\n\r\v\f"};
};

bool contains_address(std::string_view text) { return AddressScan(text).next(0).has_value(); }

// A single character of punctuation that ends the sentence around an address, kept after it.
bool is_trailing_punctuation(std::string_view rest) {
    return rest.size() == 1 && std::string_view(".,;:!?)]}>\"'").find(rest.front()) != std::string_view::npos;
}

constexpr char kHex[] = "0123456789abcdef";

void append_escaped_byte(std::string& out, unsigned char c, bool named_escapes) {
    if (named_escapes) {
        switch (c) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
        }
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// C1 controls and the bidirectional embeddings, overrides and isolates, which can make a line
// read otherwise than it is written.
bool is_hidden_control(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Appends the character at `at` as a line shows it (itself, or its escape when it is a control
// or not UTF-8) and answers how many bytes of `text` it took.
std::size_t append_character(std::string& out, std::string_view text, std::size_t at, bool named_escapes) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F) {
        append_escaped_byte(out, c, named_escapes);
        return 1;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
        return 1;
    }
    std::size_t bad = 0;
    const std::size_t length = utf8_sequence_length(text, at, bad);
    if (length == 0) {
        append_escaped_byte(out, c, named_escapes);
        return 1;
    }
    if (const char32_t point = utf8_code_point(text, at, length); is_hidden_control(point)) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(point >> shift) & 0x0F];
    } else {
        out.append(text.substr(at, length));
    }
    return length;
}

// Whether the line can be written as it is.
bool is_plain(std::string_view text) {
    if (text.size() > kMaxLineBytes) return false;
    const bool controls = std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u >= 0x7F;
    });
    return !controls && !contains_address(text);
}

void write_to_stderr(std::string_view tag, std::string_view text) {
    std::string line;
    line.reserve(tag.size() + text.size() + 4);
    line += '[';
    line += tag;
    line += "] ";
    line += text;
    line += '\n';
    // One write per line, so lines from several threads never interleave.
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0) break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

std::string without_addresses(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AddressScan scan(text);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto address = scan.next(i);
        if (!address) break;
        out.append(text.substr(i, address->kept - i));
        const std::size_t host_stop = host_end(text, address->host, address->line_end);
        out.append(text.substr(address->host, host_stop - address->host));
        // The rest of the address, up to the next white space, is cut.
        std::size_t end = host_stop;
        while (end < text.size() && !is_space(text[end])) ++end;
        const std::string_view rest = text.substr(host_stop, end - host_stop);
        if (is_trailing_punctuation(rest)) out.append(rest);
        else if (!rest.empty()) out.append("/…");
        i = end;
    }
    out.append(text.substr(i));
    return out;
}

std::string address_for_log(std::string_view address) {
    std::size_t start = 0;
    const std::size_t colon = address.find(':');
    if (colon != std::string_view::npos && colon > 0 && scheme_start(address, colon) == 0) start = colon + 1;
    while (start < address.size() && is_separator(address[start])) ++start;
    std::string out(address.substr(0, start));
    // The user name and password end at the last '@' before the path, spaces and all.
    const std::size_t path = std::min(address.find_first_of("/\\", start), address.size());
    std::size_t host = start;
    if (const auto at = address.substr(start, path - start).rfind('@'); at != std::string_view::npos)
        host = start + at + 1;
    const std::size_t host_stop = host_end(address, host, address.size());
    out.append(address.substr(host, host_stop - host));
    if (host_stop < address.size()) out.append("/…");
    return out;
}

std::string sanitize(std::string_view text, const LineForm& form) {
    const bool unread = text.size() > form.read_bytes;
    if (unread) text = text.substr(0, form.read_bytes);
    std::string cut;
    if (contains_address(text)) {
        cut = without_addresses(text);
        text = cut;
    }
    constexpr std::string_view kEllipsis = "…";
    const std::size_t room = form.max_bytes > kEllipsis.size() ? form.max_bytes - kEllipsis.size() : 0;
    std::string out;
    out.reserve(std::min(text.size(), form.max_bytes) + 8);
    // The longest start, in whole characters and escapes, that leaves room for the ellipsis.
    std::size_t fits = 0;
    std::size_t i = 0;
    // Escapes only lengthen the text: once it is past the bound, the rest is never written.
    while (i < text.size() && out.size() <= form.max_bytes) {
        i += append_character(out, text, i, form.named_escapes);
        if (out.size() <= room) fits = out.size();
    }
    if (unread || i < text.size() || out.size() > form.max_bytes) {
        out.resize(fits);
        out.append(kEllipsis);
    }
    return out;
}

void set_sink(Sink sink) {
    std::shared_ptr<const Sink> next;
    if (sink) next = std::make_shared<const Sink>(std::move(sink));
    std::lock_guard lock(sink_lock());
    current_sink() = std::move(next);
}

void set_minimum_level(Level level) { minimum().store(static_cast<int>(level), std::memory_order_relaxed); }

bool enabled(Level level) { return static_cast<int>(level) >= minimum().load(std::memory_order_relaxed); }

void write(std::string_view tag, Level level, std::string_view text) {
    if (!enabled(level)) return;
    std::string cleaned;
    if (!is_plain(text)) {
        cleaned = sanitize(text);
        text = cleaned;
    }
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(sink_lock());
        sink = current_sink();
    }
    if (sink) {
        (*sink)(tag, level, text);
        return;
    }
    write_to_stderr(tag, text);
}

} // namespace nortavine::log
