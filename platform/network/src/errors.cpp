#include "nortavine/network/http.hpp"

#include "nortavine/network/curl_api.hpp"

#include <fmt/format.h>

namespace nortavine {

std::string fmt_network_error(const NetworkError& error) {
    struct Visitor {
        std::string operator()(const NetworkError::Connect& e) const { return "could not connect: " + e.text; }
        std::string operator()(const NetworkError::Timeout&) const { return "the server took too long to respond"; }
        std::string operator()(const NetworkError::Status& e) const {
            return fmt::format("the server answered with error {}", e.code);
        }
        std::string operator()(const NetworkError::Unexpected& e) const { return "unexpected response: " + e.text; }
    };
    return std::visit(Visitor{}, error.value);
}

ServiceError service_error_from_network(NetworkError error) {
    ServiceError result;
    result.message = fmt_network_error(error);
    if (error.is_connect()) {
        result.transient = true;
        result.kind = ServiceErrorKind::Unavailable;
    } else if (error.is_timeout()) {
        result.transient = true;
        result.kind = ServiceErrorKind::TimedOut;
    } else if (auto code = error.status_code()) {
        result.transient = *code != 404;
        result.kind = *code == 404 ? ServiceErrorKind::NotFound : ServiceErrorKind::Unavailable;
    } else {
        result.transient = false;
        result.kind = ServiceErrorKind::Invalid;
    }
    return result;
}

NetworkError network_error_from_http(HttpFailure failure) {
    switch (failure.kind) {
    case HttpFailure::Kind::ErrorStatus:
        return NetworkError::status(failure.status);
    case HttpFailure::Kind::Decode:
        return NetworkError::unexpected(std::move(failure.text));
    case HttpFailure::Kind::Transfer:
        break;
    }
    // libcurl's fixed descriptions name the failure, never the address it was met on. A code
    // comes from a loaded libcurl; without one it is only a number.
    const auto code = static_cast<CURLcode>(failure.code);
    if (code == CURLE_OPERATION_TIMEDOUT) return NetworkError::timeout();
    if (failure.in_answer_head) {
        // libcurl refuses a header line past its bound as out of memory (later versions as
        // CURLE_TOO_LARGE, 100), and a reply that does not start as HTTP as an unsupported
        // protocol or a weird reply; the server did answer, so none of them is a failure to connect.
        constexpr int kTooLarge = 100;
        if (code == CURLE_OUT_OF_MEMORY || failure.code == kTooLarge)
            return NetworkError::unexpected(std::string(kReplyHeadTooLargeText));
        if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY)
            return NetworkError::unexpected(std::string(kReplyNotHttpText));
        // The connection closed after interim answers only: the server answered, but no reply came.
        if (code == CURLE_GOT_NOTHING)
            return NetworkError::unexpected(std::string(kReplyCutShortText));
    }
    auto api = load_curl_api();
    std::string text = api ? std::string((*api)->easy_strerror(code)) : fmt::format("transfer error {}", failure.code);
    if (code == CURLE_BAD_CONTENT_ENCODING) return NetworkError::unexpected(std::move(text));
    return NetworkError::connect(std::move(text));
}

} // namespace nortavine
