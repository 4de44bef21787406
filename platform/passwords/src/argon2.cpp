#include "nortavine/passwords/argon2.hpp"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace nortavine {
namespace {

constexpr std::uint32_t kMemoryKib = 19456;
constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kLanes = 1;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kOutputBytes = 32;

// What a stored hash may ask for before we check it. A stored string comes from our own
// database, but a damaged or planted one must not cost more than a moment: m=2 GiB would take
// 2 GiB to check and t=2^32-1 would never finish (planted in the remembered sign-in, it would
// hang start-up). The bounds keep wide headroom over what we write (m=19456 KiB, t=2, p=1,
// 16-byte salt, 32-byte output) and over common Argon2 settings elsewhere (m=64 MiB, t=3,
// p=4): memory 13 times ours, passes 8 times ours, and memory times passes at most 1 GiB, so
// one check stays near a second and a few hundred MiB at worst. Salts and outputs have the
// lengths the PHC format recommends, with room on both sides.
constexpr std::uint32_t kMaxMemoryKib = 256 * 1024;           // 256 MiB
constexpr std::uint32_t kMaxPasses = 16;
constexpr std::uint64_t kMaxMemoryTimesPassesKib = 1024 * 1024; // 1 GiB over all passes
constexpr std::uint32_t kMaxLanes = 16;
constexpr std::size_t kMinSaltBytes = 8; // also libargon2's own minimum
constexpr std::size_t kMaxSaltBytes = 64;
constexpr std::size_t kMinOutputBytes = 16;
constexpr std::size_t kMaxOutputBytes = 64;
constexpr std::size_t kMaxKeyIdBytes = 8;
constexpr std::size_t kMaxDataBytes = 32;
// The longest string within these bounds is under 300 characters.
constexpr std::size_t kMaxStoredLength = 512;

// ---------------------------------------------------------------- PHC Base64 (standard alphabet, no padding)

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string b64_encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve((size * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    if (std::size_t rest = size - i; rest > 0) {
        std::uint32_t v = std::uint32_t{data[i]} << 16;
        if (rest == 2) v |= std::uint32_t{data[i + 1]} << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        if (rest == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
    }
    return out;
}

int b64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Characters of unpadded Base64 for `bytes` bytes.
constexpr std::size_t b64_length(std::size_t bytes) { return (bytes * 4 + 2) / 3; }

// Strict decoding: only the alphabet, no padding, and unused trailing bits must be zero. Text
// that would decode to more than `max_bytes` is refused before anything is allocated.
std::optional<std::vector<std::uint8_t>> b64_decode(std::string_view text, std::size_t max_bytes) {
    if (text.size() % 4 == 1 || text.size() > b64_length(max_bytes)) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = b64_value(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return out;
}

// ---------------------------------------------------------------- PHC strings

struct PhcHash {
    argon2_type type = Argon2_id;
    std::uint32_t version = ARGON2_VERSION_13;
    std::uint32_t memory_kib = 0;
    std::uint32_t passes = 0;
    std::uint32_t lanes = 0;
    std::vector<std::uint8_t> data; // associated data; the keyid only names a key and is not used
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> output;
};

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A PHC decimal: digits without a sign or leading zeros, within 32 bits.
std::optional<std::uint32_t> parse_decimal(std::string_view text) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// "name=value" with the expected name.
std::optional<std::string_view> named_value(std::string_view field, std::string_view name) {
    if (field.size() <= name.size() || field.substr(0, name.size()) != name || field[name.size()] != '=')
        return std::nullopt;
    return field.substr(name.size() + 1);
}

// m=<dec>,t=<dec>,p=<dec>[,keyid=<b64>][,data=<b64>], in this order.
bool parse_parameters(std::string_view field, PhcHash& hash) {
    auto items = split(field, ',');
    if (items.size() < 3 || items.size() > 5) return false;
    auto m = named_value(items[0], "m");
    auto t = named_value(items[1], "t");
    auto p = named_value(items[2], "p");
    if (!m || !t || !p) return false;
    auto memory = parse_decimal(*m);
    auto passes = parse_decimal(*t);
    auto lanes = parse_decimal(*p);
    if (!memory || !passes || !lanes) return false;
    // Costs beyond the bounds are refused here, before any salt is decoded or memory taken.
    if (*memory > kMaxMemoryKib || *passes > kMaxPasses || *lanes > kMaxLanes) return false;
    if (std::uint64_t{*memory} * *passes > kMaxMemoryTimesPassesKib) return false;
    hash.memory_kib = *memory;
    hash.passes = *passes;
    hash.lanes = *lanes;
    std::size_t next = 3;
    if (next < items.size()) {
        if (auto keyid = named_value(items[next], "keyid")) {
            auto bytes = b64_decode(*keyid, kMaxKeyIdBytes);
            if (!bytes || bytes->empty()) return false;
            ++next;
        }
    }
    if (next < items.size()) {
        auto data = named_value(items[next], "data");
        if (!data) return false;
        auto bytes = b64_decode(*data, kMaxDataBytes);
        if (!bytes || bytes->empty()) return false;
        hash.data = std::move(*bytes);
        ++next;
    }
    return next == items.size();
}

// $<id>[$v=<version>][$<parameters>][$<salt>[$<hash>]]
std::optional<PhcHash> parse_phc(std::string_view text) {
    if (text.empty() || text[0] != '$' || text.size() > kMaxStoredLength) return std::nullopt;
    auto fields = split(text.substr(1), '$');
    PhcHash hash;
    std::size_t at = 0;
    if (fields[at] == "argon2id")
        hash.type = Argon2_id;
    else if (fields[at] == "argon2i")
        hash.type = Argon2_i;
    else if (fields[at] == "argon2d")
        hash.type = Argon2_d;
    else
        return std::nullopt;
    ++at;
    if (at < fields.size() && fields[at].starts_with("v=")) {
        auto version = parse_decimal(fields[at].substr(2));
        if (!version || (*version != ARGON2_VERSION_10 && *version != ARGON2_VERSION_13)) return std::nullopt;
        hash.version = *version;
        ++at;
    }
    if (at >= fields.size() || fields[at].find('=') == std::string_view::npos) return std::nullopt;
    if (!parse_parameters(fields[at], hash)) return std::nullopt;
    ++at;
    // Both the salt and the output must be there, and nothing after them.
    if (fields.size() != at + 2) return std::nullopt;
    auto salt = b64_decode(fields[at], kMaxSaltBytes);
    auto output = b64_decode(fields[at + 1], kMaxOutputBytes);
    if (!salt || !output || salt->size() < kMinSaltBytes || output->size() < kMinOutputBytes) return std::nullopt;
    hash.salt = std::move(*salt);
    hash.output = std::move(*output);
    return hash;
}

// One Argon2 computation into `out`; the library's result code.
int compute(const PhcHash& params, std::string_view secret, std::uint8_t* out, std::size_t out_size) {
    if (secret.size() > UINT32_MAX || params.salt.size() > UINT32_MAX || out_size > UINT32_MAX)
        return ARGON2_MEMORY_ALLOCATION_ERROR;
    argon2_context context{};
    context.out = out;
    context.outlen = static_cast<std::uint32_t>(out_size);
    // The library takes non-const pointers but only reads the password, salt and data
    // (the clearing flags are off).
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(secret.data()));
    context.pwdlen = static_cast<std::uint32_t>(secret.size());
    context.salt = const_cast<std::uint8_t*>(params.salt.data());
    context.saltlen = static_cast<std::uint32_t>(params.salt.size());
    context.ad = params.data.empty() ? nullptr : const_cast<std::uint8_t*>(params.data.data());
    context.adlen = static_cast<std::uint32_t>(params.data.size());
    context.t_cost = params.passes;
    context.m_cost = params.memory_kib;
    context.lanes = params.lanes;
    context.threads = 1; // the result does not depend on it; no extra threads
    context.version = params.version;
    context.flags = ARGON2_DEFAULT_FLAGS;
    return argon2_ctx(&context, params.type);
}

} // namespace

std::expected<std::string, std::string> hash_password(std::string_view secret) {
    try {
        PhcHash params;
        params.memory_kib = kMemoryKib;
        params.passes = kPasses;
        params.lanes = kLanes;
        params.salt.resize(kSaltBytes);
        if (RAND_bytes(params.salt.data(), static_cast<int>(params.salt.size())) != 1)
            return std::unexpected(std::string("the random source failed"));
        std::array<std::uint8_t, kOutputBytes> output{};
        if (int rc = compute(params, secret, output.data(), output.size()); rc != ARGON2_OK)
            return std::unexpected(std::string(argon2_error_message(rc)));
        std::string text = "$argon2id$v=19$m=19456,t=2,p=1$";
        text += b64_encode(params.salt.data(), params.salt.size());
        text += '$';
        text += b64_encode(output.data(), output.size());
        return text;
    } catch (...) {
        return std::unexpected(std::string("out of memory"));
    }
}

bool verify_password(std::string_view secret, std::string_view stored) {
    try {
        auto hash = parse_phc(stored);
        if (!hash) return false;
        std::vector<std::uint8_t> output(hash->output.size());
        if (compute(*hash, secret, output.data(), output.size()) != ARGON2_OK) return false;
        return CRYPTO_memcmp(output.data(), hash->output.data(), output.size()) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace nortavine
