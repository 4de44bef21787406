#include "nortavine/network/address.hpp"

#include <cstdlib>

namespace nortavine {

namespace {

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string normalised_origin(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    if (address.find("://") == std::string::npos) address.insert(0, "https://");
    return address;
}

} // namespace

std::string percent_encode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c) || (c < 0x80 && keep.find(ch) != std::string_view::npos)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string service_address(const std::optional<std::string>& given, std::string_view environment_variable,
                            std::string_view public_default) {
    if (given && !given->empty()) return normalised_origin(*given);
    const std::string name(environment_variable);
    if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != '\0')
        return normalised_origin(value);
    return std::string(public_default);
}

} // namespace nortavine
