#include "adapters/providers.hpp"
#include "application/records.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/text/json_text.hpp"
#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>

namespace nortavine::live_tv {

namespace {

void append_provider(std::string& out, const Provider& provider) {
    out += "{\"type\":";
    std::visit(
        [&out](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, M3uProvider>) {
                out += "\"m3u\",\"url\":";
                append_json_string(out, p.url);
            } else if constexpr (std::is_same_v<P, XtreamProvider>) {
                out += "\"xtream\",\"server\":";
                append_json_string(out, p.server);
                out += ",\"username\":";
                append_json_string(out, p.username);
                out += ",\"password\":";
                append_json_string(out, p.password);
            } else {
                out += "\"stalker\",\"portal\":";
                append_json_string(out, p.portal);
                out += ",\"mac\":";
                append_json_string(out, p.mac);
            }
        },
        provider);
    out += "}";
}

void append_providers(std::string& out, const std::vector<Saved>& providers) {
    out += "[";
    for (std::size_t i = 0; i < providers.size(); ++i) {
        if (i > 0) out += ",";
        out += fmt::format("{{\"slot\":{},\"provider\":", providers[i].slot);
        append_provider(out, providers[i].provider);
        out += "}";
    }
    out += "]";
}

// A defined key seen twice, a field of the wrong kind or an unknown tag fails the reader.
std::optional<Provider> read_provider(JsonReader& reader) {
    if (!reader.begin_object()) {
        reader.fail("a provider must be an object");
        return std::nullopt;
    }
    std::optional<std::string> type, url, server, username, password, portal, mac;
    std::string_view key;
    auto take = [&reader](std::optional<std::string>& slot) {
        if (slot) {
            reader.fail("a provider field is repeated");
            return;
        }
        if (reader.peek() != JsonKind::String) {
            reader.fail("a provider field must be a string");
            return;
        }
        slot = std::string(reader.string());
    };
    while (reader.next_key(key)) {
        if (key == "type") take(type);
        else if (key == "url") take(url);
        else if (key == "server") take(server);
        else if (key == "username") take(username);
        else if (key == "password") take(password);
        else if (key == "portal") take(portal);
        else if (key == "mac") take(mac);
        else reader.skip();
    }
    if (reader.failed() || !type) return std::nullopt;
    if (*type == "m3u" && url) return M3uProvider{*url};
    if (*type == "xtream" && server && username && password) return XtreamProvider{*server, *username, *password};
    if (*type == "stalker" && portal && mac) return StalkerProvider{*portal, *mac};
    reader.fail("a provider is incomplete");
    return std::nullopt;
}

std::optional<std::vector<Saved>> read_saved_array(JsonReader& reader) {
    if (!reader.begin_array()) {
        reader.fail("the providers must be an array");
        return std::nullopt;
    }
    std::vector<Saved> list;
    while (reader.next_element()) {
        if (!reader.begin_object()) {
            reader.fail("a saved provider must be an object");
            return std::nullopt;
        }
        std::optional<std::uint32_t> slot;
        std::optional<Provider> provider;
        bool slot_seen = false, provider_seen = false;
        std::string_view key;
        while (reader.next_key(key)) {
            if (key == "slot") {
                if (slot_seen) reader.fail("the slot is repeated");
                slot_seen = true;
                if (reader.peek() != JsonKind::Number) {
                    reader.fail("the slot must be a number");
                    break;
                }
                JsonNumber number = reader.number();
                if (number.integer) slot = number.to_uint32();
                if (!slot) reader.fail("the slot is not a slot number");
            } else if (key == "provider") {
                if (provider_seen) reader.fail("the provider is repeated");
                provider_seen = true;
                provider = read_provider(reader);
            } else {
                reader.skip();
            }
        }
        if (reader.failed()) return std::nullopt;
        if (!slot || !provider) {
            reader.fail("a saved provider is incomplete");
            return std::nullopt;
        }
        list.push_back(Saved{*slot, std::move(*provider)});
    }
    if (reader.failed()) return std::nullopt;
    return list;
}

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string field(const FormFields& fields, std::string_view key) {
    for (const auto& [id, value] : fields)
        if (id == key) return std::string(trim_space(value));
    return {};
}

} // namespace

std::string provider_entry_name(const AccountId& account) { return "live-tv:" + fmt_account_id(account); }

std::string write_provider_list(const ProviderList& list) {
    std::string out;
    if (list.guides.empty()) {
        append_providers(out, list.providers);
        return out;
    }
    out += "{\"providers\":";
    append_providers(out, list.providers);
    out += ",\"guides\":";
    append_json_string(out, list.guides);
    out += "}";
    return out;
}

ProviderList read_provider_list(std::string_view text) {
    {
        JsonReader reader(text);
        if (reader.peek() == JsonKind::Array) {
            auto list = read_saved_array(reader);
            if (list && reader.finish()) return ProviderList{std::move(*list), {}};
            return {};
        }
    }
    {
        // The object form with the guide links.
        JsonReader reader(text);
        if (reader.begin_object()) {
            std::optional<std::vector<Saved>> providers;
            std::optional<std::string> guides;
            bool other = false;
            std::string_view key;
            while (reader.next_key(key)) {
                if (key == "providers") providers = read_saved_array(reader);
                else if (key == "guides" && reader.peek() == JsonKind::String) guides = std::string(reader.string());
                else if (key == "type") {
                    other = true;
                    break;
                } else reader.skip();
            }
            if (!other) {
                if (providers && reader.finish()) return ProviderList{std::move(*providers), guides.value_or("")};
                if (!providers && !reader.failed() && guides && reader.finish()) return ProviderList{{}, *guides};
            }
        }
    }
    JsonReader reader(text);
    auto provider = read_provider(reader);
    if (provider && reader.finish()) return ProviderList{{Saved{0, std::move(*provider)}}, {}};
    return {};
}

std::optional<std::string> normalize_address(std::string_view text) {
    std::string_view trimmed = trim_space(text);
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    if (trimmed.empty() || contains_unicode_white_space(trimmed)) return std::nullopt;
    // The scheme is read without regard to case and written in lower case; an address of
    // any other scheme is refused rather than turned into a web address.
    if (starts_with_ascii_nocase(trimmed, "http://")) return "http://" + std::string(trimmed.substr(7));
    if (starts_with_ascii_nocase(trimmed, "https://")) return "https://" + std::string(trimmed.substr(8));
    if (auto mark = trimmed.find("://"); mark != std::string_view::npos) {
        const std::string_view scheme = trimmed.substr(0, mark);
        const bool looks_like_scheme =
            !scheme.empty() && std::ranges::all_of(scheme, [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                       c == '-' || c == '.';
            });
        if (looks_like_scheme) return std::nullopt;
    }
    return "http://" + std::string(trimmed);
}

std::optional<std::string> normalize_mac(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) digits.push_back(c);
        else if (c >= 'a' && c <= 'f') digits.push_back(static_cast<char>(c - 32));
    }
    if (digits.size() != 12) return std::nullopt;
    std::string mac;
    for (std::size_t i = 0; i < 12; i += 2) {
        if (i > 0) mac.push_back(':');
        mac.append(digits, i, 2);
    }
    return mac;
}

std::expected<Provider, ServiceError> provider_from_fields(const FormFields& fields) {
    if (std::string m3u = field(fields, "m3u"); !m3u.empty()) {
        auto address = normalize_address(m3u);
        if (!address) return std::unexpected(make_request_error("That playlist address isn't valid."));
        return M3uProvider{std::move(*address)};
    }
    if (std::string portal = field(fields, "portal"); !portal.empty()) {
        auto address = normalize_address(portal);
        if (!address) return std::unexpected(make_request_error("That portal address isn't valid."));
        auto mac = normalize_mac(field(fields, "mac"));
        if (!mac)
            return std::unexpected(
                make_request_error("Enter the MAC address registered with your portal, e.g. 00:1A:79:12:34:56."));
        return StalkerProvider{std::move(*address), std::move(*mac)};
    }
    std::string server = field(fields, "server");
    std::string username = field(fields, "username");
    std::string password = field(fields, "password");
    if (!server.empty() && !username.empty() && !password.empty()) {
        auto address = normalize_address(server);
        if (!address) return std::unexpected(make_request_error("That server address isn't valid."));
        return XtreamProvider{std::move(*address), std::move(username), std::move(password)};
    }
    return std::unexpected(make_request_error(
        "Enter a playlist URL, the Xtream server, username and password, or a Stalker portal and MAC address."));
}

std::string address_host(std::string_view address) {
    std::string_view rest = address;
    if (auto mark = rest.find("://"); mark != std::string_view::npos) {
        rest.remove_prefix(mark + 3);
        if (auto again = rest.find("://"); again != std::string_view::npos) rest = rest.substr(0, again);
    }
    rest = rest.substr(0, rest.find('/'));
    // A user name and password before the host never reach a label, the card or the log.
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    return std::string(rest);
}

std::string provider_label(const Provider& provider) {
    return std::visit(
        [](const auto& p) -> std::string {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, M3uProvider>) return "M3U playlist on " + address_host(p.url);
            else if constexpr (std::is_same_v<P, XtreamProvider>) return "Xtream Codes on " + address_host(p.server);
            else return "Stalker portal on " + address_host(p.portal);
        },
        provider);
}

} // namespace nortavine::live_tv
