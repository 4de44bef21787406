// Following redirects: where each one may lead, and what of the request goes along.
#include "http_core.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/network/address.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace nortavine {

namespace {

constexpr log::Logger kLog("network");

using UrlHandle = CurlUrlHandle;

std::string lowercase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool iequals(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_api().url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string result(text);
    curl_api().free(text);
    return result;
}

// Scheme, host and port (the scheme's own when none is written), with the zone of an IPv6
// address; user names and passwords are no part of it.
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    std::string zone;
    friend bool operator==(const Origin&, const Origin&) = default;
};

std::optional<Origin> origin_of(CURLU* url) {
    auto scheme = url_part(url, CURLUPART_SCHEME);
    auto host = url_part(url, CURLUPART_HOST);
    auto port = url_part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    return Origin{lowercase(std::move(*scheme)), lowercase(std::move(*host)), std::move(*port),
                  url_part(url, CURLUPART_ZONEID).value_or("")};
}

NetworkError unreadable() { return NetworkError::connect("the server redirected to an address that cannot be read"); }

NetworkError body_refused() {
    return NetworkError::connect("the server redirected a request with a body to another site");
}

// Headers that say what the body is and what reply is wanted, and nothing about who asks.
constexpr std::array kHeadersForAnyOrigin{std::string_view("Accept"), std::string_view("Accept-Language"),
                                          std::string_view("Content-Language"), std::string_view("Content-Type")};

// Headers that describe a body, dropped with it.
constexpr std::array kBodyHeaders{std::string_view("Content-Type"), std::string_view("Content-Encoding"),
                                  std::string_view("Content-Language"), std::string_view("Content-Location"),
                                  std::string_view("Content-Length")};

template <std::size_t N>
bool named_in(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::ranges::any_of(names, [name](std::string_view known) { return iequals(known, name); });
}

} // namespace

std::expected<RedirectTarget, NetworkError> resolve_redirect(std::string_view from, std::string_view location,
                                                             std::string_view reached_at) {
    if (location.empty()) return std::unexpected(unreadable());
    UrlHandle base(curl_api().url());
    if (!base || curl_api().url_set(base.get(), CURLUPART_URL, std::string(from).c_str(), 0) != CURLUE_OK)
        return std::unexpected(unreadable());
    const auto source = origin_of(base.get());
    if (!source) return std::unexpected(unreadable());

    // A relative location is read against the address redirected from; an absolute one
    // replaces it whole, its user name and password included.
    UrlHandle target(curl_api().url_dup(base.get()));
    if (!target || curl_api().url_set(target.get(), CURLUPART_URL, std::string(location).c_str(), CURLU_URLENCODE) != CURLUE_OK)
        return std::unexpected(unreadable());
    const auto scheme = url_part(target.get(), CURLUPART_SCHEME);
    if (!scheme || !(iequals(*scheme, "http") || iequals(*scheme, "https")))
        return std::unexpected(NetworkError::connect("the server redirected to an address that is not http or https"));
    const auto destination = origin_of(target.get());
    if (!destination) return std::unexpected(unreadable());
    if (source->scheme == "https" && destination->scheme == "http")
        return std::unexpected(NetworkError::connect("the server redirected a secure request to an insecure address"));
    // A public source may not send the request to this machine or the local network; a local
    // one may lead anywhere.
    const bool from_local = is_local_network_host(source->host) || (!reached_at.empty() && is_local_network_host(reached_at));
    if (!from_local && is_local_network_host(destination->host)) return std::unexpected(detail::local_redirect_refused());
    auto url = url_part(target.get(), CURLUPART_URL);
    if (!url) return std::unexpected(unreadable());
    return RedirectTarget{std::move(*url), *source == *destination, !from_local};
}

namespace detail {

NetworkError local_redirect_refused() {
    return NetworkError::connect("the server redirected to an address on this machine or the local network");
}

bool Transfer::redirecting() const {
    long status = 0;
    curl_api().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return is_redirect_status(status) && response.header("Location").has_value();
}

std::expected<bool, NetworkError> prepare_redirect(Transfer& transfer) {
    long status = 0;
    curl_api().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!is_redirect_status(status)) return false;
    const auto location = transfer.response.header("Location");
    if (!location) return false;
    if (transfer.redirects >= transfer.max_redirects)
        return std::unexpected(NetworkError::connect(curl_api().easy_strerror(CURLE_TOO_MANY_REDIRECTS)));
    const auto refuse = [](NetworkError error) {
        const auto* refusal = std::get_if<NetworkError::Connect>(&error.value);
        kLog.warning("refused a redirect: {}", refusal ? refusal->text : fmt_network_error(error));
        return std::unexpected(std::move(error));
    };
    // The address the redirecting server answered from, which judges a source named by a host
    // name.
    char* reached_at = nullptr;
    if (curl_api().easy_getinfo(transfer.easy, CURLINFO_PRIMARY_IP, &reached_at) != CURLE_OK) reached_at = nullptr;
    auto target = resolve_redirect(transfer.url, *location, reached_at ? std::string_view(reached_at) : "");
    // As browsers do: a 303 asks for the new address with GET, and so do 301 and 302 for a
    // POST; 307 and 308 repeat the request as it was.
    const bool becomes_get =
        (status == 303 && transfer.method != "HEAD") || ((status == 301 || status == 302) && transfer.method == "POST");
    if (transfer.redirects_keep_body && (becomes_get || !target || !target->same_origin)) {
        // The request would lose its body or take it elsewhere: the redirect is the answer.
        kLog.info("did not follow a redirect ({}): the request's body goes only where it was sent", status);
        return false;
    }
    if (!target) return refuse(std::move(target.error()));
    if (transfer.redirects_within_origin && !target->same_origin)
        return refuse(NetworkError::connect("the server redirected the request to another site"));
    if (becomes_get) {
        transfer.method = "GET";
        transfer.request_body.reset();
        std::erase_if(transfer.headers, [](const auto& header) { return named_in(kBodyHeaders, header.first); });
    }
    // A body meant for one site (a password, a sign-in) never goes to another.
    if (!target->same_origin && transfer.request_body && !transfer.request_body->empty())
        return refuse(body_refused());
    if (!target->same_origin)
        std::erase_if(transfer.headers,
                      [](const auto& header) { return !named_in(kHeadersForAnyOrigin, header.first); });
    transfer.public_only = target->public_only;
    transfer.url = std::move(target->url);
    ++transfer.redirects;

    transfer.response = HttpResponse{};
    transfer.header_bytes = 0;
    transfer.body_begun = false;
    transfer.discarded = 0;
    if (auto failure = apply_request(transfer)) return std::unexpected(std::move(*failure));
    return true;
}

} // namespace detail

} // namespace nortavine
