#include "adapters/xmltv.hpp"

#include "nortavine/text/unicode.hpp"

#include <expat.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace nortavine::live_tv {

namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxText = 64 * 1024;          // per title, description, category or name
constexpr std::size_t kMaxChannels = 200'000;
constexpr std::size_t kMaxNames = 16;
constexpr std::size_t kMaxProgrammes = 4'000'000;
constexpr std::size_t kMaxEntityName = 40;

// ---------------------------------------------------------------- files

class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(std::FILE* file) : file_(file) {}
    ~FileByteSource() override { std::fclose(file_); }
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    std::expected<std::size_t, std::string> read(char* buffer, std::size_t capacity) override {
        if (!unread_.empty()) {
            const std::size_t n = std::min(capacity, unread_.size());
            std::memcpy(buffer, unread_.data(), n);
            unread_.erase(0, n);
            return n;
        }
        const std::size_t n = std::fread(buffer, 1, capacity, file_);
        if (n == 0 && std::ferror(file_)) return std::unexpected(std::string("the file could not be read"));
        return n;
    }
    // Bytes read ahead that the next read hands out first.
    void unread(std::string bytes) { unread_ = std::move(bytes) + unread_; }

private:
    std::FILE* file_;
    std::string unread_;
};

class GzipByteSource final : public ByteSource {
public:
    explicit GzipByteSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)), input_(kChunk, '\0') {
        stream_.zalloc = Z_NULL;
        stream_.zfree = Z_NULL;
        stream_.opaque = Z_NULL;
        ready_ = inflateInit2(&stream_, 15 + 16) == Z_OK;
    }
    ~GzipByteSource() override {
        if (ready_) inflateEnd(&stream_);
    }
    GzipByteSource(const GzipByteSource&) = delete;
    GzipByteSource& operator=(const GzipByteSource&) = delete;

    std::expected<std::size_t, std::string> read(char* buffer, std::size_t capacity) override {
        if (!ready_) return std::unexpected(std::string("the decompressor could not start"));
        if (finished_) return 0;
        stream_.next_out = reinterpret_cast<Bytef*>(buffer);
        stream_.avail_out = static_cast<uInt>(capacity);
        while (stream_.avail_out == capacity) {
            if (stream_.avail_in == 0) {
                auto got = inner_->read(input_.data(), input_.size());
                if (!got) return std::unexpected(std::move(got.error()));
                if (*got == 0) {
                    if (member_started_) return std::unexpected(std::string("incomplete deflate stream"));
                    finished_ = true;
                    return 0;
                }
                stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
                stream_.avail_in = static_cast<uInt>(*got);
            }
            member_started_ = true;
            const int rc = inflate(&stream_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                // Another gzip member may follow; a file ends after any whole member.
                member_started_ = false;
                if (inflateReset(&stream_) != Z_OK) return std::unexpected(std::string("corrupt deflate stream"));
                continue;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) return std::unexpected(std::string("corrupt deflate stream"));
        }
        return capacity - stream_.avail_out;
    }

private:
    std::unique_ptr<ByteSource> inner_;
    std::string input_;
    z_stream stream_{};
    bool ready_ = false;
    bool finished_ = false;
    bool member_started_ = false;
};

// ---------------------------------------------------------------- text made safe for XML

bool is_latin1_name(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return lower == "iso-8859-1" || lower == "iso8859-1" || lower == "latin1" || lower == "latin-1" ||
           lower == "l1" || lower == "iso_8859-1" || lower == "windows-1252" || lower == "cp1252";
}

// The encoding named by the XML declaration at the start of the text, if any.
std::string_view declared_encoding(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    if (!head.starts_with("<?xml")) return {};
    const auto end = head.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view declaration = head.substr(0, end);
    const auto at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    std::string_view rest = declaration.substr(at + 8);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '=' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) return {};
    const char quote = rest.front();
    rest.remove_prefix(1);
    return rest.substr(0, rest.find(quote));
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool allowed_control(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Length of the well-formed UTF-8 sequence at `at`; 0 when ill-formed (then `bad` is the
// length of its maximal well-formed prefix, at least 1); -1 when it is cut off by the end.
int sequence_length(std::string_view text, std::size_t at, std::size_t& bad) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    int need = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 1;
    else if (b0 == 0xE0) need = 2, low = 0xA0;
    else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) need = 2;
    else if (b0 == 0xED) need = 2, high = 0x9F;
    else if (b0 == 0xF0) need = 3, low = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) need = 3;
    else if (b0 == 0xF4) need = 3, high = 0x8F;
    else {
        bad = 1;
        return 0;
    }
    for (int i = 1; i <= need; ++i) {
        if (at + static_cast<std::size_t>(i) >= text.size()) return -1;
        const auto b = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) {
            bad = static_cast<std::size_t>(i);
            return 0;
        }
    }
    return need + 1;
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool valid_xml_char(std::uint64_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool keep_reference(std::string_view name) {
    if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos") return true;
    if (name.size() < 2 || name[0] != '#') return false;
    std::uint64_t value = 0;
    std::string_view digits = name.substr(1);
    int base = 10;
    if (digits.front() == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 8) return false;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return false;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    return valid_xml_char(value);
}

// Turns raw guide bytes into UTF-8 the XML reader accepts, chunk by chunk. Text that needs no
// change is handed on as it is; a copy is made only from the first change on.
class SafeText {
public:
    std::string_view feed(std::string_view chunk, bool last) {
        if (first_) {
            first_ = false;
            latin1_ = is_latin1_name(declared_encoding(chunk.substr(0, 512)));
        }
        std::string_view data = chunk;
        if (!raw_carry_.empty()) {
            joined_.swap(raw_carry_);
            raw_carry_.clear();
            joined_.append(chunk);
            data = joined_;
        }
        std::string_view text = latin1_ ? decode_latin1(data) : repair_utf8(data, last);
        if (!text_carry_.empty()) {
            combined_.swap(text_carry_);
            text_carry_.clear();
            combined_.append(text);
            text = combined_;
        }
        return filter_references(text, last);
    }

private:
    std::string_view decode_latin1(std::string_view data) {
        decoded_.clear();
        for (char ch : data) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 && !allowed_control(c)) decoded_ += kReplacement;
            else if (c < 0x80) decoded_.push_back(ch);
            else {
                decoded_.push_back(static_cast<char>(0xC0 | (c >> 6)));
                decoded_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        return decoded_;
    }

    // Skips plain ASCII (0x20 to 0x7F) eight bytes at a time.
    static std::size_t skip_plain(std::string_view data, std::size_t at) {
        while (at + 8 <= data.size()) {
            std::uint64_t word;
            std::memcpy(&word, data.data() + at, 8);
            const std::uint64_t high = word & 0x8080808080808080ULL;
            const std::uint64_t low = (word - 0x2020202020202020ULL) & ~word & 0x8080808080808080ULL;
            if (high | low) break;
            at += 8;
        }
        while (at < data.size()) {
            const auto c = static_cast<unsigned char>(data[at]);
            if (c < 0x20 || c >= 0x80) break;
            ++at;
        }
        return at;
    }

    std::string_view repair_utf8(std::string_view data, bool last) {
        bool copying = false;
        std::size_t run = 0; // start of bytes not yet copied
        std::size_t at = 0;
        auto start_copy = [&](std::size_t upto) {
            if (!copying) {
                copying = true;
                decoded_.clear();
            }
            decoded_.append(data.substr(run, upto - run));
        };
        while ((at = skip_plain(data, at)) < data.size()) {
            const auto c = static_cast<unsigned char>(data[at]);
            if (c < 0x20) {
                if (allowed_control(c)) {
                    ++at;
                    continue;
                }
                start_copy(at);
                decoded_ += kReplacement;
                run = ++at;
                continue;
            }
            std::size_t bad = 0;
            const int length = sequence_length(data, at, bad);
            if (length > 0) {
                at += static_cast<std::size_t>(length);
                continue;
            }
            if (length < 0 && !last) {
                // A character cut off by the chunk's end waits for the next chunk.
                raw_carry_.assign(data.substr(at));
                if (!copying) return data.substr(0, at);
                decoded_.append(data.substr(run, at - run));
                return decoded_;
            }
            start_copy(at);
            decoded_ += kReplacement;
            at += length < 0 ? data.size() - at : bad;
            run = at;
        }
        if (!copying) return data;
        decoded_.append(data.substr(run));
        return decoded_;
    }

    std::string_view filter_references(std::string_view text, bool last) {
        bool copying = false;
        std::size_t run = 0;
        std::size_t at = 0;
        auto copy_to = [&](std::size_t upto) {
            if (!copying) {
                copying = true;
                out_.clear();
            }
            out_.append(text.substr(run, upto - run));
        };
        while ((at = text.find('&', at)) != std::string_view::npos) {
            const std::size_t amp = at;
            std::size_t end = amp + 1;
            while (end < text.size() && end - amp <= kMaxEntityName && (is_name_char(text[end]) || text[end] == '#'))
                ++end;
            if (end >= text.size() && !last && end - amp <= kMaxEntityName) {
                // The reference may go on in the next chunk.
                text_carry_.assign(text.substr(amp));
                if (!copying) return text.substr(0, amp);
                copy_to(amp);
                return out_;
            }
            if (end < text.size() && text[end] == ';' && end > amp + 1) {
                if (!keep_reference(text.substr(amp + 1, end - amp - 1))) {
                    copy_to(amp); // the reference is dropped
                    run = end + 1;
                }
                at = end + 1;
            } else {
                // A bare '&' stays: the XML reader stops there, as it must.
                at = amp + 1;
            }
        }
        if (!copying) return text;
        out_.append(text.substr(run));
        return out_;
    }

    bool first_ = true;
    bool latin1_ = false;
    std::string raw_carry_;  // the start of a character cut off by the chunk's end
    std::string text_carry_; // the start of a reference cut off by the chunk's end
    std::string joined_;
    std::string combined_;
    std::string decoded_;
    std::string out_;
};

// ---------------------------------------------------------------- the event loop

class Pass {
public:
    virtual ~Pass() = default;
    virtual void start(const char* name, const char** attributes) = 0;
    virtual void end(const char* name, bool empty) = 0;
    virtual void text(std::string_view text) = 0;
    bool stop = false;
};

struct Driver {
    XML_Parser parser = nullptr;
    Pass* pass = nullptr;
    std::size_t depth = 0;
    bool in_cdata = false;
};

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& driver = *static_cast<Driver*>(data);
    if (++driver.depth > kMaxDepth || driver.pass->stop) {
        XML_StopParser(driver.parser, XML_FALSE);
        return;
    }
    driver.pass->start(name, attributes);
}

void on_end(void* data, const XML_Char* name) {
    auto& driver = *static_cast<Driver*>(data);
    --driver.depth;
    // An empty-element tag ends with no bytes of its own.
    driver.pass->end(name, XML_GetCurrentByteCount(driver.parser) == 0);
    if (driver.pass->stop) XML_StopParser(driver.parser, XML_FALSE);
}

void on_text(void* data, const XML_Char* text, int length) {
    auto& driver = *static_cast<Driver*>(data);
    if (driver.in_cdata) return;
    driver.pass->text(std::string_view(text, static_cast<std::size_t>(length)));
}

void on_cdata_start(void* data) { static_cast<Driver*>(data)->in_cdata = true; }
void on_cdata_end(void* data) { static_cast<Driver*>(data)->in_cdata = false; }

void run_pass(ByteSource& source, Pass& pass) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) return;
    Driver driver{parser, &pass};
    XML_SetUserData(parser, &driver);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetCdataSectionHandler(parser, on_cdata_start, on_cdata_end);
    SafeText safe;
    std::string buffer(kChunk, '\0');
    std::uint64_t total = 0;
    while (true) {
        auto got = source.read(buffer.data(), buffer.size());
        const bool failed = !got;
        const std::size_t n = failed ? 0 : *got;
        total += n;
        if (total > kMaxGuideTextBytes) break;
        const bool last = failed || n == 0;
        const std::string_view text = safe.feed(std::string_view(buffer.data(), n), last);
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK)
            break;
        if (last) break;
    }
    XML_ParserFree(parser);
}

const char* attribute(const char** attributes, std::string_view name) {
    const char* found = nullptr;
    for (const char** a = attributes; *a; a += 2)
        if (name == a[0]) found = a[1];
    return found;
}

void append_capped(std::string& buffer, std::string_view text) {
    if (buffer.size() >= kMaxText) return;
    buffer.append(text.substr(0, kMaxText - buffer.size()));
}

std::optional<std::string> trimmed_or_none(const std::string& text) {
    std::string_view trimmed = trim_space(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

class ProgrammePass final : public Pass {
public:
    ProgrammePass(const KeySet& wanted, std::int64_t now)
        : wanted_(wanted), low_(now - kGuideReadWindow), high_(now + kGuideReadWindow) {}

    void start(const char* name, const char** attributes) override {
        const std::string_view tag(name);
        if (tag == "programme") {
            open_ = false;
            selected_ = nullptr;
            title_.clear();
            description_.clear();
            category_.clear();
            const char* channel = attribute(attributes, "channel");
            const char* start = attribute(attributes, "start");
            const char* stop_text = attribute(attributes, "stop");
            if (!channel || !start || !stop_text || wanted_.empty()) return;
            auto key = wanted_.find(std::string_view(channel));
            if (key == wanted_.end()) return;
            auto from = parse_guide_time(start);
            auto to = parse_guide_time(stop_text);
            if (!from || !to || !(*to > low_) || !(*from < high_)) return;
            open_ = true;
            key_ = channel;
            start_ = *from;
            stop_ = *to;
            return;
        }
        selected_ = nullptr;
        if (!open_) return;
        if (tag == "title" && title_.empty()) selected_ = &title_;
        else if (tag == "desc" && description_.empty()) selected_ = &description_;
        else if (tag == "category" && category_.empty()) selected_ = &category_;
    }

    void end(const char* name, bool) override {
        selected_ = nullptr;
        if (!open_ || std::string_view(name) != "programme") return;
        open_ = false;
        auto title = trimmed_or_none(title_);
        if (!title) return;
        programmes.push_back(Programme{key_, start_, stop_, std::move(*title), trimmed_or_none(description_),
                                       trimmed_or_none(category_)});
        if (programmes.size() >= kMaxProgrammes) stop = true;
    }

    void text(std::string_view text) override {
        if (selected_) append_capped(*selected_, text);
    }

    std::vector<Programme> programmes;

private:
    const KeySet& wanted_;
    std::int64_t low_, high_;
    bool open_ = false;
    std::string key_;
    std::int64_t start_ = 0, stop_ = 0;
    std::string title_, description_, category_;
    std::string* selected_ = nullptr;
};

class ChannelPass final : public Pass {
public:
    void start(const char* name, const char** attributes) override {
        const std::string_view tag(name);
        if (tag == "channel") {
            in_channel_ = false;
            collecting_ = false;
            const char* id = nullptr;
            for (const char** a = attributes; *a; a += 2)
                if (std::string_view(a[0]) == "id") {
                    id = a[1];
                    break;
                }
            if (!id) return;
            std::string_view trimmed = trim_space(id);
            if (trimmed.empty() || trimmed.size() > kMaxText) return;
            if (channels.size() >= kMaxChannels) {
                stop = true;
                return;
            }
            channels.push_back(XmltvChannel{std::string(trimmed), {}});
            in_channel_ = true;
            return;
        }
        if (tag == "display-name" && in_channel_) {
            collecting_ = true;
            name_.clear();
        }
    }

    void end(const char* name, bool empty) override {
        const std::string_view tag(name);
        if (tag == "display-name" && collecting_) {
            collecting_ = false;
            auto& names = channels.back().names;
            if (auto trimmed = trimmed_or_none(name_); trimmed && names.size() < kMaxNames)
                names.push_back(std::move(*trimmed));
        } else if (tag == "channel") {
            // An empty-element channel tag lists no channel.
            if (in_channel_ && empty) channels.pop_back();
            in_channel_ = false;
            collecting_ = false;
        }
    }

    void text(std::string_view text) override {
        if (collecting_) append_capped(name_, text);
    }

    std::vector<XmltvChannel> channels;

private:
    bool in_channel_ = false;
    bool collecting_ = false;
    std::string name_;
};

std::optional<int> two_digits(std::string_view text) {
    // A sign inside the pair is read as part of the number, as a decimal parse would.
    if (text.size() != 2) return std::nullopt;
    if (text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9') return (text[0] - '0') * 10 + (text[1] - '0');
    if ((text[0] == '+' || text[0] == '-') && text[1] >= '0' && text[1] <= '9')
        return text[0] == '-' ? -(text[1] - '0') : text[1] - '0';
    return std::nullopt;
}

} // namespace

std::expected<std::size_t, std::string> MemoryByteSource::read(char* buffer, std::size_t capacity) {
    const std::size_t n = std::min(capacity, data_.size() - at_);
    std::memcpy(buffer, data_.data() + at_, n);
    at_ += n;
    return n;
}

std::expected<std::unique_ptr<ByteSource>, std::string> open_guide_file(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::unexpected(std::string(std::strerror(errno)));
    auto raw = std::make_unique<FileByteSource>(file);
    char head[2];
    auto got = raw->read(head, sizeof head);
    if (!got) return std::unexpected(std::move(got.error()));
    std::string first(head, *got);
    const bool gzip = first.size() == 2 && static_cast<unsigned char>(first[0]) == 0x1F &&
                      static_cast<unsigned char>(first[1]) == 0x8B;
    raw->unread(std::move(first));
    if (gzip) return std::make_unique<GzipByteSource>(std::move(raw));
    return std::unique_ptr<ByteSource>(std::move(raw));
}

std::vector<Programme> read_guide_programmes(ByteSource& source, const KeySet& wanted, std::int64_t now) {
    ProgrammePass pass(wanted, now);
    if (!wanted.empty()) run_pass(source, pass);
    return std::move(pass.programmes);
}

std::vector<XmltvChannel> read_guide_channels(ByteSource& source) {
    ChannelPass pass;
    run_pass(source, pass);
    return std::move(pass.channels);
}

std::optional<std::int64_t> parse_guide_time(std::string_view text) {
    text = trim_space(text);
    if (text.size() < 14) return std::nullopt;
    for (std::size_t i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        std::int64_t value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const std::int64_t days = days_from_civil(number(0, 4), number(4, 2), number(6, 2));
    std::int64_t value = days * 86400 + number(8, 2) * 3600 + number(10, 2) * 60 + number(12, 2);
    std::string_view rest = trim_space(text.substr(14));
    if (rest.size() < 5 || (rest[0] != '+' && rest[0] != '-')) return value;
    // Byte 5 must start a character of its own.
    if (rest.size() > 5 && (static_cast<unsigned char>(rest[5]) & 0xC0) == 0x80) return value;
    auto hours = two_digits(rest.substr(1, 2));
    auto minutes = two_digits(rest.substr(3, 2));
    if (!hours || !minutes) return std::nullopt;
    const std::int64_t sign = rest[0] == '+' ? 1 : -1;
    return value - sign * (*hours * 3600 + *minutes * 60);
}

} // namespace nortavine::live_tv
