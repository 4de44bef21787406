// Random ids and tokens from the operating system's cryptographic random source.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>

namespace nortavine {

using Uuid = std::array<std::uint8_t, 16>;

// A random version-4 UUID (version and variant bits set). The error is a technical text.
std::expected<Uuid, std::string> random_uuid_v4();

// The UUID as 32 lowercase hex digits, most significant first, without dashes.
std::string uuid_hex(const Uuid& uuid);

// The UUID in its text form: 36 characters, lowercase hex digits in groups of 8-4-4-4-12
// separated by '-'.
std::string uuid_text(const Uuid& uuid);

// A random version-4 UUID in its text form; cannot fail. Should the system's cryptographic
// source fail, the standard library's random device fills the bytes instead.
std::string random_uuid_v4_text();

} // namespace nortavine
