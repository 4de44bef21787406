/*
 * Strips login data from web addresses and percent-decodes text. address_without_credentials cuts
 * an address into scheme, authority, path and query, then rebuilds it without the user info and
 * without credential parameters; when the path itself carries a login, it gives no address at all.
 * Parameter names are percent-decoded before they are compared, while the parameters that stay are
 * copied undecoded. Segments and parameters are handled as views into the caller's text, and no
 * state is kept between calls.
 */
#include "nortavine/contracts/address_credentials.hpp"

#include "nortavine/contracts/services/address_access.hpp"

#include <array>
#include <vector>

namespace nortavine {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme(std::string_view text) {
    if (text.empty() || !is_alpha(text.front())) return false;
    for (char c : text)
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    const char l = lower(c);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

// A query parameter's name as a server reads it: %XX decoded, ASCII lowered.
std::string decoded_name(std::string_view name) {
    // Decoding comes before lowering because an escape can yield a capital: "%41pi_key" first
    // becomes "Api_key" and then "api_key".
    std::string decoded = percent_decode(name);
    for (char& c : decoded) c = lower(c);
    return decoded;
}

bool is_credential_parameter(std::string_view parameter) {
    static constexpr std::array<std::string_view, 5> kNames{"x-plex-token", "api_key", "apikey", "x-emby-token",
                                                            "password"};
    // Without a '=' the find gives npos and substr takes the whole parameter, so a bare "api_key"
    // matches too. The entries of kNames must be lower case, since the name is lowered before the
    // comparison.
    const std::string name = decoded_name(parameter.substr(0, parameter.find('=')));
    for (std::string_view credential : kNames)
        if (name == credential) return true;
    return false;
}

// Keeps empty parts and returns at least one part: "a//b" split at '/' gives "a", "" and "b". The
// parts are views, valid only as long as the text behind them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Digits, then optionally '.' and an extension of letters and digits.
bool is_stream_file(std::string_view segment) {
    const auto dot = segment.find('.');
    const std::string_view id = segment.substr(0, dot);
    if (id.empty()) return false;
    for (char c : id)
        if (!is_digit(c)) return false;
    if (dot == std::string_view::npos) return true;
    const std::string_view extension = segment.substr(dot + 1);
    if (extension.empty()) return false;
    for (char c : extension)
        if (!is_alpha(c) && !is_digit(c)) return false;
    return true;
}

// Whether the path ends the way an IPTV provider's stream addresses end, with the user name
// and password as two of its segments.
bool holds_provider_login(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    const auto segments = split(path, '/');
    const std::size_t n = segments.size();
    const auto named = [](std::string_view segment, std::string_view name) { return same_ignoring_case(segment, name); };
    // Segments are counted from the end, so folders in front of the login do not matter. In
    // "/live/ann/pw/12.ts" the kind is at n-4, the user at n-3, the password at n-2 and the file
    // at n-1.
    if (n >= 4) {
        const auto kind = segments[n - 4];
        if ((named(kind, "live") || named(kind, "movie") || named(kind, "series")) && !segments[n - 3].empty() &&
            !segments[n - 2].empty() && is_stream_file(segments[n - 1]))
            return true;
    }
    // The longer form ends in six segments, as in "/timeshift/ann/pw/60/start/12.ts". The extra
    // search for '.' keeps the fourth one a plain number, because is_stream_file alone would also
    // accept "60.ts".
    if (n >= 6 && named(segments[n - 6], "timeshift") && !segments[n - 5].empty() && !segments[n - 4].empty() &&
        is_stream_file(segments[n - 3]) && segments[n - 3].find('.') == std::string_view::npos &&
        !segments[n - 2].empty() && is_stream_file(segments[n - 1]))
        return true;
    return false;
}

} // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%5F" gives 5 * 16 + 15 = 95, which is '_'. An escape that is cut short or has a non-hex
        // digit is copied as it stands. Output is not decoded again, so "%2541" ends as "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<std::string> address_without_credentials(std::string_view address) {
    const auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos || !is_scheme(address.substr(0, scheme_end)))
        return std::string(address);
    if (address_access_name(address)) return std::string(address);

    const std::size_t authority_begin = scheme_end + 3;
    std::size_t authority_end = address.find_first_of("/?#", authority_begin);
    if (authority_end == std::string_view::npos) authority_end = address.size();
    std::size_t path_end = address.find_first_of("?#", authority_end);
    if (path_end == std::string_view::npos) path_end = address.size();
    if (holds_provider_login(address.substr(authority_end, path_end - authority_end))) return std::nullopt;

    std::string cleaned(address.substr(0, authority_begin));
    std::string_view authority = address.substr(authority_begin, authority_end - authority_begin);
    // Cuts at the last '@', so a password that contains one goes completely: "ann:p@w@host" leaves
    // "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    cleaned += authority;
    cleaned += address.substr(authority_end, path_end - authority_end);

    if (path_end < address.size() && address[path_end] == '?') {
        std::size_t query_end = address.find('#', path_end);
        if (query_end == std::string_view::npos) query_end = address.size();
        const std::string_view query = address.substr(path_end + 1, query_end - path_end - 1);
        std::vector<std::string_view> kept;
        bool removed = false;
        for (std::string_view parameter : split(query, '&')) {
            if (is_credential_parameter(parameter)) removed = true;
            else kept.push_back(parameter);
        }
        // An untouched query is copied whole, so even a lone '?' survives.
        if (!removed) {
            cleaned += '?';
            cleaned += query;
        } else if (!kept.empty()) {
            // A query that held only credentials goes with its '?'.
            cleaned += '?';
            // Rejoins what is left: "a=1&api_key=x&b=2" becomes "?a=1&b=2".
            for (std::size_t i = 0; i < kept.size(); ++i) {
                if (i > 0) cleaned += '&';
                cleaned += kept[i];
            }
        }
        cleaned += address.substr(query_end);
    } else {
        cleaned += address.substr(path_end);
    }
    return cleaned;
}

} // namespace nortavine
