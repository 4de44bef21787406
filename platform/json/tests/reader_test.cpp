/*
 * Exercises the pull reader from outside, through callbacks that walk a document and return what
 * they saw. Some tests skip the whole value to show that skipping validates as strictly as
 * reading; others step through objects and arrays and compare keys, values, raw text and numbers.
 * Failures are checked by message, line and column as well as by the mere fact of failing. Several
 * tests slide the interesting bytes along with padding of growing length, so that a result which
 * depends on position shows up. The last test converts numbers directly, without a reader.
 */
#include "nortavine/json/strict.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine {
namespace {

// The true result is a placeholder: with nothing kept from the document, has_value() tells whether
// it was well formed.
std::expected<bool, JsonError> skim(std::string_view document) {
    return read_json_document(document, [](JsonReader& reader) {
        reader.skip();
        return true;
    });
}

// The innermost container is empty, so nested(2, '[', ']') gives "[[]]" and the depth equals the
// count of opening characters.
std::string nested(std::size_t depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
}

// A key needs a value, so the innermost object holds 1 instead of being empty: depth 2 gives
// {"a":{"a":1}}. The number adds no level, which keeps the depth comparable with nested().
std::string nested_objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

TEST(JsonReader, AcceptsWellFormedDocumentsWhenSkipping) {
    const std::vector<std::string> documents = {
        "{}",
        " [ ] \r\n\t",
        "null",
        "-0.5e+10",
        R"({"a":[1,2,{"b":null}],"c":"\u00e9\ud83d\ude00\n","d":true,"e":false})",
        "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        R"({"a":{"k":1},"b":{"k":2}})", // the same key in sibling objects
        R"({"a":1,"A":2})",             // keys are compared byte for byte
    };
    for (const auto& document : documents) {
        const auto result = skim(document);
        EXPECT_TRUE(result.has_value()) << document << ": " << json_error_text(result.error());
    }
}

TEST(JsonReader, RejectsMalformedDocumentsEvenWhenSkipping) {
    // Nothing is read from these documents, so a shortcut that merely matched brackets and quotes
    // would let many of them through. Control bytes and broken UTF-8 are built with C++ escapes to
    // put the raw byte in the document, while raw literals leave the backslash for the JSON reader
    // to judge.
    const std::vector<std::string> documents = {
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({1:2})",
        "[1 2]",
        "01",
        "1.",
        "1e",
        "-",
        "+1",
        ".5",
        "NaN",
        "tru",
        "nul",
        "nulll",
        "\"abc",
        std::string("\"a\x01\""),
        R"("\x")",
        R"("\u12")",
        R"("\ud800")",          // lone high surrogate
        R"("\udc00")",          // lone low surrogate
        R"("\ud800\u0041")",    // high surrogate followed by a non-surrogate
        "\"\xC0\x80\"",         // overlong
        "\"\xED\xA0\x80\"",     // encoded surrogate
        "\"\xF4\x90\x80\x80\"", // above U+10FFFF
        "\"\xE2\x82\"",         // cut short
        "\"\x80\"",             // stray continuation byte
        "{} x",
        "{}{}",
        "[1]]",
        "\xEF\xBB\xBF{}", // a byte order mark is not white space
        "[1]\f",          // nor is a form feed
        R"({"a":1,"a":2})",
        R"({"x":{"a":1,"b":{},"a":3}})", // repeated key inside a skipped value
        R"({"a":1,"\u0061":2})",         // the same key once escaped
    };
    for (const auto& document : documents) {
        EXPECT_FALSE(skim(document).has_value()) << document;
    }
}

TEST(JsonReader, RepeatedKeysAreFoundInLargeObjects) {
    // The text stops after a comma, so either ending below completes it. The first adds a new key
    // and proves the 200 others are accepted; the second repeats k7, which lies 192 keys back, so
    // comparing with recent keys alone would miss it.
    std::string document = "{";
    for (int i = 0; i < 200; ++i) document += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    EXPECT_TRUE(skim(document + "\"last\":0}").has_value());
    const auto repeated = skim(document + "\"k7\":0}");
    ASSERT_FALSE(repeated.has_value());
    EXPECT_EQ(repeated.error().message, "repeated key");
}

TEST(JsonReader, LastWinsAllowsRepeatedKeysInObjectsOpenedUnderIt) {
    const auto keys = read_json_document(R"({"outer":{"a":1,"a":2}})", [](JsonReader& reader) {
        std::vector<std::string> seen;
        std::string_view key;
        reader.begin_object();
        while (reader.next_key(key)) {
            // The outer object is already open here and keeps the policy it was opened with; the
            // change applies to the object opened next. Fail is restored before the outer loop
            // asks for another key, so later siblings would not inherit the looser rule.
            reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
            reader.begin_object();
            std::string_view inner;
            while (reader.next_key(inner)) seen.emplace_back(inner);
            reader.set_duplicate_keys(JsonDuplicateKeys::Fail);
        }
        // Both values of the inner object go unread. Two entries for "a" show that LastWins still
        // hands over each occurrence, leaving it to the caller to let the later one replace the
        // earlier.
        return seen;
    });
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(*keys, (std::vector<std::string>{"a", "a"}));
}

TEST(JsonReader, NestingIsCappedAt127Levels) {
    // Arrays and objects are tested separately at the limit and one past it, so both kinds must
    // count towards the same cap.
    EXPECT_TRUE(skim(nested(127, '[', ']')).has_value());
    EXPECT_TRUE(skim(nested_objects(127)).has_value());
    const auto too_deep = skim(nested(128, '[', ']'));
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error().message, "nesting deeper than 127 levels");
    // The error points at the bracket that would open level 128, which is the 128th character, and
    // not at the end of the input.
    EXPECT_EQ(too_deep.error().column, 128u);
    EXPECT_FALSE(skim(nested_objects(128)).has_value());
    // A hostile depth fails at the cap instead of exhausting the stack.
    EXPECT_FALSE(skim(nested(1'000'000, '[', ']')).has_value());
}

TEST(JsonReader, ErrorsCarryLineAndColumnInCharacters) {
    // The faulty literal is reported where it starts. On the second line two spaces, the quoted
    // key, the colon and a space fill columns 1 to 7, so the t of tru is at column 8.
    const auto literal = skim("{\n  \"a\": tru\n}");
    ASSERT_FALSE(literal.has_value());
    EXPECT_EQ(literal.error().line, 2u);
    EXPECT_EQ(literal.error().column, 8u);
    EXPECT_EQ(json_error_text(literal.error()), "malformed JSON: invalid literal at line 2, column 8");

    // The accented letter takes two bytes but counts as one column. That puts x at column 7;
    // counting bytes would give 8.
    const auto after_accent = skim("[\"\xC3\xA9\", x]");
    ASSERT_FALSE(after_accent.has_value());
    EXPECT_EQ(after_accent.error().line, 1u);
    EXPECT_EQ(after_accent.error().column, 7u);

    const auto trailing = skim("{}\n\n  5");
    ASSERT_FALSE(trailing.has_value());
    EXPECT_EQ(trailing.error().message, "unexpected data after the JSON value");
    EXPECT_EQ(trailing.error().line, 3u);
    EXPECT_EQ(trailing.error().column, 3u);
}

TEST(JsonReader, DecodesStringsAndKeepsEscapedKeysWhileValuesAreRead) {
    const auto result = read_json_document(R"({"\u006ea\u006de":"a\"b\\c\/d\b\f\n\r\t\u00e9\ud83d\ude00","plain":"x"})",
                                           [](JsonReader& reader) {
                                               std::vector<std::pair<std::string, std::string>> out;
                                               std::string_view key;
                                               reader.begin_object();
                                               while (reader.next_key(key)) {
                                                   // The key view outlives the decoding of its value.
                                                   std::string value(reader.string());
                                                   out.emplace_back(std::string(key), std::move(value));
                                               }
                                               return out;
                                           });
    ASSERT_TRUE(result.has_value()) << json_error_text(result.error());
    ASSERT_EQ(result->size(), 2u);
    EXPECT_EQ((*result)[0].first, "name");
    EXPECT_EQ((*result)[0].second, "a\"b\\c/d\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ((*result)[1].first, "plain");
    const auto nul = read_json_document(R"("a\u0000b")", [](JsonReader& r) { return std::string(r.string()); });
    ASSERT_TRUE(nul.has_value());
    // The explicit length of 3 is needed, since building the string from the literal alone would
    // stop at the zero byte and compare with "a".
    EXPECT_EQ(*nul, std::string("a\0b", 3));
}

TEST(JsonReader, WrongKindsFailWithBothKindsNamed) {
    // The document is valid JSON, so the failure comes purely from asking for a string where a
    // number stands. The column is that of the value: the 5 is the sixth character.
    const auto result = read_json_document(R"({"a":5})", [](JsonReader& reader) {
        std::string_view key;
        reader.begin_object();
        while (reader.next_key(key)) (void)reader.string();
        return 0;
    });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "expected a string, found a number");
    EXPECT_EQ(result.error().column, 6u);
}

TEST(JsonReader, UnreadValuesAreSkippedAndRawTextIsExact) {
    // The value of "skip" is never touched, so next_key has to step over it to reach "keep". Raw
    // text runs from the opening to the closing bracket, with the inner spaces kept and the spaces
    // outside left out.
    const auto result = read_json_document(R"({"skip":{"x":[1,2]}, "keep" : [ 1, {"y":"z"} ] ,"n":-1.5e3})",
                                           [](JsonReader& reader) {
                                               std::vector<std::string> out;
                                               std::string_view key;
                                               reader.begin_object();
                                               while (reader.next_key(key)) {
                                                   if (key == "keep") out.emplace_back(reader.raw());
                                                   if (key == "n") {
                                                       const JsonNumber n = reader.number();
                                                       out.emplace_back(n.text);
                                                       // The flag describes how the number is written, not
                                                       // its value: -1.5e3 equals -1500 but has a fraction
                                                       // and an exponent, so it is not an integer.
                                                       out.push_back(n.integer ? "int" : "float");
                                                   }
                                               }
                                               return out;
                                           });
    ASSERT_TRUE(result.has_value()) << json_error_text(result.error());
    EXPECT_EQ(*result, (std::vector<std::string>{R"([ 1, {"y":"z"} ])", "-1.5e3", "float"}));
}

TEST(JsonReader, LeaveSkipsTheRestOfTheInnermostContainer) {
    const auto result = read_json_document(R"([[1,2,3],{"a":1,"b":[{}]},7])", [](JsonReader& reader) {
        std::vector<std::int64_t> out;
        reader.begin_array();
        reader.next_element();
        reader.begin_array();
        reader.next_element();
        out.push_back(*reader.number().to_int64());
        // Drops 2 and 3 and closes the inner array, so the following next_element moves on in the
        // outer one.
        reader.leave();
        reader.next_element();
        reader.begin_object();
        // Leaving straight after opening is allowed, before any key has been asked for; both
        // members, including the nested array, are passed over.
        reader.leave();
        reader.next_element();
        out.push_back(*reader.number().to_int64());
        // After 7 the outer array is exhausted. The false from next_element is stored as 0, which
        // makes the end of the array part of the compared result.
        out.push_back(reader.next_element() ? 1 : 0);
        return out;
    });
    ASSERT_TRUE(result.has_value()) << json_error_text(result.error());
    EXPECT_EQ(*result, (std::vector<std::int64_t>{1, 7, 0}));
}

// The reader scans many bytes at a time; a fault must be found, and placed, wherever it falls
// against those blocks: in a read value, a key, and a value skipped deep inside others, after
// runs of plain text, of escapes and of multi-byte characters of every length.
TEST(JsonReader, StringFaultsAreFoundAtEveryOffset) {
    struct Fault {
        std::string bytes;
        std::string message;
    };
    const std::vector<Fault> faults = {
        {R"(\x)", "malformed JSON: invalid escape"},
        {R"(\u12")", "malformed JSON: invalid escape"},
        {R"(\u12G4)", "malformed JSON: invalid escape"},
        {"\x01", "malformed JSON: control character in string"},
        {"\x1f", "malformed JSON: control character in string"},
        {std::string(1, '\0'), "malformed JSON: control character in string"},
        {"\xC0\x80", "invalid UTF-8 in string"},     // overlong
        {"\x80", "invalid UTF-8 in string"},         // stray continuation byte
        {"\xED\xA0\x80", "invalid UTF-8 in string"}, // encoded surrogate
        {"\xF4\x90\x80\x80", "invalid UTF-8 in string"},
        {"\xE2\x82", "invalid UTF-8 in string"}, // cut short by the closing quote
        {"\xFF", "invalid UTF-8 in string"},
        {R"(\ud800)", "invalid UTF-8 in string: unpaired surrogate"},
        {R"(\udc00)", "invalid UTF-8 in string: unpaired surrogate"},
        {R"(\ud800\u0041)", "invalid UTF-8 in string: unpaired surrogate"},
        {"", "malformed JSON: unterminated string"}, // the document ends inside the string
    };
    // The text placed before the padding. The count is in columns of the source document, so the
    // escape \t counts 2 although it decodes to one character, and a multi-byte character counts
    // 1.
    struct Lead {
        std::string bytes;
        std::uint32_t characters;
    };
    struct Context {
        // The size of this text is used as a column count below, which holds as long as it has one
        // byte per character.
        std::string before; // ASCII only
        std::string after;
        bool read;
    };
    const std::vector<Context> contexts = {
        {"[", "]", true},                             // a value that is read
        {"{", ":1}", false},                          // a key
        {R"({"a":[{"b":1},{"b":)", "}],\"c\":2}", false}, // a value skipped two levels down
    };
    for (const Lead& lead : {Lead{"", 0}, Lead{R"(\t)", 2}, Lead{"\xC3\xA9", 1}, Lead{"\xF0\x9F\x98\x80", 1}}) {
        for (const Fault& fault : faults) {
            // The padding moves the fault one byte at a time through 49 positions, and the leads
            // shift it further by 0, 2 or 4 bytes.
            for (std::uint32_t offset = 0; offset <= 48; ++offset) {
                const std::string text = "\"" + lead.bytes + std::string(offset, 'a') + fault.bytes;
                for (const Context& context : contexts) {
                    // An empty fault stands for a missing closing quote. The document then ends
                    // right after the padding, and the error is expected one column past the last
                    // character.
                    const bool truncated = fault.bytes.empty();
                    const std::string document = context.before + text + (truncated ? "" : "\"" + context.after);
                    const auto result = read_json_document(document, [&](JsonReader& reader) {
                        if (!context.read) {
                            reader.skip();
                        } else if (reader.begin_array() && reader.next_element()) {
                            (void)reader.string();
                        }
                        return 0;
                    });
                    // One is added for the opening quote and one because columns start at 1. With
                    // "[" before, the lead \t and an offset of 3, that is 1 + 1 + 2 + 3 + 1 = 8:
                    // the bracket, the quote, two lead characters and three letters fill columns 1
                    // to 7.
                    const auto column =
                        static_cast<std::uint32_t>(context.before.size()) + 1 + lead.characters + offset + 1;
                    // The assertion ends the test at once on a document that was wrongly accepted,
                    // because the checks below call error(), which needs a failed result.
                    ASSERT_FALSE(result.has_value()) << document;
                    EXPECT_EQ(result.error().message, fault.message) << document;
                    EXPECT_EQ(result.error().line, 1u) << document;
                    EXPECT_EQ(result.error().column, column) << document;
                }
            }
        }
    }
}

TEST(JsonReader, StringsDecodeTheSameAtEveryOffset) {
    // The raw literal keeps its backslashes for the JSON reader, while the string below it lets
    // C++ produce the expected bytes. The two must describe the same characters in the same order.
    const std::string escaped = R"(\u00e9\ud83d\ude00\"\\\/\n)";
    const std::string decoded = "\xC3\xA9\xF0\x9F\x98\x80\"\\/\n";
    for (std::size_t offset = 0; offset <= 48; ++offset) {
        // Padding goes on both sides, so the special characters shift with the offset and plain
        // text must still be copied correctly after them. At offset 0 the plain case is an empty
        // string, used as an empty key too.
        const std::string pad(offset, 'x');
        const std::string accents = pad + "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80" + pad;
        const std::vector<std::pair<std::string, std::string>> cases = {
            {pad, pad},
            {pad + escaped + pad, pad + decoded + pad},
            {accents, accents},
        };
        for (const auto& [text, expected] : cases) {
            // As a key and as a value, read and skipped.
            const std::string document = "{\"" + text + "\":\"" + text + "\",\"s\":[\"" + text + "\"]}";
            const auto result = read_json_document(document, [](JsonReader& reader) {
                std::vector<std::string> out;
                std::string_view key;
                reader.begin_object();
                while (reader.next_key(key)) {
                    out.emplace_back(key);
                    // The array under "s" is left unread, so the third copy of the text goes
                    // through the skipping path when the next key is requested. The tested texts
                    // never equal "s", so the key cannot clash with them.
                    if (key != "s") out.emplace_back(reader.string());
                }
                return out;
            });
            ASSERT_TRUE(result.has_value()) << document << ": " << json_error_text(result.error());
            EXPECT_EQ(*result, (std::vector<std::string>{expected, expected, "s"})) << document;
        }
    }
}

TEST(JsonReader, NumbersAndWhiteSpaceAreReadExactlyAcrossBlocks) {
    for (std::uint32_t length = 1; length <= 40; ++length) {
        // A 1 followed by zeros, since a leading zero would make the number invalid. Beyond 20
        // digits the value no longer fits 64 bits, which does no harm because the test compares
        // the number's text and never converts it.
        std::string digits(length, '0');
        digits.front() = '1';
        // Odd lengths use spaces and even lengths use tabs, so both kinds of white space are run
        // at many lengths.
        const std::string space(length, length % 2 ? ' ' : '\t');
        const std::string list = "[" + space + digits + space + "," + digits + ".5e" + digits + "]";
        const auto numbers = read_json_document(list, [](JsonReader& reader) {
            std::vector<std::string> out;
            reader.begin_array();
            while (reader.next_element()) out.emplace_back(reader.number().text);
            return out;
        });
        ASSERT_TRUE(numbers.has_value()) << json_error_text(numbers.error());
        EXPECT_EQ(*numbers, (std::vector<std::string>{digits, digits + ".5e" + digits}));

        const std::vector<std::pair<std::string, std::string>> faults = {
            {"[" + digits + "x]", "malformed JSON: expected ',' or ']'"},
            {"[" + digits + ".e1]", "malformed JSON: invalid number"},
            {"[0" + digits + "]", "malformed JSON: invalid number"},
            {"[" + space + "\f1]", "malformed JSON: unexpected character"},
            {"[1" + space, "malformed JSON: unexpected end of document"},
        };
        // One column for each fault, in the same order. With a length of 4, "[1000x]" has its x at
        // column 6, length + 2. In "[1000.e1]" the point itself is fine and the e after it is
        // reported, at length + 3. For "[0" the first digit after the zero is at fault, always
        // column 3, and the unfinished array is reported one past its last character.
        const std::vector<std::uint32_t> columns = {length + 2, length + 3, 3, length + 2, length + 3};
        for (std::size_t i = 0; i < faults.size(); ++i) {
            const auto result = skim(faults[i].first);
            ASSERT_FALSE(result.has_value()) << faults[i].first;
            EXPECT_EQ(result.error().message, faults[i].second) << faults[i].first;
            EXPECT_EQ(result.error().column, columns[i]) << faults[i].first;
        }
    }
}

TEST(JsonReader, EveryTruncationOfADocumentFails) {
    // The outermost value is an object whose closing brace is the last character, so every shorter
    // prefix leaves it open. A bare number would not do, as 12 cut to 1 is still valid. The cuts
    // also fall inside escapes, literals, numbers and the three bytes of the dash.
    const std::string document =
        R"({"metas":[{"id":"tt1","name":"Caf\u00e9 \"x\" )" "\xE2\x80\x94" R"( a title long enough to span blocks",)"
        R"("year":1999,"links":[{"n":"a","u":"https://example.org/x"}],"hints":{"d":null,"s":true,"f":false}}]})";
    // Establishes that the full text is valid; otherwise the loop could pass for a reason
    // unrelated to the cut.
    ASSERT_TRUE(skim(document).has_value());
    for (std::size_t length = 0; length < document.size(); ++length) {
        EXPECT_FALSE(skim(document.substr(0, length)).has_value()) << length;
    }
}

TEST(JsonNumber, ConvertsOnlyWhatFits) {
    // Builds the number by hand, so the integer flag is set by the test instead of being derived
    // from the text.
    const auto n = [&](const std::string& text, bool integer) { return JsonNumber{text, integer}; };
    EXPECT_EQ(n("9223372036854775807", true).to_int64(), INT64_MAX);
    EXPECT_EQ(n("-9223372036854775808", true).to_int64(), INT64_MIN);
    EXPECT_FALSE(n("9223372036854775808", true).to_int64());
    EXPECT_EQ(n("18446744073709551615", true).to_uint64(), UINT64_MAX);
    EXPECT_FALSE(n("-1", true).to_uint64());
    EXPECT_EQ(n("4294967295", true).to_uint32(), 4294967295u);
    EXPECT_FALSE(n("4294967296", true).to_uint32());
    // The flag decides here, not the value: 1.0 is whole, but a number not marked as an integer is
    // refused by to_int64.
    EXPECT_FALSE(n("1.0", false).to_int64());
    EXPECT_EQ(n("1.5e2", false).to_double(), 150.0);
    // Too large for a double gives no value, whereas the next line, too small for one, rounds to
    // 0.0.
    EXPECT_FALSE(n("1e400", false).to_double());
    EXPECT_EQ(n("1e-400", false).to_double(), 0.0);
    // Being marked as an integer does not exempt a number from the range of a double: this one has
    // too many digits for a finite result.
    EXPECT_FALSE(n("100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "000000000000000000000000000000000000000000000000000000000000000000000000000",
                   true)
                     .to_double());
}

} // namespace
} // namespace nortavine
