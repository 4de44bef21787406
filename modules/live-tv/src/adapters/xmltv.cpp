/*
 * Turns an XMLTV guide, plain or gzip-compressed, into a list of programmes or of channels without
 * holding the whole document in memory. Bytes flow from a ByteSource into XmlReader, which finds
 * tags and text and calls start, text and end on a Pass; the two passes keep what their caller
 * needs and count the bytes it takes. A pass receives views into the reader's buffer or its
 * scratch strings, so it must copy what it keeps. A pass ends the read by setting stop, which
 * counts as a normal end. A fault ends it as well, but what was gathered before the fault is still
 * returned.
 */
#include "adapters/xmltv.hpp"
#include "adapters/requests.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/text/shown_text.hpp"
#include "nortavine/text/unicode.hpp"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <span>

namespace nortavine::live_tv {

namespace {

constexpr log::Logger kLog("live-tv");

// Serves both as the gzip input buffer and as the reader's first buffer size. The reader doubles
// its buffer up to kMaxTag: five doublings take 256 KiB to 8 MiB.
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxChannels = 200'000;
constexpr std::size_t kMaxNames = 16;
// Bounds how far an '&' is followed in search of its ';', and with it how many bytes of an
// unfinished reference are carried from one read to the next.
constexpr std::size_t kMaxEntityName = 40;

// ---------------------------------------------------------------- files

class FileByteSource final : public ByteSource {
public:
    // Takes ownership of the open file, which the destructor closes. Copying is deleted because a
    // second owner would close it again.
    explicit FileByteSource(std::FILE* file) : file_(file) {}
    ~FileByteSource() override { std::fclose(file_); }
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // Returning 0 means the end of the source; a count below capacity does not. Pushed-back bytes
    // are handed out on their own, without topping up from the file, so a caller that needs a
    // certain number of bytes has to loop, as XmlReader::run and need do.
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t capacity) override {
        if (!unread_.empty()) {
            const std::size_t n = std::min(capacity, unread_.size());
            std::memcpy(buffer, unread_.data(), n);
            unread_.erase(0, n);
            return n;
        }
        const std::size_t n = std::fread(buffer, 1, capacity, file_);
        // A read that failed after giving some bytes returns those first. The error flag stays set
        // on the file, so the failure is reported by the next call that gets nothing.
        if (n == 0 && std::ferror(file_)) return std::unexpected(std::string("the file could not be read"));
        return n;
    }
    // Bytes read ahead that the next read hands out first.
    void unread(std::string bytes) { unread_ = std::move(bytes) + unread_; }

private:
    std::FILE* file_;
    std::string unread_;
};

// Inflates a gzip stream pulled from another source, which it owns. It keeps the read contract of
// ByteSource: at least one byte, or 0 at the end, or an error text. The state between calls lives
// in stream_, whose next_in points into input_, so the object must not be copied.
class GzipByteSource final : public ByteSource {
public:
    explicit GzipByteSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)), input_(kChunk, '\0') {
        stream_.zalloc = Z_NULL;
        stream_.zfree = Z_NULL;
        stream_.opaque = Z_NULL;
        // Window bits of 15 allow the largest deflate window, and adding 16 makes zlib expect a
        // gzip header and trailer instead of the zlib ones. The result is kept because a
        // constructor cannot return an error; read reports it and the destructor skips inflateEnd
        // when it failed.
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
        // Loops until at least one byte has come out. Inflate can use up input without giving
        // output, for instance while it reads a header, and returning 0 then would look like the
        // end of the guide to the caller.
        while (stream_.avail_out == capacity) {
            // Input left from the last call is used up before more is read, because the output
            // buffer may have filled in the middle of input_.
            if (stream_.avail_in == 0) {
                auto got = inner_->read(input_.data(), input_.size());
                if (!got) return std::unexpected(std::move(got.error()));
                if (*got == 0) {
                    // The source may end only between members. Ending inside one means the file
                    // was cut short, while ending after a whole member, or before the first, is a
                    // normal end.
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
                // The reset leaves next_in and avail_in alone, so bytes already read after the
                // finished member are taken as the start of the next one.
                if (inflateReset(&stream_) != Z_OK) return std::unexpected(std::string("corrupt deflate stream"));
                continue;
            }
            // Z_BUF_ERROR only says that no progress was possible with the present input; the loop
            // then fetches more. Other codes cannot be recovered from.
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

// ---------------------------------------------------------------- characters

bool is_latin1_name(std::string_view name) {
    // Only ASCII letters are folded to lower case, and the whole name must match. A name not in
    // this list leaves the document to be read as UTF-8.
    std::string lower;
    for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return lower == "iso-8859-1" || lower == "iso8859-1" || lower == "latin1" || lower == "latin-1" ||
           lower == "l1" || lower == "iso_8859-1" || lower == "windows-1252" || lower == "cp1252";
}

// The encoding named by the XML declaration at the start of the text, if any.
std::string_view declared_encoding(std::string_view head) {
    // The result is a view into head, or empty when there is no complete declaration. For <?xml
    // version="1.0" encoding="ISO-8859-1"?> the search stops at the word, passes over '=' and
    // blanks, takes the quote character found there and returns the text up to the same quote.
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

// Any byte from 0x80 up counts as a name character, so names in UTF-8 or Latin-1 pass without
// being decoded. Names are compared byte by byte later on, for which this is enough.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Leaves out zero, most control characters and the surrogates, so append_utf8 is given only code
// points that UTF-8 can encode. The wide parameter lets a too large number be refused before it is
// narrowed to char32_t.
bool valid_xml_char(std::uint64_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// What a reference stands for, given its name (between '&' and ';'): the five predefined
// entities and well-formed character references of XML characters; any other name stands for
// nothing, so no declared entity is ever expanded.
void append_reference(std::string& out, std::string_view name) {
    if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "amp") out.push_back('&');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    if (name.size() < 2 || name[0] != '#') return;
    std::uint64_t value = 0;
    std::string_view digits = name.substr(1);
    int base = 10;
    if (digits.front() == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    // Eight digits at most keep the sum far below the 64-bit limit: the largest hexadecimal value
    // is 0xFFFFFFFF. Longer numbers give nothing, even if the extra digits are leading zeros.
    if (digits.empty() || digits.size() > 8) return;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return;
        // For "#x41" the digits 4 and 1 give 4 * 16 + 1 = 65, which is 'A'. For "#65" base 10
        // gives the same value.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    if (valid_xml_char(value)) append_utf8(out, static_cast<char32_t>(value));
}

// The end of the reference that starts with the '&' at `amp` (the index of its ';'), when
// its name is complete within `text`: up to kMaxEntityName name characters or '#', then ';'.
enum class Reference { Complete, Cut, Malformed };
// For "&amp;" with amp at 0, end stops at 4 and the result is Complete. With only "&am" in the
// text, end reaches the text's size and the result is Cut, which tells the caller that more bytes
// may finish it. An '&' followed by a blank, or directly by ';', is Malformed.
Reference reference_end(std::string_view text, std::size_t amp, std::size_t& end) {
    end = amp + 1;
    while (end < text.size() && end - amp <= kMaxEntityName && (is_name_char(text[end]) || text[end] == '#')) ++end;
    if (end >= text.size()) return end - amp <= kMaxEntityName ? Reference::Cut : Reference::Malformed;
    if (text[end] != ';' || end == amp + 1) return Reference::Malformed;
    return Reference::Complete;
}

// Raw document text (references checked already) to UTF-8: references replaced, line ends
// made line feeds, control characters XML does not allow and bytes that are not UTF-8 made
// U+FFFD (or every byte read as ISO-8859-1). In an attribute value white space becomes a space.
void decode_text(std::string_view raw, bool latin1, bool attribute, std::string& out) {
    // Each round copies a stretch of plain bytes in one go and then deals with the one byte that
    // stopped it. The stop condition must match plain_text, which callers use to skip this
    // function altogether.
    std::size_t at = 0;
    while (at < raw.size()) {
        std::size_t plain = at;
        while (plain < raw.size()) {
            const auto c = static_cast<unsigned char>(raw[plain]);
            if (c < 0x20 || c >= 0x80 || c == '&') break;
            ++plain;
        }
        out.append(raw.substr(at, plain - at));
        at = plain;
        if (at >= raw.size()) break;
        const auto c = static_cast<unsigned char>(raw[at]);
        if (c == '&') {
            std::size_t end = 0;
            if (reference_end(raw, at, end) != Reference::Complete) { // never: checked while scanning
                at += 1;
                continue;
            }
            // The replaced character goes straight to the output and is not looked at again. So
            // "&amp;lt;" becomes "&lt;" and not '<', and "&#10;" in an attribute stays a line feed
            // although a raw one becomes a space.
            append_reference(out, raw.substr(at + 1, end - at - 1));
            at = end + 1;
        } else if (c == '\r') {
            out.push_back(attribute ? ' ' : '\n');
            // A carriage return and line feed pair is one line end, so it gives one character:
            // "a\r\nb" becomes "a\nb" in text and "a b" in an attribute.
            at += at + 1 < raw.size() && raw[at + 1] == '\n' ? 2 : 1;
        } else if (c == '\n' || c == '\t') {
            out.push_back(attribute ? ' ' : static_cast<char>(c));
            ++at;
        } else if (c < 0x20) {
            out += kReplacement;
            ++at;
        } else if (latin1) {
            // ISO-8859-1 bytes equal their code points, so 0xE9 becomes U+00E9, written as two
            // UTF-8 bytes.
            append_utf8(out, static_cast<char32_t>(c));
            ++at;
        } else {
            std::size_t bad = 0;
            // A valid sequence is copied whole. For an invalid one, bad is the number of bytes
            // that a single U+FFFD stands for.
            const std::size_t length = utf8_sequence_length(raw, at, bad);
            if (length > 0) {
                out.append(raw.substr(at, length));
                at += length;
            } else {
                out += kReplacement;
                at += bad;
            }
        }
    }
}

// Whether the raw text reads the same decoded (nothing to replace or repair).
bool plain_text(std::string_view raw) {
    // Line feeds and tabs count as not plain because an attribute turns them into spaces, so text
    // of several lines takes the decoding path.
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x80 || c == '&') return false;
    }
    return true;
}

// ---------------------------------------------------------------- the XML reader

struct RawAttribute {
    std::string_view name;
    std::string_view value; // as written, references and all
};

// What XmlReader calls while it reads. Each start is followed by an end for the same element
// unless the read stops before it; a self-closing tag gets both at once, with empty set. One
// element's text may come in several calls, since comments, CDATA sections and child elements
// split it. The name and attribute views are good only during the call.
class Pass {
public:
    virtual ~Pass() = default;
    virtual void start(std::string_view name, std::span<const RawAttribute> attributes) = 0;
    virtual void end(std::string_view name, bool empty) = 0;
    // Decoded text of the element; called only while collecting().
    virtual void text(std::string_view text) = 0;
    virtual bool collecting() const = 0;
    // Set by the reader before the first callback, from the XML declaration; value and the
    // reader's text decoding both go by it.
    bool latin1 = false;
    // Looked at by the reader between pieces of markup. The call in progress still finishes, so
    // after setting this in start a pass can still get the end of a self-closing tag.
    bool stop = false;

    // The attribute's value decoded, through `scratch` when it needs a change.
    std::string_view value(std::string_view raw, std::string& scratch) const {
        // The result views either the reader's buffer or scratch, so it lasts only until scratch
        // is used again or the callback returns. Two values needed at the same time must use two
        // scratch strings.
        if (plain_text(raw)) return raw;
        scratch.clear();
        decode_text(raw, latin1, true, scratch);
        return scratch;
    }
};

constexpr std::size_t kMaxTag = 8 * 1024 * 1024;        // the longest tag read whole
constexpr std::size_t kMaxRawText = 256 * 1024;         // raw bytes kept of a text run split by reads
constexpr std::size_t kMaxAttributes = 256;

// A streaming XML reader over a byte source: tags are read whole from a buffer of pieces of
// the source, texts are handed on only while the pass collects them, and comments, processing
// instructions, CDATA sections and the document type (with any internal subset) are skipped
// without being kept. Well-formedness faults end the read; nothing recurses.
class XmlReader {
public:
    XmlReader(ByteSource& source, Pass& pass) : source_(source), pass_(pass), buffer_(kChunk) {}

    // Reads to the end, a fault or the pass's stop; the fault, if any.
    std::optional<std::string> run() {
        // A source may give fewer bytes than asked, so reading goes on until 512 are there or the
        // source ends. The encoding has to be known before any text is decoded, and it is looked
        // for in these first bytes only.
        while (end_ < 512 && fill()) {
        }
        if (end_ - pos_ >= 3 && std::string_view(buffer_.data() + pos_, 3) == "\xEF\xBB\xBF") pos_ += 3;
        pass_.latin1 = is_latin1_name(declared_encoding(view(pos_, std::min(end_, pos_ + 512))));
        while (!pass_.stop) {
            // The two calls alternate: read_text leaves pos_ on a '<' or at the end, and
            // read_markup leaves it just after one piece of markup.
            if (auto fault = read_text()) return fault;
            if (pos_ >= end_) break; // the end of the source
            if (auto fault = read_markup()) return fault;
        }
        if (pass_.stop) return std::nullopt; // a cap was reached: what was read is the answer
        // A read error or the size cap also looks like the end of the source to the loop, so it is
        // reported ahead of the unclosed elements it would leave behind.
        if (source_fault_) return source_fault_;
        if (depth_ > 0) return std::string("the document ends inside an element");
        if (!root_seen_) return std::string("no element found");
        return std::nullopt;
    }

    // Position in the source as the reader sees it, so for a gzip file it counts decompressed
    // bytes. consumed_ holds what has been moved out of the front of the buffer.
    std::uint64_t offset() const { return consumed_ + pos_; }

private:
    std::string_view view(std::size_t from, std::size_t to) const { return {buffer_.data() + from, to - from}; }

    // Moves the bytes from `keep` on to the front and reads more after them; false when
    // nothing more came (the end, a read fault or the size cap).
    bool more(std::size_t keep) {
        // Every view and index into buffer_ is out of date after this call, as the bytes may shift
        // and the vector may be reallocated. Callers take their pointers again and restart from
        // pos_, which is shifted along with the data.
        if (eof_) return false;
        if (keep > 0) {
            std::memmove(buffer_.data(), buffer_.data() + keep, end_ - keep);
            end_ -= keep;
            pos_ -= std::min(pos_, keep);
            consumed_ += keep;
        }
        // The buffer is full even after the front was dropped, so the bytes in use are one
        // unfinished tag. It grows by doubling until it reaches kMaxTag, where the read ends with
        // a fault.
        if (end_ == buffer_.size()) {
            if (buffer_.size() >= kMaxTag) {
                source_fault_ = "a tag longer than " + std::to_string(kMaxTag) + " bytes";
                eof_ = true;
                return false;
            }
            buffer_.resize(buffer_.size() * 2);
        }
        return fill();
    }

    bool fill() {
        if (eof_) return false;
        auto got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (!got) {
            source_fault_ = std::move(got.error());
            eof_ = true;
            return false;
        }
        if (*got == 0) {
            eof_ = true;
            return false;
        }
        total_ += *got;
        // The total counts what the source delivers, which is after decompression, so a small gzip
        // file that unpacks to a huge text is stopped too. The piece that passes the limit is not
        // added to the buffer.
        if (total_ > kMaxGuideTextBytes) {
            source_fault_ = "the guide is larger than " + std::to_string(kMaxGuideTextBytes) + " bytes";
            eof_ = true;
            return false;
        }
        end_ += *got;
        return true;
    }

    std::optional<std::string> fault(std::string reason) {
        // Marking the end here keeps any later call from reading more of the source after a fault.
        eof_ = true;
        return reason;
    }

    // Text up to the next '<' (pos_ then stands on it) or the end of the source.
    std::optional<std::string> read_text() {
        bool split = false; // the run began before the buffer's current bytes
        run_.clear();
        while (true) {
            // Taken afresh in each round because more() at the bottom of the loop may have moved
            // or reallocated the buffer.
            const char* base = buffer_.data();
            const void* lt = pos_ < end_ ? std::memchr(base + pos_, '<', end_ - pos_) : nullptr;
            const std::size_t stop = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - base) : end_;
            const std::string_view window = view(0, stop);
            std::size_t done = stop; // bytes of the run checked
            // References are checked in text that no pass collects as well, so whether a document
            // is well formed does not depend on which pass reads it.
            for (std::size_t at = pos_; at < stop;) {
                const void* amp = std::memchr(base + at, '&', stop - at);
                if (!amp) break;
                const std::size_t a = static_cast<std::size_t>(static_cast<const char*>(amp) - base);
                std::size_t close = 0;
                const Reference kind = reference_end(window, a, close);
                if (kind == Reference::Complete) {
                    at = close + 1;
                    continue;
                }
                // An unfinished reference may continue only if the text itself was cut by the
                // read. With a '<' ahead, or at the end of the source, no more bytes can complete
                // it. For "Tom &am" the bytes before '&' are taken now, and "&am" stays to be
                // joined with the next piece.
                if (kind == Reference::Cut && !lt && !eof_) {
                    done = a; // read on: the reference goes on in the next piece
                    break;
                }
                return fault("an '&' that does not start a reference");
            }
            if (depth_ == 0)
                for (std::size_t at = pos_; at < done; ++at)
                    if (!is_space(base[at])) return fault("text outside the document element");
            const bool collect = pass_.collecting();
            if (lt || (eof_ && done == end_)) {
                if (collect && (split || done > pos_)) {
                    const std::string_view raw = view(pos_, done);
                    // A run that lies wholly in the buffer is delivered without a copy; one that
                    // crossed a read was gathered in run_ first.
                    if (split) {
                        keep_raw(raw);
                        deliver(run_);
                    } else {
                        deliver(raw);
                    }
                }
                pos_ = done;
                return std::nullopt;
            }
            // The bytes are kept raw and decoded only when the run is complete, so a UTF-8
            // sequence or a line end split between two reads is put together first.
            if (collect) keep_raw(view(pos_, done));
            split = true;
            pos_ = done;
            more(done); // at the end, the loop delivers the run or finds the reference unfinished
        }
    }

    void keep_raw(std::string_view raw) {
        // Only the start of a very long run is kept; the rest is still scanned for faults but not
        // stored, which bounds the memory one text can take.
        if (run_.size() < kMaxRawText) run_.append(raw.substr(0, kMaxRawText - run_.size()));
    }

    void deliver(std::string_view raw) {
        // Plain text goes to the pass as a view of the raw bytes. Only text that needs a change is
        // written to decoded_, whose storage is reused.
        if (plain_text(raw)) {
            pass_.text(raw);
            return;
        }
        decoded_.clear();
        decode_text(raw, pass_.latin1, false, decoded_);
        pass_.text(decoded_);
    }

    // Needs `count` bytes from pos_ in the buffer; false at the end of the source.
    bool need(std::size_t count) {
        while (end_ - pos_ < count)
            if (!more(pos_)) return false;
        return true;
    }

    // The caller must have checked that prefix.size() bytes are present from pos_ on, since the
    // view is taken without looking at end_.
    bool starts(std::string_view prefix) { return view(pos_, pos_ + prefix.size()) == prefix; }

    // pos_ stands on '<'.
    std::optional<std::string> read_markup() {
        if (!need(2)) return fault("the document ends inside a tag");
        const char second = buffer_[pos_ + 1];
        if (second == '?') return skip_past(2, "?>", "the document ends inside a processing instruction");
        if (second == '!') {
            // Nine bytes tell the two longest openings, "<![CDATA[" and "<!DOCTYPE". Near the end
            // of the source fewer may remain, so each test below checks the length it needs.
            if (!need(9)) need(4);
            if (end_ - pos_ >= 4 && starts("<!--")) return skip_past(4, "-->", "the document ends inside a comment");
            if (end_ - pos_ >= 9 && starts("<![CDATA[")) {
                if (depth_ == 0) return fault("a CDATA section outside the document element");
                return skip_past(9, "]]>", "the document ends inside a CDATA section");
            }
            if (end_ - pos_ >= 9 && starts("<!DOCTYPE")) {
                if (root_seen_ || doctype_seen_) return fault("a document type in the wrong place");
                doctype_seen_ = true;
                return skip_doctype();
            }
            return fault("malformed markup");
        }
        if (second == '/') return read_end_tag();
        return read_start_tag();
    }

    // Skips to just past `terminator`, which must begin at pos_ + skip or later.
    std::optional<std::string> skip_past(std::size_t skip, std::string_view terminator, const char* unclosed) {
        // Kept as a source offset since buffer indexes shift with each read. It stops the opening
        // from serving as part of the terminator: in "<!-->" the '>' ends 5 bytes after the start,
        // but "-->" cannot end before byte 4 + 3 = 7, so the comment stays open. "<!---->" ends
        // exactly there.
        const std::uint64_t body = consumed_ + pos_ + skip; // where the terminator may begin, in the source
        const std::size_t length = terminator.size();
        std::size_t at = pos_ + skip;
        while (true) {
            const char* base = buffer_.data();
            while (at < end_) {
                // Searches for the terminator's last byte and then compares backwards, so a
                // terminator split between two reads is found once its last byte arrives.
                const void* hit = std::memchr(base + at, terminator.back(), end_ - at);
                if (!hit) break;
                const std::size_t h = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
                if (consumed_ + h + 1 >= body + length && h + 1 >= length && view(h + 1 - length, h + 1) == terminator) {
                    pos_ = h + 1;
                    return std::nullopt;
                }
                at = h + 1;
            }
            // Only the bytes that could begin the terminator are kept.
            const std::size_t keep = std::max(pos_, end_ >= length - 1 ? end_ - (length - 1) : std::size_t{0});
            const std::size_t kept = end_ - keep;
            pos_ = keep;
            if (!more(keep)) return fault(unclosed);
            // The carried bytes were searched already, so the search goes on at the first new
            // byte.
            at = kept;
        }
    }

    // The document type declaration, its internal subset included, is read over and dropped.
    std::optional<std::string> skip_doctype() {
        pos_ += 9;
        bool subset = false, after_subset = false, comment = false;
        char quote = 0;
        // The three bytes before the current one, oldest first. They are enough to recognise
        // "<!--" and "-->" across reads, as the loop drops each byte from the buffer once it is
        // read.
        char last[3] = {0, 0, 0};
        while (true) {
            if (pos_ >= end_ && !more(pos_)) return fault("the document ends inside the document type");
            const char c = buffer_[pos_++];
            // The order of these branches matters. Inside a comment a quote has no meaning, so an
            // apostrophe there must not open a string; inside a string, ']' and '>' must not end
            // anything; inside the subset, '>' ends a declaration and not the document type.
            if (comment) {
                if (c == '>' && last[1] == '-' && last[2] == '-') comment = false;
            } else if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                if (after_subset) return fault("malformed document type");
                quote = c;
            } else if (subset) {
                if (c == '-' && last[2] == '-' && last[1] == '!' && last[0] == '<') comment = true;
                else if (c == ']') {
                    subset = false;
                    after_subset = true;
                }
            } else if (c == '[') {
                if (after_subset) return fault("malformed document type");
                subset = true;
            } else if (c == '>') {
                return std::nullopt;
            } else if (after_subset && !is_space(c)) {
                return fault("malformed document type");
            }
            last[0] = last[1];
            last[1] = last[2];
            last[2] = c;
        }
    }

    std::optional<std::string> read_end_tag() {
        while (true) {
            std::size_t at = pos_ + 2;
            const std::size_t name_at = at;
            while (at < end_ && is_name_char(buffer_[at])) ++at;
            const std::size_t name_end = at;
            while (at < end_ && is_space(buffer_[at])) ++at;
            if (at >= end_) {
                // The tag is cut by the end of the buffer. Reading more keeps it from its '<' on,
                // and the loop scans it again from the start.
                if (!more(pos_)) return fault("the document ends inside a tag");
                continue;
            }
            if (buffer_[at] != '>' || name_end == name_at) return fault("malformed end tag");
            const std::string_view name = view(name_at, name_end);
            // The innermost open name runs from the last start to the end of open_names_. With
            // "tv" and "programme" open, the string is "tvprogramme" and the starts are 0 and 2,
            // so the name to match is the last 9 bytes. The depth test comes first because back()
            // needs an open element.
            if (depth_ == 0 || open_names_.size() - open_starts_.back() != name.size() ||
                std::memcmp(open_names_.data() + open_starts_.back(), name.data(), name.size()) != 0)
                return fault("mismatched end tag");
            pos_ = at + 1;
            // Called before anything is removed or read, while name still views the buffer.
            pass_.end(name, false);
            open_names_.resize(open_starts_.back());
            open_starts_.pop_back();
            if (--depth_ == 0) root_closed_ = true;
            return std::nullopt;
        }
    }

    // Cut means the tag may still be completed by more bytes, so the caller reads on and scans
    // again; Malformed means no further bytes can help.
    enum class Scan { Done, Cut, Malformed };

    // One start tag read whole from pos_: its name and attributes, and whether it closes itself.
    Scan scan_start_tag(std::string_view& name, bool& empty, std::string& why) {
        // Moves pos_ only when the whole tag was read, so a Cut result leaves it on the '<'. The
        // name and the attributes are views into the buffer and hold until the next read.
        const char* base = buffer_.data();
        std::size_t at = pos_ + 1;
        if (at >= end_) return Scan::Cut;
        if (!is_name_start(base[at])) {
            why = "malformed tag";
            return Scan::Malformed;
        }
        while (at < end_ && is_name_char(base[at])) ++at;
        name = view(pos_ + 1, at);
        attributes_.clear();
        while (true) {
            const std::size_t before = at;
            while (at < end_ && is_space(base[at])) ++at;
            if (at >= end_) return Scan::Cut;
            if (base[at] == '>') {
                empty = false;
                pos_ = at + 1;
                return Scan::Done;
            }
            if (base[at] == '/') {
                if (at + 1 >= end_) return Scan::Cut;
                if (base[at + 1] != '>') break;
                empty = true;
                pos_ = at + 2;
                return Scan::Done;
            }
            // White space must stand before each attribute: in a="1"b="2" nothing is skipped
            // between the two, at equals before, and the tag is malformed.
            if (at == before || !is_name_start(base[at])) break;
            const std::size_t attribute_at = at;
            while (at < end_ && is_name_char(base[at])) ++at;
            const std::size_t attribute_end = at;
            while (at < end_ && is_space(base[at])) ++at;
            if (at >= end_) return Scan::Cut;
            if (base[at] != '=') break;
            ++at;
            while (at < end_ && is_space(base[at])) ++at;
            if (at >= end_) return Scan::Cut;
            const char quote = base[at];
            if (quote != '"' && quote != '\'') break;
            const std::size_t value_at = at + 1;
            // Looking for the matching quote means that a '>' inside a value does not end the tag.
            const void* close = value_at < end_ ? std::memchr(base + value_at, quote, end_ - value_at) : nullptr;
            if (!close) return Scan::Cut;
            const std::size_t value_end = static_cast<std::size_t>(static_cast<const char*>(close) - base);
            const std::string_view value = view(value_at, value_end);
            if (value.find('<') != std::string_view::npos) break;
            for (std::size_t a = value.find('&'); a != std::string_view::npos; a = value.find('&', a + 1)) {
                std::size_t end = 0;
                if (reference_end(value, a, end) != Reference::Complete) {
                    why = "an '&' that does not start a reference";
                    return Scan::Malformed;
                }
            }
            const std::string_view attribute = view(attribute_at, attribute_end);
            // A plain search is enough, as a tag holds at most kMaxAttributes attributes. Refusing
            // repeats also lets the passes take the one attribute of a name without asking which
            // one counts.
            for (const auto& seen : attributes_)
                if (seen.name == attribute) {
                    why = "a repeated attribute";
                    return Scan::Malformed;
                }
            if (attributes_.size() >= kMaxAttributes) {
                why = "too many attributes";
                return Scan::Malformed;
            }
            attributes_.push_back(RawAttribute{attribute, value});
            at = value_end + 1;
        }
        why = "malformed tag";
        return Scan::Malformed;
    }

    std::optional<std::string> read_start_tag() {
        std::string_view name;
        bool empty = false;
        std::string why;
        while (true) {
            const std::size_t tag_at = pos_;
            const Scan scan = scan_start_tag(name, empty, why);
            if (scan == Scan::Done) break;
            if (scan == Scan::Malformed) return fault(why);
            pos_ = tag_at;
            // A source fault is the more exact reason: a tag that outgrew the buffer, or a read
            // that failed, would otherwise be reported as a document that ends early.
            if (!more(pos_)) return fault(source_fault_ ? *source_fault_ : "the document ends inside a tag");
        }
        if (root_closed_) return fault("an element after the document element");
        // Checked before the element is opened, so 256 elements may be open at once and the next
        // start tag is refused, even one that closes itself.
        if (depth_ >= kMaxDepth) return fault("elements nested more than " + std::to_string(kMaxDepth) + " deep");
        root_seen_ = true;
        pass_.start(name, attributes_);
        // A self-closing element is not put on the stack of open names, as no end tag will come
        // for it. If it is the document element, it also closes the document.
        if (empty) {
            pass_.end(name, true);
            if (depth_ == 0) root_closed_ = true;
            return std::nullopt;
        }
        ++depth_;
        open_starts_.push_back(open_names_.size());
        open_names_.append(name);
        return std::nullopt;
    }

    ByteSource& source_;
    Pass& pass_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t consumed_ = 0, total_ = 0;
    bool eof_ = false;
    std::optional<std::string> source_fault_;
    std::size_t depth_ = 0;
    bool root_seen_ = false, root_closed_ = false, doctype_seen_ = false;
    std::string open_names_;
    std::vector<std::size_t> open_starts_;
    std::vector<RawAttribute> attributes_;
    std::string run_, decoded_;
};

// The fault text is written only when the read failed, so a caller sees its string unchanged after
// a good read. Whatever the pass gathered before the fault stays in it.
void run_pass(ByteSource& source, Pass& pass, std::string* fault) {
    XmlReader reader(source, pass);
    auto reason = reader.run();
    if (!reason) return;
    kLog.warning("guide read ended early at byte {}: {}", reader.offset(), *reason);
    if (fault) *fault = std::move(*reason);
}

// A text of the guide as it is collected: the white space it starts with is passed over, and
// only as many bytes are kept as its shown length may take (four a character) and one character
// more, so that a longer text is known to be longer.
class ShownText {
public:
    explicit ShownText(std::size_t length) : length_(length) {}
    void clear() {
        text_.clear();
        given_ = false;
    }
    // Nothing given yet, not even white space.
    bool empty() const { return !given_; }
    void append(std::string_view piece) {
        given_ = given_ || !piece.empty();
        if (text_.empty()) {
            // Only the front is trimmed here. White space at the end of a piece may stand between
            // two words, as in "Evening " followed by "News", so the end waits for shown().
            const std::string_view rest = trim_space(piece);
            piece.remove_prefix(static_cast<std::size_t>(rest.data() - piece.data()));
        }
        // With a length of 10 the room is 11 * 4 = 44 bytes. A cut at a character's start drops at
        // most 3 of them, and the 41 left hold more than 10 characters even at 4 bytes each, so
        // the text is still known to be too long.
        const std::size_t room = (length_ + 1) * 4;
        if (text_.size() >= room) return;
        if (piece.size() > room - text_.size()) {
            // Cut at the start of a character.
            std::size_t cut = room - text_.size();
            while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
            piece = piece.substr(0, cut);
        }
        text_.append(piece);
    }
    // Trimmed and cut to its shown length; none when nothing but white space is left.
    std::optional<std::string> shown() const {
        const std::string_view trimmed = trim_space(text_);
        if (trimmed.empty()) return std::nullopt;
        return kept_text(trimmed, length_);
    }

private:
    std::size_t length_;
    std::string text_;
    bool given_ = false;
};

// Keeps the programmes of the wanted channels that touch the time window around now, in document
// order. The set of wanted keys is held by reference and must outlive the pass.
class ProgrammePass final : public Pass {
public:
    ProgrammePass(const KeySet& wanted, std::int64_t now, std::size_t keep_bytes)
        : wanted_(wanted), low_(now - kGuideReadWindow), high_(now + kGuideReadWindow), keep_bytes_(keep_bytes) {}

    void start(std::string_view tag, std::span<const RawAttribute> attributes) override {
        if (tag == "programme") {
            open_ = false;
            selected_ = nullptr;
            title_.clear();
            description_.clear();
            category_.clear();
            const RawAttribute *channel = nullptr, *start = nullptr, *stop_time = nullptr;
            for (const auto& a : attributes) {
                if (a.name == "channel") channel = &a;
                else if (a.name == "start") start = &a;
                else if (a.name == "stop") stop_time = &a;
            }
            if (!channel || !start || !stop_time || wanted_.empty()) return;
            // The key is decoded before the lookup, so "A&amp;B" in the guide matches the wanted
            // key "A&B". It has a scratch string of its own because it is still needed after both
            // times were decoded through the other one.
            const std::string_view key = value(channel->value, key_scratch_);
            if (!wanted_.contains(key)) return;
            auto from = parse_guide_time(value(start->value, time_scratch_));
            auto to = parse_guide_time(value(stop_time->value, time_scratch_));
            // An overlap test with open ends. If now were 1000 and the window 100, a programme
            // from 850 to 900 would be dropped and one from 850 to 901 kept; one that starts at
            // 1100 would be dropped.
            if (!from || !to || !(*to > low_) || !(*from < high_)) return;
            open_ = true;
            key_.assign(key);
            start_ = *from;
            stop_ = *to;
            return;
        }
        // Any tag inside a programme ends the collecting, so text within or after a child element
        // of a title is not added to it.
        selected_ = nullptr;
        if (!open_) return;
        // The first title, description and category with any text win. An empty element leaves its
        // place open for the next one, but one of white space alone takes it.
        if (tag == "title" && title_.empty()) selected_ = &title_;
        else if (tag == "desc" && description_.empty()) selected_ = &description_;
        else if (tag == "category" && category_.empty()) selected_ = &category_;
    }

    void end(std::string_view name, bool) override {
        selected_ = nullptr;
        if (!open_ || name != "programme") return;
        open_ = false;
        auto title = title_.shown();
        // A programme without a title to show is dropped; description and category may be missing.
        if (!title) return;
        Programme programme{key_, start_, stop_, std::move(*title), description_.shown(), category_.shown()};
        const std::size_t bytes = held_bytes(programme);
        // kept_ does not exceed keep_bytes_, so the subtraction cannot wrap, whereas a sum on the
        // other side could overflow. The programme at hand is dropped and those before it stay.
        if (programmes.size() >= kMaxGuideProgrammes || bytes > keep_bytes_ - kept_) {
            kLog.warning("guide read ended at its bound: {} programmes kept", programmes.size());
            stop = true;
            return;
        }
        kept_ += bytes;
        programmes.push_back(std::move(programme));
    }

    // selected_ is set here, since the reader hands on text only while collecting() is true.
    void text(std::string_view text) override { selected_->append(text); }
    bool collecting() const override { return selected_ != nullptr; }

    std::vector<Programme> programmes;

private:
    const KeySet& wanted_;
    std::int64_t low_, high_;
    std::size_t keep_bytes_;
    std::size_t kept_ = 0;
    bool open_ = false;
    std::string key_;
    std::int64_t start_ = 0, stop_ = 0;
    ShownText title_{kShownTitleLength}, description_{kShownOverviewLength}, category_{kShownTitleLength};
    ShownText* selected_ = nullptr;
    std::string key_scratch_, time_scratch_;
};

// Lists the guide's channels with their display names. While in_channel_ is set, the last entry of
// channels is the open one, and names are added to it.
class ChannelPass final : public Pass {
public:
    explicit ChannelPass(std::size_t keep_bytes) : keep_bytes_(keep_bytes) {}

    void start(std::string_view tag, std::span<const RawAttribute> attributes) override {
        if (tag == "channel") {
            in_channel_ = false;
            collecting_ = false;
            const RawAttribute* id = nullptr;
            for (const auto& a : attributes)
                if (a.name == "id") {
                    id = &a;
                    break;
                }
            // Without a usable id in_channel_ stays false, so the display names that follow are
            // passed over and do not land on the channel before.
            if (!id) return;
            std::string_view trimmed = trim_space(value(id->value, scratch_));
            if (trimmed.empty() || trimmed.size() > kMaxChannelKey) return;
            XmltvChannel channel{std::string(trimmed), {}};
            const std::size_t bytes = sizeof channel + heap_bytes(channel.id);
            if (channels.size() >= kMaxChannels || bytes > keep_bytes_ - kept_) {
                end_read();
                return;
            }
            kept_ += bytes;
            channels.push_back(std::move(channel));
            in_channel_ = true;
            return;
        }
        if (tag == "display-name" && in_channel_) {
            collecting_ = true;
            name_.clear();
        }
    }

    void end(std::string_view tag, bool empty) override {
        if (tag == "display-name" && collecting_) {
            collecting_ = false;
            auto& names = channels.back().names;
            auto shown = name_.shown();
            // Names beyond kMaxNames are dropped without ending the read, while reaching the byte
            // limit below ends it. The channel then stays, with the names it has so far.
            if (!shown || names.size() >= kMaxNames) return;
            const std::size_t bytes = sizeof(std::string) + heap_bytes(*shown);
            if (bytes > keep_bytes_ - kept_) return end_read();
            kept_ += bytes;
            names.push_back(std::move(*shown));
        } else if (tag == "channel") {
            // An empty-element channel tag lists no channel.
            if (in_channel_ && empty) {
                // Takes back exactly what start added. No name can have been counted in between,
                // as the reader calls end directly after start for such a tag.
                kept_ -= sizeof(XmltvChannel) + heap_bytes(channels.back().id);
                channels.pop_back();
            }
            in_channel_ = false;
            collecting_ = false;
        }
    }

    void text(std::string_view text) override { name_.append(text); }
    bool collecting() const override { return collecting_; }

    std::vector<XmltvChannel> channels;

private:
    void end_read() {
        kLog.warning("guide read ended at its bound: {} channels kept", channels.size());
        // Clearing both flags matters when the limit is met in start: an end call for the same
        // self-closing tag may still follow, and it must not remove the channel before it.
        in_channel_ = false;
        collecting_ = false;
        stop = true;
    }

    std::size_t keep_bytes_;
    std::size_t kept_ = 0;
    bool in_channel_ = false;
    bool collecting_ = false;
    ShownText name_{kShownTitleLength};
    std::string scratch_;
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
    // at_ does not pass the size of the data, so the subtraction cannot wrap, and once everything
    // is handed out n is 0, which callers read as the end.
    const std::size_t n = std::min(capacity, data_.size() - at_);
    std::memcpy(buffer, data_.data() + at_, n);
    at_ += n;
    return n;
}

std::expected<std::unique_ptr<ByteSource>, std::string> open_guide_file(const std::filesystem::path& path) {
    std::FILE* file = open_own_file(path);
    if (!file) return std::unexpected(std::string(std::strerror(errno)));
    // The file gets its owner at once, so it is closed on each return below.
    auto raw = std::make_unique<FileByteSource>(file);
    char head[2];
    auto got = raw->read(head, sizeof head);
    if (!got) return std::unexpected(std::move(got.error()));
    std::string first(head, *got);
    // The format is told by the first two bytes, the gzip signature, and not by the file's name. A
    // file of fewer than two bytes is read as plain text.
    const bool gzip = first.size() == 2 && static_cast<unsigned char>(first[0]) == 0x1F &&
                      static_cast<unsigned char>(first[1]) == 0x8B;
    // The two bytes go back before the source is used further, since the decompressor needs the
    // whole header and the XML reader the start of the document.
    raw->unread(std::move(first));
    if (gzip) return std::make_unique<GzipByteSource>(std::move(raw));
    return std::unique_ptr<ByteSource>(std::move(raw));
}

std::vector<Programme> read_guide_programmes(ByteSource& source, const KeySet& wanted, std::int64_t now,
                                            std::string* fault, std::size_t keep_bytes) {
    ProgrammePass pass(wanted, now, keep_bytes);
    // With nothing wanted no programme could be kept, so the source is not read at all and no
    // fault is set.
    if (!wanted.empty()) run_pass(source, pass, fault);
    return std::move(pass.programmes);
}

std::vector<XmltvChannel> read_guide_channels(ByteSource& source, std::string* fault, std::size_t keep_bytes) {
    ChannelPass pass(keep_bytes);
    run_pass(source, pass, fault);
    return std::move(pass.channels);
}

std::optional<std::int64_t> parse_guide_time(std::string_view text) {
    text = trim_space(text);
    // The date and time need 14 digits, from the year down to the seconds; a shorter text or one
    // with another character among them gives none.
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
    // Without a sign and four places after it there is no offset to apply, and the time is taken
    // as UTC. Blanks before the offset are optional, as the rest was trimmed.
    if (rest.size() < 5 || (rest[0] != '+' && rest[0] != '-')) return value;
    // Byte 5 must start a character of its own.
    if (rest.size() > 5 && (static_cast<unsigned char>(rest[5]) & 0xC0) == 0x80) return value;
    auto hours = two_digits(rest.substr(1, 2));
    auto minutes = two_digits(rest.substr(3, 2));
    if (!hours || !minutes) return std::nullopt;
    const std::int64_t sign = rest[0] == '+' ? 1 : -1;
    // The offset says how far local time is ahead, so it is taken away to get UTC: 12:00:00 with
    // "+0100" is 43200 - 3600 = 39600 seconds into the day, or 11:00. With "-0330" the sign turns
    // it into an addition of 12600 seconds, giving 15:30.
    return value - sign * (*hours * 3600 + *minutes * 60);
}

} // namespace nortavine::live_tv
