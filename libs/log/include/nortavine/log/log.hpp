// The one log of the process. Every component writes through it with its tag and a level;
// lines go to standard error as "[tag] text" unless the application routes them elsewhere.
//
// Every line is cleaned before it is written (see `sanitize`): an address keeps only its scheme
// and host, control characters are escaped, and a line is bounded in length. Secrets must never
// be passed in at all.
#pragma once

#include <fmt/core.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace nortavine::log {

enum class Level : unsigned char { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// Where lines go. The default writes "[tag] text\n" to standard error in one write.
using Sink = std::function<void(std::string_view tag, Level level, std::string_view text)>;

// Routes every later line to `sink`; an empty function restores standard error.
void set_sink(Sink sink);
// Lines below `level` are dropped. The start-up level is Info, or NORTAVINE_LOG_LEVEL
// (debug, info, warning, error) when set.
void set_minimum_level(Level level);
bool enabled(Level level);

// Writes one line, cleaned by `sanitize`.
void write(std::string_view tag, Level level, std::string_view text);

// `text` with every address reduced to its scheme and host. An address starts at "scheme://",
// at a scheme followed by ':' and slashes or backslashes ("http:/host", "http:\\host"), at the
// scheme of a stream, file or reference followed by ':' alone ("http:host/path"), or at any scheme
// followed by a user name and password ("x:user:password@host"). Up to the next white space or
// line end, only the host (and port) is kept after the scheme and its slashes, followed by "/…"
// when anything else was cut, and a user name and password before an '@' are dropped whatever
// they contain.
std::string without_addresses(std::string_view text);

// `address`, the whole text one address whatever it holds (spaces included), reduced the same
// way: its scheme with the slashes or backslashes after it, and its host (and port), followed by
// "/…" when anything else was cut. For a caller that knows where an address ends.
std::string address_for_log(std::string_view address);

// The longest line the log writes, in bytes; a longer one is cut on a character boundary and
// ends in "…".
inline constexpr std::size_t kMaxLineBytes = 4096;

// How `sanitize` shapes a line; the defaults are the log's own lines.
struct LineForm {
    // The longest result, in bytes. A longer one is cut between two characters (an escape counts
    // as one character) and ends in "…", all within the bound.
    std::size_t max_bytes = kMaxLineBytes;
    // Past this many bytes the text is not looked at (the line then ends in "…"), for callers
    // that must stay cheap whatever size of text they are handed.
    std::size_t read_bytes = std::string_view::npos;
    // Line end, return and tab as \n \r \t; as \x0a \x0d \x09 like every other control when false.
    bool named_escapes = true;
};

// `text` as the log writes it, for text from outside (a library's own log lines): addresses cut
// as above, control characters (C0, DEL, C1, the bidirectional overrides and isolates) and
// bytes that are not UTF-8 escaped as \n \r \t \xHH \uHHHH, and bounded as `form` says.
std::string sanitize(std::string_view text, const LineForm& form = {});

// A component's writer: Logger kLog("storage"); kLog.warning("could not open {}", what);
class Logger {
public:
    explicit constexpr Logger(std::string_view tag) : tag_(tag) {}

    std::string_view tag() const { return tag_; }

    void debug(std::string_view text) const { write(tag_, Level::Debug, text); }
    void info(std::string_view text) const { write(tag_, Level::Info, text); }
    void warning(std::string_view text) const { write(tag_, Level::Warning, text); }
    void error(std::string_view text) const { write(tag_, Level::Error, text); }

    template <class... Args>
        requires(sizeof...(Args) > 0)
    void debug(fmt::format_string<Args...> format, Args&&... args) const {
        if (enabled(Level::Debug)) write(tag_, Level::Debug, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    void info(fmt::format_string<Args...> format, Args&&... args) const {
        if (enabled(Level::Info)) write(tag_, Level::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    void warning(fmt::format_string<Args...> format, Args&&... args) const {
        if (enabled(Level::Warning)) write(tag_, Level::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    void error(fmt::format_string<Args...> format, Args&&... args) const {
        if (enabled(Level::Error)) write(tag_, Level::Error, fmt::format(format, std::forward<Args>(args)...));
    }

private:
    std::string_view tag_;
};

} // namespace nortavine::log
