/*
 * Checks password hashing and the random ids through their public functions alone. The stored
 * strings come from hash_password, from libargon2's own encoder, or from text put together with a
 * local Base64 encoder, so verify_password also meets hashes it had no part in writing. Refusals
 * are mostly tested by changing one part of a hash that verifies, or by asking the library for a
 * genuine hash just past a bound. The id tests look at the fixed bits, at distinctness and at the
 * exact text layout.
 */
#include "nortavine/passwords/argon2.hpp"
#include "nortavine/passwords/random.hpp"

#include <argon2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace nortavine {
namespace {

// The same 1, 2, 3 pattern that reference_hash writes for itself; that function takes only the
// default salt length from here.
constexpr std::array<std::uint8_t, 16> kSalt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A PHC string made by the reference library itself (it always writes the v= field).
std::string reference_hash(argon2_type type, std::uint32_t version, std::uint32_t m, std::uint32_t t, std::uint32_t p,
                           const std::string& secret, std::size_t salt_bytes = kSalt.size(),
                           std::size_t output_bytes = 32) {
    std::vector<std::uint8_t> salt(salt_bytes);
    for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<std::uint8_t>(i + 1);
    // This length includes the terminating zero that the C encoder writes, so the buffer needs no
    // extra byte.
    std::size_t length = argon2_encodedlen(t, m, p, static_cast<std::uint32_t>(salt.size()),
                                           static_cast<std::uint32_t>(output_bytes), type);
    std::string encoded(length, '\0');
    // The null pointer stands where the raw output would go: only the encoded string is wanted.
    int rc = argon2_hash(t, m, p, secret.data(), secret.size(), salt.data(), salt.size(), nullptr, output_bytes,
                         encoded.data(), encoded.size(), type, version);
    EXPECT_EQ(rc, ARGON2_OK) << argon2_error_message(rc);
    // Cuts the terminating zero off. Left in, it would count as a character of the output field,
    // and the strict Base64 decoder would refuse the whole string.
    encoded.resize(encoded.find('\0'));
    return encoded;
}

// Unpadded Base64 written separately from the encoder under test. The bytes 1, 2, 3 give "AQID",
// the keyid text used further down.
std::string b64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::uint8_t byte : bytes) {
        // Older bits stay in the upper part and finally shift out; the mask by 63 takes just the
        // six that are due.
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out.push_back(alphabet[(bits >> count) & 63]);
        }
    }
    // Two or four left-over bits are filled up with zeros on the right, which strict decoding
    // demands. A 16-byte salt has 128 bits: 21 full characters and 2 bits over, so 22 characters.
    if (count > 0) out.push_back(alphabet[(bits << (6 - count)) & 63]);
    return out;
}

// "$" and the bytes in Base64: one PHC field with its separator. (Built by appending: g++ 12
// at -O3 warns falsely about "literal" + temporary string.)
std::string field(const std::vector<std::uint8_t>& bytes) {
    std::string text = "$";
    text += b64(bytes);
    return text;
}

// Changes the first match only. A missing `from` fails the test, since the caller would otherwise
// go on with an unchanged hash.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PasswordHashing, NewHashesHaveTheFixedFormAndVerify) {
    auto first = hash_password("correct horse");
    auto second = hash_password("correct horse");
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(second.has_value()) << second.error();
    // 31 characters up to the salt, 22 for the salt, one '$' and 43 for the output make the 97
    // checked next.
    EXPECT_THAT(*first,
                testing::MatchesRegex(R"(\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})"));
    EXPECT_EQ(first->size(), 97u);
    EXPECT_NE(*first, *second); // a new salt each time
    EXPECT_TRUE(verify_password("correct horse", *first));
    EXPECT_TRUE(verify_password("correct horse", *second));
    // Case and trailing spaces count, because the secret is hashed byte for byte.
    EXPECT_FALSE(verify_password("Correct horse", *first));
    EXPECT_FALSE(verify_password("correct horse ", *first));
    EXPECT_FALSE(verify_password("", *first));
}

// A secret of length zero goes through the same computation, so it has a hash of its own that a
// single space does not match.
TEST(PasswordHashing, EmptySecretHashesNormally) {
    auto hash = hash_password("");
    ASSERT_TRUE(hash.has_value());
    EXPECT_TRUE(verify_password("", *hash));
    EXPECT_FALSE(verify_password(" ", *hash));
}

// The costs are in the order of the PHC text, with `m` in KiB; `name` serves only the failure
// messages.
struct ForeignCase {
    const char* name;
    argon2_type type;
    std::uint32_t version;
    std::uint32_t m, t, p;
};

// These fail if checking used the costs of new hashes instead of those in the string. The row with
// four lanes also shows that computing on one thread gives the output the library reached with
// four.
TEST(PasswordHashing, OtherCostsVariantsAndVersionsStillVerify) {
    const ForeignCase cases[] = {
        {"argon2id m=65536,t=3,p=4", Argon2_id, ARGON2_VERSION_13, 65536, 3, 4},
        {"argon2i", Argon2_i, ARGON2_VERSION_13, 19456, 2, 1},
        {"argon2d", Argon2_d, ARGON2_VERSION_13, 256, 1, 1},
        {"version 16", Argon2_id, ARGON2_VERSION_10, 256, 2, 1},
    };
    for (const auto& c : cases) {
        std::string stored = reference_hash(c.type, c.version, c.m, c.t, c.p, "s3cret");
        EXPECT_TRUE(verify_password("s3cret", stored)) << c.name << ": " << stored;
        EXPECT_FALSE(verify_password("s3cret!", stored)) << c.name;
    }
}

TEST(PasswordHashing, AbsentVersionMeansNineteen) {
    std::string v19 = reference_hash(Argon2_id, ARGON2_VERSION_13, 256, 2, 1, "pin1234");
    // One '$' has to remain, so that the parameters follow the algorithm name directly and the
    // version keeps its default.
    std::string without = replace(v19, "$v=19$", "$");
    EXPECT_TRUE(verify_password("pin1234", without)) << without;
    // A version-16 hash read as 19 does not match.
    std::string v16 = reference_hash(Argon2_id, ARGON2_VERSION_10, 256, 2, 1, "pin1234");
    EXPECT_FALSE(verify_password("pin1234", replace(v16, "$v=16$", "$")));
}

TEST(PasswordHashing, KeyIdIsIgnoredAndDataIsAssociatedData) {
    std::vector<std::uint8_t> ad{'h', 'o', 'u', 's', 'e'};
    std::vector<std::uint8_t> out(32);
    std::vector<std::uint8_t> salt(kSalt.begin(), kSalt.end());
    std::string secret = "secret";
    // The library's simple calls take no associated data, so the output is computed through the
    // context. Zero-initialising it leaves the secret key and the flags unset, as verification
    // does.
    argon2_context context{};
    context.out = out.data();
    context.outlen = 32;
    context.pwd = reinterpret_cast<std::uint8_t*>(secret.data());
    context.pwdlen = static_cast<std::uint32_t>(secret.size());
    context.salt = salt.data();
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    context.ad = ad.data();
    context.adlen = static_cast<std::uint32_t>(ad.size());
    // These costs must agree with the "m=64,t=1,p=1" in the strings below, or none of them would
    // verify.
    context.t_cost = 1;
    context.m_cost = 64;
    context.lanes = 1;
    context.threads = 1;
    context.version = ARGON2_VERSION_13;
    ASSERT_EQ(argon2_ctx(&context, Argon2_id), ARGON2_OK);

    // All the strings share this salt and output, so only their parameter fields decide the
    // result.
    std::string tail = field(salt) + field(out);
    std::string with_data = "$argon2id$v=19$m=64,t=1,p=1,data=" + b64(ad) + tail;
    std::string with_both = "$argon2id$v=19$m=64,t=1,p=1,keyid=" + b64({1, 2, 3}) + ",data=" + b64(ad) + tail;
    EXPECT_TRUE(verify_password("secret", with_data));
    EXPECT_TRUE(verify_password("secret", with_both));
    // Without the data field the same secret and salt give another output, which proves that the
    // data enters the hash.
    EXPECT_FALSE(verify_password("secret", "$argon2id$v=19$m=64,t=1,p=1" + tail));
    // The fields come in their defined order.
    EXPECT_FALSE(verify_password("secret", "$argon2id$v=19$m=64,t=1,p=1,data=" + b64(ad) + ",keyid=AQID" + tail));
}

TEST(PasswordHashing, MalformedStoredTextsAreFalse) {
    std::string good = reference_hash(Argon2_id, ARGON2_VERSION_13, 256, 2, 1, "pw");
    // The unchanged hash must verify, or the refusals below would prove nothing about the changes.
    ASSERT_TRUE(verify_password("pw", good));
    // Base64 has no '$', so the last one separates the salt from the output.
    auto last_dollar = good.rfind('$');
    // Not all of these fail in parsing. The parser sets only upper bounds on costs, so m=7, t=0
    // and p=0 are turned down by the library itself. The output short of one character has 42
    // left, which is 31 bytes and 4 spare bits: it is refused if those bits are not zero, and
    // otherwise fails the comparison, as Argon2 mixes the output length into the hash.
    const std::string cases[] = {
        "",
        "$",
        "pw",
        good.substr(1),                       // no leading $
        good.substr(0, last_dollar),          // no output field
        good + "$extra",                      // a field too many
        replace(good, "argon2id", "argon2x"), // unknown algorithm
        replace(good, "argon2id", "scrypt"),
        replace(good, "v=19", "v=18"), // unknown version
        replace(good, "v=19", "v=019"),
        replace(good, "m=256,t=2,p=1", "t=2,m=256,p=1"), // parameter order
        replace(good, "m=256,t=2,p=1", "m=256,t=2"),     // missing parameter
        replace(good, "m=256,t=2,p=1", "m=256,t=2,p=1,x=1"),
        replace(good, "m=256,t=2,p=1", "m=7,t=2,p=1"), // below Argon2's minimum memory
        replace(good, "m=256,t=2,p=1", "m=256,t=0,p=1"),
        replace(good, "m=256,t=2,p=1", "m=256,t=2,p=0"),
        replace(good, "m=256,t=2,p=1", "m=99999999999,t=2,p=1"),
        good.substr(0, last_dollar + 1) + "!" + good.substr(last_dollar + 2), // broken Base64
        good + "=",                                                           // padding is not PHC Base64
        good.substr(0, good.size() - 1),                                      // truncated output
        "$argon2id$v=19$m=256,t=2,p=1$$" + good.substr(last_dollar + 1),      // empty salt
    };
    for (const auto& text : cases) EXPECT_FALSE(verify_password("pw", text)) << text;
}

// Costs, salts and outputs have bounds well above what we write. Genuine hashes inside them
// verify; genuine hashes outside them are refused (so they were never computed).
TEST(PasswordHashing, StoredCostsAndLengthsHaveBounds) {
    struct Case {
        const char* what;
        std::uint32_t m, t, p;
        std::size_t salt_bytes, output_bytes;
        bool verifies;
    };
    // Argon2 needs 8 KiB for each lane, hence 128 KiB for 16 lanes and 136 for 17: the lane bound
    // alone refuses the latter. A salt below 8 bytes is not listed because the library will not
    // hash with one; the next test writes such a string by hand.
    const Case cases[] = {
        {"what we write", 19456, 2, 1, 16, 32, true},
        {"most memory", 262144, 1, 1, 16, 32, true},
        {"most passes", 64, 16, 1, 16, 32, true},
        {"most lanes", 128, 1, 16, 16, 32, true},
        {"shortest salt", 64, 1, 1, 8, 32, true},
        {"longest salt", 64, 1, 1, 64, 32, true},
        {"shortest output", 64, 1, 1, 16, 16, true},
        {"longest output", 64, 1, 1, 16, 64, true},
        {"a pass too many", 64, 17, 1, 16, 32, false},
        {"a lane too many", 136, 1, 17, 16, 32, false},
        {"salt too long", 64, 1, 1, 65, 32, false},
        {"output too short", 64, 1, 1, 16, 15, false},
        {"output too long", 64, 1, 1, 16, 65, false},
    };
    for (const auto& c : cases) {
        std::string stored = reference_hash(Argon2_id, ARGON2_VERSION_13, c.m, c.t, c.p, "pw", c.salt_bytes,
                                            c.output_bytes);
        EXPECT_EQ(verify_password("pw", stored), c.verifies) << c.what << ": " << stored;
    }
}

// Hashes that would take gigabytes or forever to check are refused at once, before anything
// is allocated or hashed (these outputs are made up: computing them is what must not happen).
TEST(PasswordHashing, RuinousCostsAreRefusedAtOnce) {
    // Both lengths are within the bounds, so the costs are the only ground for refusal.
    const std::string salt = field(std::vector<std::uint8_t>(16, 7));
    const std::string output = field(std::vector<std::uint8_t>(32, 9));
    // In the fourth row 131072 KiB times 9 passes is 1179648, above the limit of 1048576; 8 passes
    // would just fit.
    const std::string cases[] = {
        "$argon2id$v=19$m=2097152,t=2,p=1",       // 2 GiB
        "$argon2id$v=19$m=262145,t=1,p=1",        // just over 256 MiB
        "$argon2id$v=19$m=64,t=4294967295,p=1",   // never finishes
        "$argon2id$v=19$m=131072,t=9,p=1",        // each bound kept, but over a GiB in all
        "$argon2id$v=19$m=262144,t=16,p=16",      //
        "$argon2id$v=19$m=4294967295,t=4294967295,p=16777215",
    };
    // The strings above are already built, so the time covers the loop and the three checks after
    // it.
    const auto started = std::chrono::steady_clock::now();
    for (const auto& parameters : cases) EXPECT_FALSE(verify_password("pw", parameters + salt + output)) << parameters;
    // A salt of 7 bytes, and texts too long to be any hash we accept.
    EXPECT_FALSE(verify_password("pw", "$argon2id$v=19$m=64,t=1,p=1" + field(std::vector<std::uint8_t>(7, 1)) + output));
    // This text and the next exceed the 512 characters allowed, which is checked before splitting,
    // so 600 separators never become 600 fields.
    EXPECT_FALSE(verify_password("pw", "$argon2id$v=19$m=64,t=1,p=1" + salt + "$" + std::string(100000, 'A')));
    EXPECT_FALSE(verify_password("pw", "$argon2id$v=19$m=64,t=1,p=1" + salt + output + std::string(600, '$')));
    // Checking even the cheapest of these would take far longer than this.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
}

TEST(RandomIds, AreVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto uuid = random_uuid_v4();
        ASSERT_TRUE(uuid.has_value());
        // The shifts leave the version digit, 4, and the two variant bits, binary 10.
        EXPECT_EQ((*uuid)[6] >> 4, 4);
        EXPECT_EQ((*uuid)[8] >> 6, 2);
        std::string hex = uuid_hex(*uuid);
        EXPECT_THAT(hex, testing::MatchesRegex("[0-9a-f]{32}"));
        seen.insert(hex);
    }
    // With 122 random bits in an id, a repeat among 64 would point to a broken source, not to
    // chance.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(RandomIds, TextFormGroupsTheHexDigitsEightFourFourFourTwelve) {
    // Byte 6 is 0xcd, so this is no version-4 id: formatting prints the bytes as they are, and the
    // fixed bits are set only when an id is made.
    const Uuid bytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
    EXPECT_EQ(uuid_hex(bytes), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(uuid_text(bytes), "01234567-89ab-cdef-fedc-ba9876543210");
    const std::string made = random_uuid_v4_text();
    // The variant bits leave 8, 9, a or b as the first digit of the fourth group.
    EXPECT_THAT(made, testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    EXPECT_NE(made, random_uuid_v4_text());
}

} // namespace
} // namespace nortavine
