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

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// What a host name or an IPv4 address is written with; bytes of other scripts are taken whole.
bool is_host_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '%' || u >= 0x80;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
    if (text.size() > kMaxLineBytes || text.find("://") != std::string_view::npos) return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u >= 0x7F;
    });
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
    // One pass: every address starts past the end of the one before, so the line end and the
    // '/' found for one address stay the next ones for the following address until it starts
    // past them. Searching afresh for each address would cost the square of a line packed with
    // addresses.
    std::size_t line_end = 0;
    std::size_t next_slash = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t mark = text.find("://", i);
        if (mark == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, mark + 3 - i));
        const std::size_t start = mark + 3;
        if (line_end < start) {
            line_end = start;
            while (line_end < text.size() && !is_line_end(text[line_end])) ++line_end;
        }
        if (next_slash < start) next_slash = std::min(text.find('/', start), text.size());
        // Whatever comes before an '@' that precedes the next '/' of the line is a user name and
        // password, spaces and all: it is dropped. The search for that '@' stays short: the next
        // '/' comes no later than the next "://", so no byte is searched for two addresses.
        const std::size_t slash = std::min(next_slash, line_end);
        std::size_t host_start = start;
        if (const auto at = text.substr(start, slash - start).rfind('@'); at != std::string_view::npos)
            host_start = start + at + 1;
        const std::size_t host_stop = host_end(text, host_start, line_end);
        out.append(text.substr(host_start, host_stop - host_start));
        // The rest of the address, up to the next white space, is cut.
        std::size_t end = host_stop;
        while (end < text.size() && !is_space(text[end])) ++end;
        const std::string_view rest = text.substr(host_stop, end - host_stop);
        if (is_trailing_punctuation(rest)) out.append(rest);
        else if (!rest.empty()) out.append("/…");
        i = end;
    }
    return out;
}

std::string sanitize(std::string_view text, const LineForm& form) {
    const bool unread = text.size() > form.read_bytes;
    if (unread) text = text.substr(0, form.read_bytes);
    std::string cut;
    if (text.find("://") != std::string_view::npos) {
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
