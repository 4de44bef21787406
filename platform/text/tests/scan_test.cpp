#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine {
namespace {

TEST(ScanText, AsciiClassesAgreeWithIcu) {
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_EQ(is_alphabetic_or_numeric(c), detail::icu_alphabetic_or_numeric(c)) << static_cast<int>(c);
    }
}

TEST(ScanText, ClassifiesLettersAndNumbersBeyondAscii) {
    struct Case {
        char32_t c;
        bool alphanumeric;
    };
    const std::vector<Case> cases{
        {U'\u00E9', true},      // é
        {U'\u00AA', true},      // ª, an Alphabetic Lo
        {U'\u0663', true},      // Arabic-Indic three, Nd
        {U'\u2167', true},      // Roman numeral eight, Nl
        {U'\u00BD', true},      // one half, No
        {U'\u4E00', true},      // CJK ideograph
        {U'\u00B7', false},     // middle dot
        {U'\u2699', false},     // gear
        {U'\U0001F464', false}, // person
        {U'\U0001F1EC', false}, // regional indicator G
        {U'\u00A0', false},     // no-break space
        {U'\uFFFD', false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_alphabetic_or_numeric(c.c), c.alphanumeric) << static_cast<int>(c.c);
}

TEST(ScanText, DecodesCharactersAndIllFormedSequences) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x91\xA4\xE2\x82" "b\xFF";
    std::vector<char32_t> decoded;
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size();) {
        decoded.push_back(next_scalar(text, at));
        ends.push_back(at);
    }
    EXPECT_EQ(decoded, (std::vector<char32_t>{U'a', U'\u00E9', U'\U0001F464', U'\uFFFD', U'b', U'\uFFFD'}));
    // The truncated three-byte sequence is one replacement of two bytes; the stray byte one of one.
    EXPECT_EQ(ends, (std::vector<std::size_t>{1, 3, 7, 9, 10, 11}));

    // Every sequence of up to three bytes decodes as ICU decodes it, whether inline or not.
    for (unsigned a = 0x80; a < 0x100; ++a)
        for (unsigned b = 0; b < 0x100; b += 0x0F)
            for (unsigned c : {0x00u, 0x80u, 0x8Fu, 0xBFu, 0xC0u}) {
                const std::string bytes{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                        static_cast<char>(0x80)};
                std::size_t inline_end = 0, icu_end = 0;
                EXPECT_EQ(next_scalar(bytes, inline_end), detail::next_scalar_checked(bytes, icu_end)) << a << " " << b;
                EXPECT_EQ(inline_end, icu_end) << a << " " << b << " " << c;
            }
}

TEST(ScanText, QuickLowerCasingMatchesFullLowerCasing) {
    const std::vector<std::string> texts{
        "",
        "Movie.2019.2160p.UHD.BluRay.x265-GRP",
        "Caf\xC3\xA9 \xF0\x9F\x91\xA4 12 \xF0\x9F\x92\xBE 1.4 GB \xE2\x9A\x99\xEF\xB8\x8F Tracker",
        "\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7 ENG \xC2\xB7 MULTi",
        "CAF\xC3\x89",                           // É must change
        "\xCE\x9F\xCE\x94\xCE\xA3\xCE\xA3\xCE\x95\xCE\x99\xCE\x91\xCE\xA3", // ΟΔΣΣΕΙΑΣ: final sigma
        "\xC4\xB0stanbul",                       // İ lowers to i with a combining dot
        "bad \xFF byte ABC",
        "\xE2\x85\xA7 ROMAN",                    // Ⅷ lowers to ⅷ
    };
    for (const auto& text : texts) EXPECT_EQ(to_lower_quick(text), to_lower_full(text)) << text;
    EXPECT_TRUE(changes_when_lowercased(U'\u03A3'));
    EXPECT_FALSE(changes_when_lowercased(U'\U0001F464'));
    EXPECT_FALSE(changes_when_lowercased(U'a'));
}

} // namespace
} // namespace nortavine
