/*
 * Sixteen bytes from OpenSSL's generator become a version-4 UUID once six fixed bits are stamped
 * over them, and one shared routine writes both text forms, with the failure path of the text-only
 * call stamping its bytes the same way.
 */
#include "nortavine/passwords/random.hpp"

#include <openssl/rand.h>

#include <random>

namespace nortavine {

namespace {

Uuid with_version_4_bits(Uuid uuid) {
    // The masks keep the other random bits: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8
    // becomes 0xBF.
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40); // version 4
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

// The hex digits of `uuid`, most significant first; with `dashes`, a '-' before bytes 4, 6, 8 and 10.
std::string hex_digits(const Uuid& uuid, bool dashes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(dashes ? 36 : 32);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) text.push_back('-');
        text.push_back(digits[uuid[i] >> 4]);
        text.push_back(digits[uuid[i] & 0x0F]);
    }
    return text;
}

} // namespace

std::expected<Uuid, std::string> random_uuid_v4() {
    Uuid uuid{};
    if (RAND_bytes(uuid.data(), static_cast<int>(uuid.size())) != 1)
        return std::unexpected(std::string("the random source failed"));
    return with_version_4_bits(uuid);
}

std::string uuid_hex(const Uuid& uuid) { return hex_digits(uuid, false); }

std::string uuid_text(const Uuid& uuid) { return hex_digits(uuid, true); }

std::string random_uuid_v4_text() {
    if (auto uuid = random_uuid_v4()) return uuid_text(*uuid);
    std::random_device device;
    Uuid bytes{};
    // Each call yields a wider number, of which only the low eight bits are kept.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
    return uuid_text(with_version_4_bits(bytes));
}

} // namespace nortavine
