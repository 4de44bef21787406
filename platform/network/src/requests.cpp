// Building requests, the request helpers, JSON replies and the shared client.
#include "http_core.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/log/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <new>

namespace nortavine {

using detail::Outcome;

namespace {

// Turns a caller's request into a checked, configured libcurl transfer, and turns the reply back
// into a response, bytes or JSON. Calls on HttpClient go through HttpClientCore::request, which
// has build_transfer check the input and set up the handle, then awaits perform for the result.
// apply_request sets the part of the handle that changes from hop to hop, so it runs once while
// building and again for each redirect followed. JSON replies are read by ReplyValueReader under
// limits on list length and memory. The free functions at the end do the same work through one
// client shared by the process, built on first use.
constexpr log::Logger kLog("network");

// Texts of different lengths are unequal. The casts are needed because std::tolower is undefined
// for a negative char other than EOF, which bytes above 127 can be where char is signed.
bool iequals(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Drops nlohmann's "[json.exception.kind.N] " tag and any quoted piece of the input.
std::string clean_json_message(std::string_view text) {
    // For example, "[json.exception.type_error.302] type must be string" becomes "type must be
    // string". A tag without its closing "] " is left as it is.
    if (text.starts_with("[json.exception.")) {
        if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    // Everything from this marker on goes, since what follows quotes the input and would carry
    // parts of a reply into error texts.
    if (auto quoted = text.find("; last read:"); quoted != std::string_view::npos) text = text.substr(0, quoted);
    return std::string(text);
}

// The address as libcurl reads it; only http and https are taken. No request is sent for an
// address that fails here, and the texts never repeat the address.
std::expected<std::string, NetworkError> checked_address(const std::string& url) {
    CurlUrlHandle parsed(curl_api().url());
    if (!parsed) return std::unexpected(NetworkError::connect("the address cannot be read"));
    // With no flags libcurl doesn't guess a missing scheme, so an address written as a bare host
    // name fails here.
    if (CURLUcode rc = curl_api().url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
        return std::unexpected(
            NetworkError::connect(fmt::format("the address cannot be read ({})", curl_api().url_strerror(rc))));
    char* scheme = nullptr;
    if (curl_api().url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme)
        return std::unexpected(NetworkError::connect("the address cannot be read (no scheme)"));
    // Decided before the scheme text is freed, so that the one free below serves both the accepted
    // and the refused case.
    const bool web = iequals(scheme, "http") || iequals(scheme, "https");
    curl_api().free(scheme);
    if (!web) return std::unexpected(NetworkError::connect("the address is not an http or https address"));
    char* host = nullptr;
    // An empty host counts as none. The pointer is still null if the call failed, which libcurl's
    // free accepts.
    const bool has_host = curl_api().url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    curl_api().free(host);
    if (!has_host) return std::unexpected(NetworkError::connect("the address cannot be read (no host)"));
    char* full = nullptr;
    if (curl_api().url_get(parsed.get(), CURLUPART_URL, &full, 0) != CURLUE_OK || !full)
        return std::unexpected(NetworkError::connect("the address cannot be read"));
    // The transfer gets libcurl's own rendering of the address, not the caller's text, so a later
    // redirect is resolved against the same form that was requested. The copy is made first
    // because the buffer belongs to libcurl.
    std::string result(full);
    curl_api().free(full);
    return result;
}

// Only capital letters pass: "get" and "M-SEARCH" are both refused. apply_request relies on this
// when it compares the method with "GET", "HEAD" and "POST" by exact spelling.
bool valid_method(std::string_view method) {
    return !method.empty() && std::ranges::all_of(method, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Accepts visible ASCII, codes 33 to 126, without the colon. apply_request joins name and value
// into one "Name: value" line, where a colon or a space in the name would move the point at which
// it is split.
bool valid_header_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && c != ':';
    });
}

// A line break would end the header early and start another one, and a zero byte would cut the
// line short when it is passed on as a C string. An empty value is allowed; apply_request has a
// special form for it.
bool valid_header_value(std::string_view value) {
    return std::ranges::none_of(value, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Keeps the first failure and carries on, so a caller can set a run of options and test once at
// the end. The value reaches libcurl with the type it has here, and libcurl expects exactly long,
// curl_off_t or a pointer depending on the option; hence the 0L literals and the casts at the
// calls.
template <class Value>
void set_option(CURL* easy, CURLoption option, Value value, CURLcode& first_failure) {
    const CURLcode rc = curl_api().easy_setopt(easy, option, value);
    if (rc != CURLE_OK && first_failure == CURLE_OK) first_failure = rc;
}

// The input is checked before anything is created, so a bad address, method or header costs no
// handle. The transfer owns the handle and the sink from early on, so each later return gives both
// up together with it.
std::expected<std::unique_ptr<detail::Transfer>, NetworkError>
build_transfer(const HttpClientOptions& options, HttpRequest request, bool error_status_fails,
               std::unique_ptr<detail::FileSink> file) {
    auto address = checked_address(request.url);
    if (!address) return std::unexpected(std::move(address.error()));
    if (!valid_method(request.method))
        return std::unexpected(NetworkError::connect("the request method is not valid"));
    for (const auto& [name, value] : request.headers) {
        if (!valid_header_name(name) || !valid_header_value(value))
            return std::unexpected(NetworkError::connect("a request header is not valid"));
    }

    auto transfer = std::make_unique<detail::Transfer>();
    transfer->error_status_fails = error_status_fails;
    transfer->max_reply_bytes = request.max_reply_bytes;
    transfer->file = std::move(file);
    transfer->method = std::move(request.method);
    transfer->url = std::move(*address);
    transfer->headers = std::move(request.headers);
    transfer->request_body = std::move(request.body);
    // A negative setting counts as 0. With 0, prepare_redirect finds 0 >= 0 at the first redirect
    // and reports too many redirects.
    transfer->max_redirects = std::max(options.max_redirects, 0L);
    transfer->redirects_within_origin = request.redirects_within_origin;
    transfer->redirects_keep_body = request.redirects_keep_body;
    transfer->cut_long_reply = request.cut_long_reply;
    // Taken once for the whole chain. apply_request measures the time spent from here on each hop,
    // so redirects can't stretch the total limit.
    transfer->started = std::chrono::steady_clock::now();
    // Asks the transfer, because `file` has been moved from and is null by now.
    const bool download = transfer->file != nullptr;
    if (download) {
        // No bound on the whole download; it fails only when data stops arriving (checked by
        // the client's thread).
        transfer->connect_limit = options.download_connect_timeout;
        transfer->stall_limit = options.download_stall_time;
    } else if (request.stall_time) {
        // A long reply: bounded by the silence between its chunks, not by its whole length.
        transfer->connect_limit = options.connect_timeout;
        // total_limit stays unset on this path, which makes apply_request switch off libcurl's own
        // overall timeout.
        transfer->stall_limit = *request.stall_time;
    } else {
        transfer->connect_limit = options.connect_timeout;
        transfer->total_limit = options.total_timeout;
    }
    // Bounds on the whole of a long transfer, checked by the client's thread.
    transfer->overall_limit = request.overall_limit;
    transfer->min_average_rate = request.min_average_rate;
    transfer->rate_grace = options.average_rate_grace;

    transfer->easy = curl_api().easy_init();
    CURL* easy = transfer->easy;
    if (!easy) return std::unexpected(NetworkError::connect("could not create the request"));

    CURLcode failure = CURLE_OK;
    set_option(easy, CURLOPT_USERAGENT, options.user_agent.c_str(), failure);
    // Keeps libcurl from using signals for its timeouts, which isn't sound in a program with
    // several threads.
    set_option(easy, CURLOPT_NOSIGNAL, 1L, failure);
    // Redirects are followed by the client's thread, which decides what goes along.
    set_option(easy, CURLOPT_FOLLOWLOCATION, 0L, failure);
    // Holds libcurl itself to the two schemes that checked_address lets through.
    set_option(easy, CURLOPT_PROTOCOLS_STR, "http,https", failure);
    // Together these demand a certificate that chains to a trusted authority and also names the
    // host asked for; either one alone would accept a certificate meant for somebody else or
    // issued by anybody.
    set_option(easy, CURLOPT_SSL_VERIFYPEER, 1L, failure);
    set_option(easy, CURLOPT_SSL_VERIFYHOST, 2L, failure);
    // Left unset for downloads: libcurl then neither asks for compression nor undoes it, and the
    // file gets the bytes as the server sent them.
    if (!download) set_option(easy, CURLOPT_ACCEPT_ENCODING, "", failure);
    if (failure != CURLE_OK) return std::unexpected(network_error_from_http(HttpFailure::transfer(failure)));
    // HTTP/2 where the server offers it over TLS; a libcurl without it still speaks HTTP/1.1.
    curl_api().easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // Sets up the first hop. This can already fail with Timeout: a total_timeout of zero leaves no
    // time at all, it doesn't mean "no limit".
    if (auto refused = detail::apply_request(*transfer)) return std::unexpected(std::move(*refused));
    transfer->install_callbacks();
    return transfer;
}

// Compact output with non-ASCII text left as UTF-8. The replace handler puts U+FFFD in place of
// invalid UTF-8, where the default handler would throw.
std::string json_text(const nlohmann::json& body) {
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A type given by the caller wins, in any letter case, so the request never gets a second one from
// here.
void add_json_content_type(HttpHeaders& headers) {
    const bool present =
        std::ranges::any_of(headers, [](const auto& header) { return iequals(header.first, "Content-Type"); });
    if (!present) headers.emplace_back("Content-Type", "application/json");
}

// What each part of a read value holds on the heap (libstdc++, 64 bits, with the allocator's own
// 16 bytes a block): the value itself; an array's block and its growth room for each element; an
// object's map and each member's node; a text past the string's own room.
constexpr std::size_t kValueBytes = sizeof(nlohmann::json);
constexpr std::size_t kElementBytes = sizeof(nlohmann::json);
constexpr std::size_t kArrayBytes = sizeof(nlohmann::json::array_t) + 16;
constexpr std::size_t kObjectBytes = sizeof(nlohmann::json::object_t) + 16;
// The 32 is the tree node's header, a colour and three links. With a 32-byte string and a 16-byte
// value a member comes to 32 + 48 + 16 = 96 bytes, before any long key or contents.
constexpr std::size_t kMemberBytes = 32 + sizeof(nlohmann::json::object_t::value_type) + 16;
constexpr std::size_t kStringBytes = sizeof(std::string) + 16;

// libstdc++ keeps up to 15 characters inside the string object. A text of 15 therefore adds 0, and
// one of 16 adds 16 + 1 for the terminator + 16 for the allocator = 33.
std::size_t text_heap_bytes(std::size_t length) { return length > 15 ? length + 1 + 16 : 0; }

// A number as nlohmann-json holds it: a whole number as unsigned, or signed when negative, and
// any other as a double; none beyond the range of a double.
std::optional<nlohmann::json> number_value(const JsonNumber& number) {
    // Unsigned is tried first, so whole numbers up to 2^64 - 1 stay exact; -5 fails there and is
    // held as signed. A whole number too large for both falls through to a double and may lose its
    // last digits.
    if (number.integer) {
        if (auto whole = number.to_uint64()) return nlohmann::json(*whole);
        if (auto negative = number.to_int64()) return nlohmann::json(*negative);
    }
    if (auto real = number.to_double()) return nlohmann::json(*real);
    return std::nullopt;
}

// Reads a reply into a value within its bounds, in one pass of the strict reader (a repeated key
// keeps its last value). Elements of an array past the bound are skipped, checked but never built;
// everything built, and every member read (a repeated one too), is weighed as it comes.
class ReplyValueReader {
public:
    // Both arguments are kept by reference and must outlive this reader.
    ReplyValueReader(JsonReader& reader, const JsonReplyBounds& bounds) : reader_(reader), bounds_(bounds) {}

    // Reads the next value whatever its kind, recursing through array() and object(). On failure
    // it returns null or a partly filled value, and the error stays in the JsonReader; the result
    // means nothing until finish() has succeeded.
    nlohmann::json value() {
        switch (reader_.peek()) {
        case JsonKind::Null: reader_.null(); return nullptr;
        case JsonKind::Boolean: return reader_.boolean();
        case JsonKind::Number: {
            const JsonNumber number = reader_.number();
            // A failed read leaves no number worth converting.
            if (reader_.failed()) return nullptr;
            auto held = number_value(number);
            // For instance 1e400, which no double can hold.
            if (!held) reader_.fail("a number is out of range");
            return held ? std::move(*held) : nlohmann::json();
        }
        case JsonKind::String: {
            const std::string_view text = reader_.string();
            // Weighed while the text is still a view, so one that breaks the bound is never
            // copied.
            if (reader_.failed() || !weigh(kStringBytes + text_heap_bytes(text.size()))) return nullptr;
            return std::string(text);
        }
        case JsonKind::Array: return array();
        case JsonKind::Object: return object();
        }
        return nullptr;
    }

    // Lets parse_json_reply tell a reply stopped by weigh() from one that is malformed.
    bool too_much() const { return too_much_; }

    // Tells in the log which list was cut, once the reply has been read (unless the caller tells).
    void log_cut() const {
        // longest_cut_ is set only from a count above the bound, so 0 means that no list was cut.
        // If several were, the longest is the one reported.
        if (longest_cut_ == 0 || bounds_.what.empty()) return;
        kLog.warning("{} lists more than is read of it: only the first {} of {} were read", bounds_.what,
                     bounds_.most_elements, longest_cut_);
    }

private:
    // The element bound applies to each array by itself, nested ones included, while the weight is
    // shared by the whole reply.
    nlohmann::json array() {
        nlohmann::json out = nlohmann::json::array();
        if (!weigh(kArrayBytes) || !reader_.begin_array()) return out;
        std::size_t count = 0;
        while (reader_.next_element()) {
            // Counting goes on past the bound so that the log can give the full length. With a
            // bound of 3 and five elements, three are built, two are skipped without being
            // weighed, and longest_cut_ becomes 5.
            if (++count > bounds_.most_elements) {
                reader_.skip();
                continue;
            }
            // Pays for the element's place in the array before it is read; value() then adds
            // whatever the element holds on the heap. With 16-byte values that is 32 bytes for
            // each element, even a null.
            if (!weigh(kElementBytes + kValueBytes)) return out;
            out.push_back(value());
            if (reader_.failed()) return out;
        }
        if (count > bounds_.most_elements) longest_cut_ = std::max(longest_cut_, count);
        return out;
    }

    // Members have no count limit of their own; their weight is what bounds them.
    nlohmann::json object() {
        nlohmann::json out = nlohmann::json::object();
        if (!weigh(kObjectBytes) || !reader_.begin_object()) return out;
        std::string_view key;
        while (reader_.next_key(key)) {
            // Charged before the map is touched, and again for a repeated key: {"a":1,"a":2} pays
            // for two members and keeps one.
            if (!weigh(kMemberBytes + text_heap_bytes(key.size()))) return out;
            // The key is copied into the map before value() moves the reader on, as `key` is only
            // a view. The reference stays good meanwhile because value() doesn't touch `out`. A
            // repeated key finds its old slot, and the assignment below replaces what was there.
            nlohmann::json& slot = out[std::string(key)];
            slot = value();
            if (reader_.failed()) return out;
        }
        return out;
    }

    // Reaching the bound exactly is still allowed. Nothing is ever subtracted, so a value replaced
    // by a repeated key keeps counting. Going over also fails the JsonReader, which is how the
    // enclosing arrays and objects learn to stop.
    bool weigh(std::size_t bytes) {
        kept_ += bytes;
        if (kept_ <= bounds_.most_kept_bytes) return true;
        too_much_ = true;
        reader_.fail(kReplyHoldsTooMuchText);
        return false;
    }

    JsonReader& reader_;
    const JsonReplyBounds& bounds_;
    std::size_t kept_ = 0;
    std::size_t longest_cut_ = 0;
    bool too_much_ = false;
};

} // namespace

// Gives the first match when a name occurs more than once. The view points into this response and
// ends with it, so it must be used before the response is reset or moved from.
std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (iequals(key, name)) return std::string_view(value);
    return std::nullopt;
}

// "movie.iso" with the token "ab12" gives "movie.iso.ab12.part". The += operator extends the file
// name without adding a separator, so the file stays in the destination's folder.
std::filesystem::path download_temporary_path(const std::filesystem::path& destination, std::string_view token) {
    std::filesystem::path temporary = destination;
    temporary += ".";
    temporary += token;
    temporary += ".part";
    return temporary;
}

namespace detail {

// Called by build_transfer for the first hop and by prepare_redirect for later ones. It must not
// run while the handle is at work in a multi handle, because it replaces the body pointer and
// frees the earlier header list.
std::optional<NetworkError> apply_request(Transfer& transfer) {
    CURL* easy = transfer.easy;
    CURLcode failure = CURLE_OK;

    using std::chrono::milliseconds;
    if (transfer.total_limit) {
        const auto spent = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - transfer.started);
        const milliseconds left = *transfer.total_limit - spent;
        // Must return here, since libcurl takes a timeout of 0 as no limit at all.
        if (left <= milliseconds::zero()) return NetworkError::timeout();
        set_option(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()), failure);
        // Connecting may not outlast the chain. With a total of 30 s, 12 s already spent and a
        // connect limit of 20 s, both timeouts become 18 s.
        set_option(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(transfer.connect_limit, left).count()),
                   failure);
    } else {
        set_option(easy, CURLOPT_TIMEOUT_MS, 0L, failure);
        // Without a total limit the connect limit starts afresh on each hop.
        set_option(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.connect_limit.count()), failure);
    }
    set_option(easy, CURLOPT_URL, transfer.url.c_str(), failure);

    // Back to a plain GET first, undoing whatever an earlier hop set (setting the post fields
    // makes a POST, so they go before HTTPGET).
    set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1), failure);
    set_option(easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr), failure);
    // Needed when a hop changes the method: after a PUT answered with 303, a leftover custom name
    // would send the new GET as PUT.
    set_option(easy, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr), failure);
    set_option(easy, CURLOPT_NOBODY, 0L, failure);
    set_option(easy, CURLOPT_HTTPGET, 1L, failure);
    const std::string& method = transfer.method;
    const auto& body = transfer.request_body;
    // A GET that has a body doesn't stop here; it takes the last branch, which sends the body
    // under the custom name GET.
    if (method == "GET" && !body) {
        // done above
    } else if (method == "HEAD") {
        // A body given with HEAD isn't sent.
        set_option(easy, CURLOPT_NOBODY, 1L, failure);
    } else {
        // Setting the post fields already makes a POST. Other methods put their name over
        // whichever form is used: DELETE without a body goes out as a GET renamed to DELETE.
        if (method != "POST") set_option(easy, CURLOPT_CUSTOMREQUEST, method.c_str(), failure);
        if (method == "POST" || body) {
            // The size is given explicitly because a body may contain zero bytes, at which libcurl
            // would otherwise stop measuring. A POST without a body announces a length of 0.
            set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0), failure);
            // libcurl keeps this pointer and doesn't copy the bytes, so request_body must stay
            // unchanged until the hop has ended. prepare_redirect clears it only between hops and
            // then comes back here.
            set_option(easy, CURLOPT_POSTFIELDS, body ? body->c_str() : "", failure);
        }
    }

    curl_slist* list = nullptr;
    for (const auto& [name, value] : transfer.headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // A failed append returns null and leaves the list built so far intact, so that list is
        // still ours to free. The earlier hop's list hasn't been touched at this point.
        curl_slist* extended = curl_api().slist_append(list, line.c_str());
        if (!extended) {
            curl_api().slist_free_all(list);
            return NetworkError::connect("out of memory");
        }
        list = extended;
    }
    // The handle refers to the list without copying it, so the new one is put in before the old
    // one is freed. With no headers the list is null, which clears those of the earlier hop.
    set_option(easy, CURLOPT_HTTPHEADER, list, failure);
    // The handle is in no multi handle now, so the list of the earlier hop is no longer read.
    if (transfer.header_list) curl_api().slist_free_all(transfer.header_list);
    // Ownership passes to the transfer before the failure test, so the list isn't lost when an
    // option was refused.
    transfer.header_list = list;

    if (failure != CURLE_OK) return network_error_from_http(HttpFailure::transfer(failure));
    return std::nullopt;
}

std::string describe_json_decode_failure(const std::exception& failure) { return clean_json_message(failure.what()); }

Task<Outcome> HttpClientCore::request(HttpRequest request, bool error_status_fails, std::unique_ptr<FileSink> file) {
    // A request that fails its checks ends here and never reaches the client's thread.
    auto transfer = build_transfer(options, std::move(request), error_status_fails, std::move(file));
    if (!transfer) co_return std::unexpected(std::move(transfer.error()));
    co_return co_await perform(std::move(*transfer));
}

} // namespace detail

std::expected<nlohmann::json, NetworkError> parse_json_reply(std::string_view body, const JsonReplyBounds& bounds) {
    JsonReader reader(body);
    // Goes with ReplyValueReader::object(), which overwrites the slot of a repeated key.
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    ReplyValueReader read(reader, bounds);
    nlohmann::json value;
    try {
        value = read.value();
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported with the same text as a reply that goes over the
        // weight bound.
        return std::unexpected(network_error_from_http(HttpFailure::decode(std::string(kReplyHoldsTooMuchText))));
    }
    // Judges the whole reading: an error met inside value() as well as anything left over after
    // the value.
    if (!reader.finish()) {
        std::string failure = json_error_text(reader.error());
        // Tested before the depth, because the weight can run out at the deepest level too and is
        // then the true cause.
        if (read.too_much()) failure = kReplyHoldsTooMuchText;
        else if (reader.depth() >= kJsonMaxDepth) failure = "the reply is nested too deeply";
        return std::unexpected(network_error_from_http(HttpFailure::decode(std::move(failure))));
    }
    // Only after success, when each cut list has been counted to its end.
    read.log_cut();
    return value;
}

// ---------------------------------------------------------------------------------------
// A client

HttpClient::HttpClient(std::shared_ptr<detail::HttpClientCore> core) : core_(std::move(core)) {}

// May follow an explicit shutdown(), so the core's shutdown has to bear being called twice.
HttpClient::~HttpClient() { core_->shutdown(); }

std::expected<std::shared_ptr<HttpClient>, NetworkError> HttpClient::create(HttpClientOptions options) {
    auto core = std::make_shared<detail::HttpClientCore>(std::move(options));
    // The thread is started before any HttpClient exists, so a caller never gets a client whose
    // start failed.
    if (auto failure = core->start()) return std::unexpected(NetworkError::connect(std::move(*failure)));
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(core)));
}

void HttpClient::shutdown() { core_->shutdown(); }

const HttpClientOptions& HttpClient::options() const { return core_->options; }

Task<std::expected<HttpResponse, NetworkError>> HttpClient::send(HttpRequest request) {
    // With false, an error status such as 404 comes back as an ordinary response; the other calls
    // of this class pass true and get it as an error. The core's coroutine works through a plain
    // `this`, so the client must be kept until the task has ended.
    return core_->request(std::move(request), false);
}

Task<std::expected<HttpResponse, NetworkError>> HttpClient::fetch_response(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return core_->request(std::move(request), true);
}

Task<std::expected<nlohmann::json, NetworkError>> HttpClient::fetch_json_value(std::string url, HttpHeaders headers,
                                                                               JsonReplyBounds bounds) {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    auto response = co_await core_->request(std::move(request), true);
    if (!response) co_return std::unexpected(std::move(response.error()));
    // The reply is complete in memory by now and is parsed in this coroutine, not on the client's
    // thread.
    co_return parse_json_reply(response->body, bounds);
}

Task<std::expected<nlohmann::json, NetworkError>> HttpClient::post_json_value(std::string url, HttpHeaders headers,
                                                                              nlohmann::json body,
                                                                              JsonReplyBounds bounds) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = std::move(headers);
    // Done after the caller's headers are in place, so that their own Content-Type is found.
    add_json_content_type(request.headers);
    request.body = json_text(body);
    auto response = co_await core_->request(std::move(request), true);
    if (!response) co_return std::unexpected(std::move(response.error()));
    co_return parse_json_reply(response->body, bounds);
}

// Unlike post_json_value, hands back the response unparsed.
Task<std::expected<HttpResponse, NetworkError>> HttpClient::post_json(std::string url, nlohmann::json body) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    add_json_content_type(request.headers);
    request.body = json_text(body);
    return core_->request(std::move(request), true);
}

Task<std::expected<std::string, NetworkError>> HttpClient::fetch_bytes(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    auto response = co_await core_->request(std::move(request), true);
    if (!response) co_return std::unexpected(std::move(response.error()));
    co_return std::move(response->body);
}

Task<std::expected<void, NetworkError>> HttpClient::download_to_file(std::string url, std::filesystem::path destination,
                                                                    DownloadProgress progress, DownloadFileOptions file) {
    // Refuses a path that ends in a separator before any request is made; a temporary name would
    // otherwise have no file name to build on.
    if (!destination.has_filename() || (file.temporary && !file.temporary->has_filename()))
        co_return std::unexpected(NetworkError::connect("writing file: the destination has no file name"));
    auto sink = std::make_unique<detail::FileSink>();
    sink->destination = std::move(destination);
    sink->fixed_temporary = std::move(file.temporary);
    sink->keep_partial = file.keep_partial_file;
    sink->progress = std::move(progress);
    HttpRequest request;
    request.url = std::move(url);
    // These two bounds come from the caller of this download, while the connect and stall limits
    // come from the client's options.
    request.overall_limit = file.overall_limit;
    request.min_average_rate = file.min_average_rate;
    auto response = co_await core_->request(std::move(request), true, std::move(sink));
    // The body went to the sink, so only success or the error is of interest here.
    if (!response) co_return std::unexpected(std::move(response.error()));
    co_return std::expected<void, NetworkError>{};
}

// ---------------------------------------------------------------------------------------
// The shared client

namespace {

// After `once` has run, either `client` is set or `failure` says why not. Both are written only
// inside call_once, so they can be read after it without a lock.
struct SharedClient {
    std::once_flag once;
    std::shared_ptr<HttpClient> client;
    std::string failure;
};

SharedClient& shared_slot() {
    // Destroyed after main returns; the client's destructor joins its thread if nobody
    // called shutdown_shared_http_client.
    static SharedClient slot;
    return slot;
}

} // namespace

// The first call builds the client and others arriving meanwhile wait for it. A failure is
// remembered and not tried again: later calls get the same text. Only an exception leaves the flag
// unset, and then the next call builds anew.
std::expected<std::shared_ptr<HttpClient>, NetworkError> shared_http_client() {
    SharedClient& slot = shared_slot();
    std::call_once(slot.once, [&slot] {
        auto built = HttpClient::create();
        if (built) {
            slot.client = std::move(*built);
        } else if (const auto* connect = std::get_if<NetworkError::Connect>(&built.error().value)) {
            // Takes the bare text because it is wrapped in a connect error again on the way out.
            slot.failure = connect->text;
        } else {
            slot.failure = fmt_network_error(built.error());
        }
    });
    if (!slot.client) return std::unexpected(NetworkError::connect(slot.failure));
    return slot.client;
}

// Passing through the same flag also waits for a build under way on another thread, so that its
// client is seen and shut down below. The slot keeps that client, and later callers still receive
// it, already shut down.
void shutdown_shared_http_client() {
    SharedClient& slot = shared_slot();
    // A client never built is never built after this.
    std::call_once(slot.once, [&slot] { slot.failure = "the HTTP client has shut down"; });
    if (slot.client) slot.client->shutdown();
}

Task<std::expected<HttpResponse, NetworkError>> send_http_request(HttpRequest request) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(std::move(client.error()));
    // Lives in the coroutine's frame and so keeps the client alive across the co_await. The
    // helpers below do the same.
    std::shared_ptr<HttpClient> held = std::move(*client);
    co_return co_await held->send(std::move(request));
}

Task<std::expected<HttpResponse, NetworkError>> fetch_response(std::string url) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(std::move(client.error()));
    std::shared_ptr<HttpClient> held = std::move(*client);
    co_return co_await held->fetch_response(std::move(url));
}

Task<std::expected<HttpResponse, NetworkError>> post_json(std::string url, nlohmann::json body) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(std::move(client.error()));
    std::shared_ptr<HttpClient> held = std::move(*client);
    co_return co_await held->post_json(std::move(url), std::move(body));
}

Task<std::expected<std::string, NetworkError>> fetch_bytes(std::string url) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(std::move(client.error()));
    std::shared_ptr<HttpClient> held = std::move(*client);
    co_return co_await held->fetch_bytes(std::move(url));
}

Task<std::expected<void, NetworkError>> download_to_file(std::string url, std::filesystem::path destination,
                                                        DownloadProgress progress, DownloadFileOptions file) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(std::move(client.error()));
    std::shared_ptr<HttpClient> held = std::move(*client);
    // The arguments are this coroutine's own copies, so they can be moved on; the caller's
    // originals needn't outlive the call.
    co_return co_await held->download_to_file(std::move(url), std::move(destination), std::move(progress),
                                             std::move(file));
}

} // namespace nortavine
