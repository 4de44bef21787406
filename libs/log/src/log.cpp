#include "nortavine/log/log.hpp"

#include <atomic>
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

// Characters that end an address in running text.
bool ends_address(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '<' || c == '>' ||
           c == ')' || c == ']' || c == ',' || c == ';';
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
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t mark = text.find("://", i);
        if (mark == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, mark + 3 - i));
        std::size_t cursor = mark + 3;
        // Credentials before an '@' in the authority are dropped with everything after the host.
        std::size_t authority_end = cursor;
        while (authority_end < text.size() && !ends_address(text[authority_end]) && text[authority_end] != '/' &&
               text[authority_end] != '?' && text[authority_end] != '#')
            ++authority_end;
        std::string_view authority = text.substr(cursor, authority_end - cursor);
        if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        out.append(authority);
        cursor = authority_end;
        bool cut = false;
        while (cursor < text.size() && !ends_address(text[cursor])) {
            ++cursor;
            cut = true;
        }
        if (cut) out.append("/…");
        i = cursor;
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
    const bool has_address = text.find("://") != std::string_view::npos;
    std::string cleaned;
    if (has_address) {
        cleaned = without_addresses(text);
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
