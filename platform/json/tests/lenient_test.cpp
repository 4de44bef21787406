/*
 * Checks the text, text-list and unsigned-integer conversions that accept loosely typed JSON, by
 * feeding small documents through the reader and comparing the outcome. The helper below runs one
 * conversion over a whole document, so the text around the value has to parse as well. An unusable
 * value gives no result, or an empty list, while the document itself still counts as read. Tables
 * pair a document with its expected result, and the document is streamed into the failure message
 * to identify the row.
 */
#include "nortavine/json/strict.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine {
namespace {

// The message operands run only when the expectation fails, because the gtest macro puts them in
// its failure branch. That matters for error(), which may not be called on a result that holds a
// value.
template <class F>
auto read_one(std::string_view document, F&& read) {
    auto result = read_json_document(document, std::forward<F>(read));
    EXPECT_TRUE(result.has_value()) << document << ": " << json_error_text(result.error());
    return *result;
}

std::optional<std::string> text_of(std::string_view document) {
    return read_one(document, [](JsonReader& r) { return lenient_text(r); });
}

TEST(JsonNumberText, IntegersKeepTheirDigitsOtherNumbersUseTheShortestDouble) {
    // The rows sit on both sides of each switch in format. 18446744073709551615 is the largest
    // unsigned 64-bit value and keeps its digits; one more goes through a double and comes out as
    // 1.8446744073709552e19. Exponent form starts at 1e16 upwards and at 1e-6 downwards, and a
    // whole double keeps its ".0", so 1e2 gives 100.0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"120", "120"},
        {"-3", "-3"},
        {"-0", "0"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551615", "18446744073709551615"},
        {"18446744073709551616", "1.8446744073709552e19"},
        {"7.5", "7.5"},
        {"8.0", "8.0"},
        {"120.0", "120.0"},
        {"1e2", "100.0"},
        {"-2.5E3", "-2500.0"},
        {"0.1", "0.1"},
        {"123456.789", "123456.789"},
        {"0.00001", "0.00001"},
        {"0.000001", "1e-6"},
        {"1.5e-7", "1.5e-7"},
        {"9999999999999998.0", "9999999999999998.0"},
        {"1e16", "1e16"},
        {"1.25e300", "1.25e300"},
        {"0.0", "0.0"},
        {"-0.0", "-0.0"},
        {"1e-400", "0.0"},
    };
    for (const auto& [json, text] : cases) {
        EXPECT_EQ(text_of(json), text) << json;
    }
    // Overflow has no text, unlike the underflow of 1e-400 above, which becomes 0.0.
    EXPECT_EQ(text_of("1e400"), std::nullopt);
}

TEST(LenientText, TakesStringsNumbersAndBooleans) {
    EXPECT_EQ(text_of(R"("Drama")"), "Drama");
    EXPECT_EQ(text_of(R"("")"), "");
    EXPECT_EQ(text_of("true"), "true");
    EXPECT_EQ(text_of("false"), "false");
    EXPECT_EQ(text_of("null"), std::nullopt);
    EXPECT_EQ(text_of(R"([1,"a"])"), std::nullopt);
    EXPECT_EQ(text_of(R"({"a":1})"), std::nullopt);
    // Malformed JSON inside an ignored value still fails the document.
    EXPECT_FALSE(read_json_document(R"({"a":1,"a":2})", [](JsonReader& r) { return lenient_text(r); }));

    // These calls use a value captured earlier instead of a live reader. The string's raw text
    // still has its quotes, and the conversion removes them.
    EXPECT_EQ(lenient_text(JsonRawValue{JsonKind::Number, "1999"}), "1999");
    EXPECT_EQ(lenient_text(JsonRawValue{JsonKind::String, R"("1999-2004")"}), "1999-2004");
    EXPECT_EQ(lenient_text(JsonRawValue{JsonKind::Object, "{}"}), std::nullopt);
}

TEST(LenientTextList, KeepsUsableElementsOrWrapsASingleValue) {
    const auto list = [](std::string_view document) {
        return read_one(document, [](JsonReader& r) { return lenient_text_list(r); });
    };
    using Texts = std::vector<std::string>;
    // Null, the object and the nested array are dropped without leaving a gap, and the rest keep
    // their order.
    EXPECT_EQ(list(R"(["Keanu", null, 5, {"a":1}, [2], true])"), (Texts{"Keanu", "5", "true"}));
    EXPECT_EQ(list(R"("Drama")"), (Texts{"Drama"}));
    EXPECT_EQ(list("7.5"), (Texts{"7.5"}));
    EXPECT_EQ(list(R"({"a":"b"})"), Texts{});
    EXPECT_EQ(list("null"), Texts{});
    EXPECT_EQ(list("[]"), Texts{});
}

TEST(LenientU32, ReadsNumbersAndDigitStrings) {
    // A JSON number is truncated before the upper limit applies, so 4294967295.5 fits, yet -0.5 is
    // refused although it would truncate to 0. A string is stricter: after trimming, which covers
    // Unicode spaces such as U+00A0 and U+3000, it may hold one plus sign and digits, so "2.5"
    // fails where the number 3.9 passes.
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
        {"0", 0u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"3.9", 3u},
        {"4294967295.5", 4294967295u},
        {"4294967296.5", std::nullopt},
        {"1e3", 1000u},
        {"-1", std::nullopt},
        {"-0.5", std::nullopt},
        {R"(" 2 ")", 2u},
        {R"("+3")", 3u},
        {R"("007")", 7u},
        {R"("4294967295")", 4294967295u},
        {R"("4294967296")", std::nullopt},
        {R"("99999999999999999999999")", std::nullopt},
        {R"("\u00a0\t5\u3000")", 5u},
        {R"("-1")", std::nullopt},
        {R"("2.5")", std::nullopt},
        {R"("two")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("+")", std::nullopt},
        {R"("++1")", std::nullopt},
        {R"("1 2")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"a":1})", std::nullopt},
    };
    for (const auto& [json, expected] : cases) {
        EXPECT_EQ(read_one(json, [](JsonReader& r) { return lenient_u32(r); }), expected) << json;
    }
}

} // namespace
} // namespace nortavine
