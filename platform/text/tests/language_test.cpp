/*
 * Checks which language codes get an English name and which count as standing for no language. The
 * first test maps codes to names, with no value expected for unknown or malformed codes; the
 * second asks only whether a code means "no language".
 */
#include "nortavine/text/language.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nortavine {
namespace {

TEST(LanguageNames, NamesCodesInEnglish) {
    struct Case {
        std::string code;
        std::optional<std::string> name;
    };
    // The malformed codes fix the accepted shape: a language of two or three letters, then an
    // optional script of four letters, then an optional region of two letters or three digits,
    // joined by '-' or '_'. So "es-419" has a name, while "en-USA" and "en-U1" have none, and
    // "en-US-Latn" fails for its order. An unknown region falls back to the language, as "en-XX"
    // does, but a region cannot rescue an unknown language, as "zz-BR" shows. The code with a
    // trailing NUL is built with its length so that it differs from "en".
    const Case cases[] = {
        // ISO 639-1 and 639-2 (T forms).
        {"en", "English"},
        {"ja", "Japanese"},
        {"eng", "English"},
        {"fra", "French"},
        {"deu", "German"},
        {"zho", "Chinese"},
        {"nob", "Norwegian Bokm\u00E5l"},
        {"mul", "Multiple languages"},
        // B forms.
        {"fre", "French"},
        {"ger", "German"},
        {"chi", "Chinese"},
        {"gre", "Greek"},
        {"cze", "Czech"},
        {"dut", "Dutch"},
        {"mao", "M\u0101ori"},
        {"wel", "Welsh"},
        // Any case.
        {"ENG", "English"},
        {"Fre", "French"},
        {"JA", "Japanese"},
        // Scripts and regions: the variety's own name, else the language's.
        {"pt-BR", "Brazilian Portuguese"},
        {"PT_br", "Brazilian Portuguese"},
        {"en_US", "American English"},
        {"es-419", "Latin American Spanish"},
        {"fre-CA", "Canadian French"},
        {"por-BR", "Brazilian Portuguese"},
        {"zh-Hant", "Traditional Chinese"},
        {"zh-hans-CN", "Simplified Chinese"},
        {"ar-EG", "Arabic"},
        {"en-XX", "English"},
        {"sr-Latn", "Serbian"},
        // Codes ICU has no name for (it would echo them back).
        {"xyz", std::nullopt},
        {"qaa", std::nullopt},
        {"zz", std::nullopt},
        {"zz-BR", std::nullopt},
        // Codes for no language.
        {"und", std::nullopt},
        {"UND", std::nullopt},
        {"mis", std::nullopt},
        {"zxx", std::nullopt},
        {"und-US", std::nullopt},
        // Not a plain code: nothing reaches ICU.
        {"", std::nullopt},
        {"e", std::nullopt},
        {"engl", std::nullopt},
        {"English", std::nullopt},
        {"en-", std::nullopt},
        {"-en", std::nullopt},
        {"en--US", std::nullopt},
        {"en-USA", std::nullopt},
        {"en-U1", std::nullopt},
        {"en-Latn-US-posix", std::nullopt},
        {"en-US-Latn", std::nullopt},
        {"en US", std::nullopt},
        {" en", std::nullopt},
        {"en\n", std::nullopt},
        {std::string("en\0", 3), std::nullopt},
        {"en@calendar=japanese", std::nullopt},
        {"de;fr", std::nullopt},
        {"\u00E9n", std::nullopt},
        {"e1", std::nullopt},
        {"root", std::nullopt},
        {std::string(4096, 'a'), std::nullopt},
    };
    // Quotes around the code make blanks and an empty code visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(english_language_name(c.code), c.name) << '"' << c.code << '"';
}

TEST(LanguageNames, KnowsTheCodesForNoLanguage) {
    // Case is ignored, and a region or script after the code does not change the answer.
    for (const char* code : {"und", "MIS", "zxx", "und-US", "und_Latn"}) EXPECT_TRUE(is_no_language_code(code)) << code;
    // "undx" and "xund" show that the code must match as a whole, not as a prefix or suffix. "mul"
    // is not among these codes: it has a name of its own above.
    for (const char* code : {"en", "mul", "", "und!", "undx", "xund"}) EXPECT_FALSE(is_no_language_code(code)) << code;
}

} // namespace
} // namespace nortavine
