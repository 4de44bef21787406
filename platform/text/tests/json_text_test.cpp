/*
 * Checks append_json_string twice for each text: against the exact characters expected, and by
 * parsing the result back with nlohmann::json.
 */
#include "nortavine/text/json_text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace nortavine {
namespace {

TEST(JsonText, EscapesWhatJsonNeedsAndReadsBackAsTheSameText) {
    struct Case {
        std::string text;
        std::string written;
    };
    // The text with a NUL gives its length, 5, because a plain literal would end at the NUL.
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x1f", R"("\u001f")"},
        {"Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xac", "\"Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xac\""},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        // The opening bracket shows that the function appends to what is there, and makes the
        // output a one-element array for the parser.
        std::string out = "[";
        append_json_string(out, c.text);
        EXPECT_EQ(out.substr(1), c.written);
        EXPECT_EQ(nlohmann::json::parse(out + "]").at(0).get<std::string>(), c.text);
    }
}

} // namespace
} // namespace nortavine
