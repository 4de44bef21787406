// Hashing of the secrets this device keeps itself (the master password, the remembered
// sign-in token, profile PINs): Argon2id, stored as PHC strings.
//
// New hashes always use Argon2id, version 19, m=19456 KiB, t=2, p=1, a 16-byte random salt and
// a 32-byte output: "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>", 97 ASCII characters.
// Both calls are slow on purpose (19 MiB, two passes) and block: run them on the blocking pool.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace nortavine {

// The PHC string for the secret's bytes, taken exactly as given. Two calls never give the
// same string (each draws a new salt). The error is a technical text for the log only.
std::expected<std::string, std::string> hash_password(std::string_view secret);

// True only when `stored` is a well-formed Argon2 PHC string (argon2id, argon2i or argon2d;
// version 16 or 19, 19 when the v= field is absent; m, t, p and the optional keyid and data
// fields) and the secret hashes to its output. Every problem gives false, and so does a hash
// whose costs or lengths are beyond the bounds in argon2.cpp (memory at most 256 MiB, at most
// 16 passes and 16 lanes, memory times passes at most 1 GiB, a salt of 8 to 64 bytes, an output
// of 16 to 64 bytes): such a hash is refused before anything is allocated or hashed.
bool verify_password(std::string_view secret, std::string_view stored);

} // namespace nortavine
