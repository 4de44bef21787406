// The phone page and the server's reading of requests, without sockets.
#include "screens/phone/core/phone_http.hpp"
#include "screens/phone/core/phone_link.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {
namespace {

// Both quote marks are escaped as well as the angle brackets and the ampersand, because the page
// puts a field's value inside a double-quoted attribute. A value starting with a quote, like the
// onfocus row, would otherwise close that attribute and add one of its own.
TEST(PhoneText, EscapeHtmlTable) {
    struct Case {
        std::string_view text;
        std::string_view escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"&lt;", "&amp;lt;"}, // the ampersand first: an entity in the text stays text
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&#39;s"},
        {"\" onfocus=\"alert(1)", "&quot; onfocus=&quot;alert(1)"},
        {"K\xc3\xb6ln", "K\xc3\xb6ln"}, // other bytes as they are
    };
    // The streamed input names the row that failed, and EXPECT lets the rows after it still run.
    // The other tables here do the same.
    for (const Case& c : cases) EXPECT_EQ(escape_html(c.text), c.escaped) << c.text;
}

// A body is taken whole or not at all: one unknown key, one value that is not a string or any text
// after the object gives nullopt, even when another entry was fine. An empty object is a valid
// result with no changes, so callers must keep it apart from nullopt.
TEST(PhoneText, ParseChangesTable) {
    // In a PhoneField the third value is the text the field holds now, the fourth marks it secret
    // and an optional fifth makes it multi-line. Keys in a body are matched against the first
    // value exactly, including case.
    const std::vector<PhoneField> fields = {{"sync-email", "Email", "", false},
                                            {"sync-password", "Password", "", true}};
    using Changes = std::map<std::string, std::string>;
    struct Case {
        std::string_view body;
        std::optional<Changes> expected;
    };
    // A key sent twice keeps its last value, so "first" then "later" gives "later". Request heads
    // and query strings go the other way and keep the first.
    const Case cases[] = {
        {R"({"sync-email":"me@example.org"})", Changes{{"sync-email", "me@example.org"}}},
        {R"({"sync-email":"a","sync-password":"p w"})", Changes{{"sync-email", "a"}, {"sync-password", "p w"}}},
        {"{}", Changes{}},
        {" \t\r\n{ } \r\n\t ", Changes{}},
        {R"({"sync-email":"first","sync-email":"later"})", Changes{{"sync-email", "later"}}},
        {R"({"sync-email":"caf\u00e9 \"q\""})", Changes{{"sync-email", "caf\xc3\xa9 \"q\""}}},
        {R"({"sync-email":""})", Changes{{"sync-email", ""}}},
        // rejected
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"[]", std::nullopt},
        {R"("sync-email")", std::nullopt},
        {"null", std::nullopt},
        {R"({"sync-email":"a","other":"b"})", std::nullopt},
        {R"({"Sync-Email":"a"})", std::nullopt},
        {R"({"sync-email":5})", std::nullopt},
        {R"({"sync-email":null})", std::nullopt},
        {R"({"sync-email":true})", std::nullopt},
        {R"({"sync-email":["a"]})", std::nullopt},
        {R"({"sync-email":{"a":"b"}})", std::nullopt},
        {R"({"sync-email":"a"} x)", std::nullopt},
        {R"({"sync-email":"a"}{})", std::nullopt},
        {R"({"sync-email":"a",})", std::nullopt},
        {R"({"sync-email":"a")", std::nullopt},
        {"{\"sync-email\":\"\xff\"}", std::nullopt},
        {"{}\f", std::nullopt}, // only space, tab, return and line feed may follow
    };
    for (const Case& c : cases) EXPECT_EQ(parse_phone_changes(c.body, fields), c.expected) << c.body;
}

// A phone's value is outside text: control characters and bidirectional controls never reach a
// field; a multi-line field keeps its line feeds.
TEST(PhoneText, ParseChangesStripsControlsAndBidiControls) {
    const std::vector<PhoneField> fields = {{"name", "Name", "", false}, {"password", "Password", "", true},
                                            {"notes", "Notes", "", false, true}};
    using Changes = std::map<std::string, std::string>;
    struct Case {
        std::string_view body;
        // A plain map, not an optional: every row here must be accepted, and a nullopt result
        // compares unequal to any map, so a refusal fails the row.
        Changes expected;
    };
    // Characters are removed with nothing put in their place, so "one\r\ntwo" becomes "onetwo" in
    // a one-line field. Just the control itself goes: an escape sequence loses its ESC and leaves
    // "[31m" behind as ordinary text. In notes the return is dropped and the line feed stays,
    // which turns "\r\n" into "\n". U+00A0 is the first code point after the C1 range and must
    // survive.
    const Case cases[] = {
        {R"({"name":"a\u0000b"})", Changes{{"name", "ab"}}},
        {R"({"name":"\u001b[31mred\u001b[0m"})", Changes{{"name", "[31mred[0m"}}},
        {R"({"name":"one\r\ntwo\nthree\rfour"})", Changes{{"name", "onetwothreefour"}}},
        {R"({"name":"tab\there"})", Changes{{"name", "tabhere"}}},
        {R"({"name":"del\u007f c1\u0085\u009b end"})", Changes{{"name", "del c1 end"}}},
        {R"({"name":"\u202egnp.exe"})", Changes{{"name", "gnp.exe"}}},
        {R"({"name":"a\u202ab\u202bc\u202cd\u202de\u200ef\u200fg\u061ch\u2066i\u2067j\u2068k\u2069l"})",
         Changes{{"name", "abcdefghijkl"}}},
        {R"({"password":"pa\u0000ss\u202e\nword"})", Changes{{"password", "password"}}},
        {R"({"notes":"line one\r\nline two\n\u001bthree\u2029"})", Changes{{"notes", "line one\nline two\nthree\u2029"}}},
        // what is not a control stays
        {R"({"name":"K\u00f6ln \u05e9\u05dc\u05d5\u05dd \ud83d\ude00 \u00a0x"})",
         Changes{{"name", "K\xc3\xb6ln \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80 \xc2\xa0x"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_phone_changes(c.body, fields), c.expected) << c.body;
}

// What a hostile phone page or another device could post: a one-line field takes no line or
// paragraph separator (a service would get them as typed), and the format characters that only
// hide or disguise text go from every field; emoji sequences that need joiners and tags stay whole.
TEST(PhoneText, ParseChangesDropsSeparatorsAndHiddenFormat) {
    const std::vector<PhoneField> fields = {{"trakt-user", "User", "", false},
                                            {"password", "Password", "", true},
                                            {"notes", "Notes", "", false, true}};
    // A u8 literal holds char8_t, which does not convert to std::string, so the bytes are copied
    // one by one. Rows can then be written as code points while the body carries them as raw
    // UTF-8.
    const auto bytes = [](std::u8string_view text) { return std::string(text.begin(), text.end()); };
    struct Case {
        std::string_view field;
        std::u8string_view sent;
        std::u8string_view kept;
    };
    // Whether a format character stays depends on its neighbours. U+200D is dropped after "min"
    // but kept between two emoji, and U+200C is kept between Arabic letters. Tag characters go
    // after plain letters, yet stay after the flag U+1F3F4, where they spell out which flag it is.
    // Combining marks are capped: ten accents on one Z come back as eight.
    const Case cases[] = {
        {"trakt-user", u8"first\u2028second\u2029third", u8"firstsecondthird"},
        {"password", u8"pass\u2028word", u8"password"},
        {"notes", u8"line one\u2028line two\u2029", u8"line one\u2028line two\u2029"},
        {"trakt-user", u8"\ufeffad\u200bmin\u200d\u200c\u2060", u8"admin"},
        {"password", u8"pa\u200bss\ufeff", u8"pass"},
        {"notes", u8"hid\U000E0064\U000E0065\U000E006Eden\U000E007F", u8"hidden"},
        {"trakt-user", u8"\U0001F468\u200d\U0001F469\u200d\U0001F467 fan",
         u8"\U0001F468\u200d\U0001F469\u200d\U0001F467 fan"},
        {"notes", u8"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
         u8"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
        {"trakt-user", u8"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645",
         u8"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645"},
        // Fillers, stand-ins and noncharacters that show as nothing, and marks piled on a letter.
        {"trakt-user", u8"\u3164Ad\u3164min\ufffc", u8"Admin"},
        {"notes", u8"a\uffffb\ufdd0c\ue000d\U000F0000e", u8"abcde"},
        {"trakt-user", u8"Z\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301",
         u8"Z\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"},
    };
    for (const Case& c : cases) {
        // The text is put between the quotes without JSON escaping. That holds because no row
        // contains a quote, a backslash or a control character; a row that does must be escaped
        // first or the body will be refused.
        const std::string body = "{\"" + std::string(c.field) + "\":\"" + bytes(c.sent) + "\"}";
        const auto changes = parse_phone_changes(body, fields);
        // ASSERT rather than EXPECT, since the next line reads through the optional. A refused
        // body therefore ends the test instead of dereferencing nullopt.
        ASSERT_TRUE(changes) << body;
        EXPECT_EQ(changes->at(std::string(c.field)), bytes(c.kept)) << body;
    }
    // The same in JSON's escapes, as the page's script writes non-ASCII text.
    const auto escaped = parse_phone_changes(R"({"trakt-user":"a\u2028b\u200b\udb40\udc41c"})", fields);
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->at("trakt-user"), "abc");
}

// Calls the filter directly, without JSON around it. The second argument says whether the field is
// multi-line, and the line feed is the one control character it lets through.
TEST(PhoneText, FieldTextTable) {
    EXPECT_EQ(phone_field_text("", false), "");
    EXPECT_EQ(phone_field_text("plain", false), "plain");
    // The length 7 is given because the text holds a NUL, at which a plain literal would be cut
    // short. The literal is split after \x1b and \x7f because a hex escape takes every hex digit
    // that follows, and c and d are hex digits.
    EXPECT_EQ(phone_field_text(std::string_view("a\0b\x1b" "c\x7f" "d", 7), false), "abcd");
    EXPECT_EQ(phone_field_text("a\nb", false), "ab");
    EXPECT_EQ(phone_field_text("a\nb", true), "a\nb");
    EXPECT_EQ(phone_field_text("a\r\nb\tc", true), "a\nbc");
    // The bytes are U+0085, U+009F and U+202E in UTF-8. U+0085 is a next-line control, but a
    // multi-line field still loses it: line feed is the control it keeps.
    EXPECT_EQ(phone_field_text("\xc2\x85\xc2\x9f" "x\xe2\x80\xae" "y", true), "xy");
    // This leniency is reachable by calling the filter directly. Through parse_phone_changes a
    // body with a stray \xff is refused before its text could become a change.
    EXPECT_EQ(phone_field_text("bad \xff byte", false), "bad \xff byte") << "ill-formed bytes as they are";
}

// A textarea has no value attribute, so the text goes between its tags. It needs the same escaping
// there, while its line feed is written as it is.
TEST(PhoneText, AMultiLineFieldIsATextArea) {
    const std::vector<PhoneField> fields = {{"notes", "Notes", "first\nsecond <b>", false, true}};
    const std::string page = phone_page_html("Notes", fields, std::string(64, 'a'));
    EXPECT_NE(page.find("<textarea id=\"f0\" name=\"notes\" rows=\"4\" autocomplete=\"off\" autocapitalize=\"none\" "
                        "spellcheck=\"false\" autofocus>first\nsecond &lt;b&gt;</textarea>"),
              std::string::npos);
    // The script collects fields by selector, so textarea has to be named in it; otherwise the
    // field would show on the page but its text would not be sent.
    EXPECT_NE(page.find("textarea[name]"), std::string::npos) << "Send to TV sends it too";
}

// With no fields, any key is unknown and refuses the body, while an object without keys still
// parses.
TEST(PhoneText, ParseChangesWithoutFieldsTakesOnlyAnEmptyObject) {
    using Changes = std::map<std::string, std::string>;
    EXPECT_EQ(parse_phone_changes("{}", {}), Changes{});
    EXPECT_EQ(parse_phone_changes(R"({"a":"b"})", {}), std::nullopt);
}

// The brackets are never closed, so the body is invalid at any depth. What matters is that the
// parser returns at all: one that recursed once for each of the 100000 brackets without a limit
// could run out of stack.
TEST(PhoneText, ParseChangesKeepsTheDepthBounded) {
    const std::vector<PhoneField> fields = {{"a", "A", "", false}};
    std::string deep = R"({"a":)";
    for (int i = 0; i < 100000; ++i) deep += '[';
    EXPECT_EQ(parse_phone_changes(deep, fields), std::nullopt);
}

// The result is the offset just past the blank line, where a body begins: 14 characters of request
// line plus 4 for the two line ends make 18. It stays the same when body bytes have already
// arrived.
TEST(PhoneText, HeadEnd) {
    EXPECT_EQ(phone_head_end("GET / HTTP/1.1\r\n\r\n"), 18u);
    EXPECT_EQ(phone_head_end("GET / HTTP/1.1\r\n\r\nbody"), 18u);
    EXPECT_EQ(phone_head_end("GET / HTTP/1.1\r\n"), std::nullopt);
    // Two bare line feeds do not end a head here, although parse_phone_head accepts lines that end
    // that way.
    EXPECT_EQ(phone_head_end("GET / HTTP/1.1\n\n"), std::nullopt);
}

TEST(PhoneText, ParseHeadTable) {
    // The limit is inclusive: a body of 65536 is accepted and 65537 is BodyTooLong.
    constexpr std::size_t kMax = 65536;
    struct Case {
        std::string_view head;
        std::optional<PhoneRequestHead> expected;
        // Compared just for rows whose expected head is nullopt. The default lets malformed rows
        // leave it out, so a row refused for length must name BodyTooLong itself.
        PhoneHeadError error = PhoneHeadError::Malformed;
    };
    auto head = [](std::string method, std::string target, std::size_t length) {
        return std::optional<PhoneRequestHead>(PhoneRequestHead{std::move(method), std::move(target), length});
    };
    // Header names match in any case, and spaces around the name and the value are trimmed; a
    // leading plus is allowed, so "  +7  " reads as 7. The 23-digit length does not fit in 64
    // bits, and it must still count as too long. Treated as no number, it would give a length of 0
    // and the request would pass as one without a body.
    const Case cases[] = {
        {"GET /?t=abc HTTP/1.1\r\nHost: x\r\n\r\n", head("GET", "/?t=abc", 0)},
        {"POST /form HTTP/1.1\r\nContent-Length: 12\r\n\r\n", head("POST", "/form", 12)},
        {"POST /form HTTP/1.1\ncontent-LENGTH:12\n\n", head("POST", "/form", 12)},
        {"POST /form\r\n  Content-Length  :  +7  \r\n\r\n", head("POST", "/form", 7)},
        {"POST  /form   HTTP/1.1\r\n\r\n", head("POST", "/form", 0)},
        {"POST /form HTTP/1.1\r\nContent-Length: 65536\r\n\r\n", head("POST", "/form", 65536)},
        {"POST /form HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", std::nullopt, PhoneHeadError::BodyTooLong},
        {"POST /form HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", std::nullopt,
         PhoneHeadError::BodyTooLong},
        // a value that is no number means no body
        {"POST /form HTTP/1.1\r\nContent-Length: ten\r\n\r\n", head("POST", "/form", 0)},
        {"POST /form HTTP/1.1\r\nContent-Length: -5\r\n\r\n", head("POST", "/form", 0)},
        {"POST /form HTTP/1.1\r\nContent-Length: +\r\n\r\n", head("POST", "/form", 0)},
        {"POST /form HTTP/1.1\r\nContent-Length:\r\n\r\n", head("POST", "/form", 0)},
        {"POST /form HTTP/1.1\r\nContent-Length: 1 2\r\n\r\n", head("POST", "/form", 0)},
        // only the first Content-Length counts; lines without a colon are passed over
        {"POST /form HTTP/1.1\r\nno colon here\r\nContent-Length: 3\r\nContent-Length: 70000\r\n\r\n",
         head("POST", "/form", 3)},
        {"POST /form HTTP/1.1\r\nX-Content-Length: 9\r\n\r\n", head("POST", "/form", 0)},
        {"\r\n\r\n", std::nullopt},
        {"GET\r\n\r\n", std::nullopt},
        {" \r\nHost: x\r\n\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        const PhoneHeadResult result = parse_phone_head(c.head, kMax);
        // Both sides must agree on whether there is a head before either is read, so a mismatch
        // stops the test here.
        ASSERT_EQ(result.head.has_value(), c.expected.has_value()) << c.head;
        if (c.expected) {
            EXPECT_EQ(result.head->method, c.expected->method) << c.head;
            EXPECT_EQ(result.head->target, c.expected->target) << c.head;
            EXPECT_EQ(result.head->body_length, c.expected->body_length) << c.head;
        } else {
            EXPECT_EQ(result.error, c.error) << c.head;
        }
    }
}

// The path ends at the first question mark, and the token is the value of the first parameter
// named exactly t. A second question mark is ordinary text: in "/a?b?t=c" the parameter is named
// "b?t", so there is no token, while in "/a?x&t=c?d" the token is "c?d".
TEST(PhoneText, TargetPathAndTokenTable) {
    struct Case {
        std::string_view target;
        std::string_view path;
        // An empty token and a missing one differ: "t=" gives an empty string, and a bare "t" or
        // no t at all gives nullopt.
        std::optional<std::string_view> token;
    };
    const Case cases[] = {
        {"/?t=abc", "/", "abc"},
        {"/form?x=1&t=abc", "/form", "abc"},
        {"/form?t=abc&t=def", "/form", "abc"},
        {"/form?&&t=abc", "/form", "abc"},
        {"/form?t=", "/form", ""},
        {"/form?t=a%62c", "/form", "a%62c"}, // exactly as sent
        {"/form?T=abc", "/form", std::nullopt},
        {"/form?xt=abc", "/form", std::nullopt},
        {"/form?t", "/form", std::nullopt},
        {"/form", "/form", std::nullopt},
        {"/form?", "/form", std::nullopt},
        {"/a?b?t=c", "/a", std::nullopt},
        {"/a?x&t=c?d", "/a", "c?d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phone_request_path(c.target), c.path) << c.target;
        EXPECT_EQ(phone_request_token(c.target), c.token) << c.target;
    }
}

// The page number a send carries; 0 for anything that is not one.
TEST(PhoneText, TargetPageTable) {
    struct Case {
        std::string_view target;
        std::uint64_t page;
    };
    const Case cases[] = {
        {"/form?t=abc&p=7", 7},
        {"/ping?p=12&t=abc", 12},
        {"/form?t=abc&p=3&p=9", 3},
        {"/form?t=abc&p=999999999999999999", 999999999999999999u},
        {"/form?t=abc&p=1000000000000000000", 0}, // too long
        {"/form?t=abc", 0},
        {"/form?t=abc&p=", 0},
        {"/form?t=abc&p=-1", 0},
        {"/form?t=abc&p=1x", 0},
        {"/form?t=abc&P=4", 0},
        {"/form?t=abc&xp=4", 0},
        {"/form", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(phone_request_page(c.target), c.page) << c.target;
}

// What the request line alone says, before the rest of the head or a body has come.
TEST(PhoneText, RequestLineVerdictTable) {
    const std::string token(64, 'a');
    using V = PhoneLineVerdict;
    struct Case {
        // Owned strings, because most rows are joined from temporaries that a string_view would
        // outlive.
        std::string bytes;
        V verdict;
    };
    // The bound of 100 applies while no line end has been found, so 100 bytes are Incomplete and
    // 101 Malformed. The POST row is 111 bytes long but its first line ends at byte 91, so it is
    // still judged by its token.
    const std::vector<Case> cases = {
        {"", V::Incomplete},
        {"GET /?t=" + token, V::Incomplete},
        {"GET /?t=" + token + " HTTP/1.1\r", V::Incomplete},
        {"GET /?t=" + token + " HTTP/1.1\r\n", V::Token},
        {"POST /form?x=1&t=" + token + " HTTP/1.1\nContent-Length: 9\n\n{", V::Token},
        {"GET /?t=" + token + "\r\n", V::Token}, // no protocol version
        {"GET / HTTP/1.1\r\n", V::NoToken},
        {"GET /?t=" + token.substr(1) + " HTTP/1.1\r\n", V::NoToken},
        {"GET /favicon.ico HTTP/1.1\r\nHost: tv\r\n\r\n", V::NoToken},
        {"GET HTTP/1.1 /?t=" + token + "\r\n", V::NoToken}, // the target is the second word
        {"GET\r\n", V::Malformed},
        {"\r\nGET /?t=" + token + " HTTP/1.1\r\n", V::Malformed},
        {std::string(101, 'G'), V::Malformed}, // more than the head's bound without a line's end
        {std::string(100, 'G'), V::Incomplete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(phone_request_line_verdict(c.bytes, token, 100), c.verdict) << c.bytes.substr(0, 30);
}

// The whole text has to be equal: a shorter token that is a prefix fails, and so does a longer one
// that starts with the right text. The empty case matters because "/form?t=" yields an empty token
// rather than none.
TEST(PhoneText, TokensMatchOnlyWhenEqual) {
    EXPECT_TRUE(phone_tokens_match("0123abcd", "0123abcd"));
    EXPECT_FALSE(phone_tokens_match("0123abce", "0123abcd"));
    EXPECT_FALSE(phone_tokens_match("0123ABCD", "0123abcd"));
    EXPECT_FALSE(phone_tokens_match("0123abc", "0123abcd"));
    EXPECT_FALSE(phone_tokens_match("0123abcd0", "0123abcd"));
    EXPECT_FALSE(phone_tokens_match("", "0123abcd"));
}

// The whole response is compared, so header order and line ends are fixed too. Content-Length is
// the body's size, 9 for "Not found", and Connection: close tells the phone not to reuse the
// connection.
TEST(PhoneText, ResponseText) {
    EXPECT_EQ(phone_response_text("404 Not Found", "text/plain", "Not found"),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
              "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
              "Connection: close\r\n\r\nNot found");
}

TEST(PhoneText, PageShowsFieldsAsTextAndKeepsSecretsOut) {
    // The first field puts markup in its label and a quote in its value; the second is secret and
    // already holds a value, which the page must leave out.
    const std::vector<PhoneField> fields = {
        {"sync-email", "Email <b>address</b>", "me\"@x.org", false},
        {"sync-password", "Password", "hunter2", true},
    };
    const std::string token(64, 'a');
    const std::string page = phone_page_html("Sign in & <sync>", fields, token);

    EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<title>Nortavine</title>"), std::string::npos);
    EXPECT_NE(page.find("<h2>Sign in &amp; &lt;sync&gt;</h2>"), std::string::npos);
    // Element ids come from the field's position, f0 and f1, while the name attribute carries the
    // key that parse_phone_changes looks up. Label and input have to use the same id to stay
    // linked.
    EXPECT_NE(page.find("<label for=\"f0\">Email &lt;b&gt;address&lt;/b&gt;</label>"), std::string::npos);
    EXPECT_NE(page.find("<input id=\"f0\" name=\"sync-email\" type=\"text\" value=\"me&quot;@x.org\" "
                        "autocomplete=\"off\" autocapitalize=\"none\" spellcheck=\"false\" autofocus>"),
              std::string::npos);
    // A secret field gets an empty value attribute even though it holds text. It also lacks
    // autofocus, which the first field has.
    EXPECT_NE(page.find("<input id=\"f1\" name=\"sync-password\" type=\"password\" value=\"\" autocomplete=\"off\" "
                        "autocapitalize=\"none\" spellcheck=\"false\">"),
              std::string::npos);
    // Searches the entire page, so the secret may not turn up in the script or in any other
    // attribute either.
    EXPECT_EQ(page.find("hunter2"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("Type here; it appears on the TV as you type."), std::string::npos);
    EXPECT_NE(page.find("Send to TV"), std::string::npos);
    EXPECT_NE(page.find("<p id=\"s\">Then finish with Save or Sign in on the TV. Saved passwords aren't shown.</p>"),
              std::string::npos);
    EXPECT_NE(page.find("var token = \"" + token + "\";"), std::string::npos);
    // Status texts are set as text.
    EXPECT_NE(page.find("textContent"), std::string::npos);
    // Text set through textContent is not parsed as markup, which innerHTML would do; hence the
    // script may not mention innerHTML at all.
    EXPECT_EQ(page.find("innerHTML"), std::string::npos);
    // The page talks to the known routes only.
    for (const std::string_view route : {"\"/form\"", "\"/form-submit\"", "\"/ping?t=\""})
        EXPECT_NE(page.find(route), std::string::npos) << route;
    EXPECT_NE(page.find("150"), std::string::npos);
    EXPECT_NE(page.find("5000"), std::string::npos);
}

// The closing hint depends on the finish mode. Each page is checked for its own hint and for the
// absence of the other, so showing both would fail.
TEST(PhoneText, ThePageSaysWhatFinishesTheForm) {
    const std::vector<PhoneField> fields = {{"keyboard", "Search", "", false, false}};
    const std::string typed = phone_page_html("Search", fields, "t", PhoneFinish::BySending);
    EXPECT_NE(typed.find("<p id=\"s\">Send to TV enters it on the TV.</p>"), std::string::npos);
    EXPECT_EQ(typed.find("Save or Sign in"), std::string::npos);
    // Without a finish argument the page tells the user to press Save or Sign in on the TV.
    const std::string form = phone_page_html("Add-on sync", fields, "t");
    EXPECT_NE(form.find("Then finish with Save or Sign in on the TV."), std::string::npos);
    EXPECT_EQ(form.find("Send to TV enters it"), std::string::npos);
}

// Each load of the page has a number, which every send and ping carries, and the page knows what
// to say when another phone has taken the form over.
TEST(PhoneText, ThePageSendsItsNumberAndKnowsWhenItWasTakenOver) {
    const std::vector<PhoneField> fields = {{"keyboard", "Search", "", false, false}};
    const std::string page = phone_page_html("Search", fields, std::string(64, 'a'), PhoneFinish::BySending, 42);
    // The number is written as a string. A JavaScript number is exact only up to 2^53, so a page
    // number of 18 digits could be rounded before it was sent back.
    EXPECT_NE(page.find("var page = \"42\";"), std::string::npos);
    // The names t and p must match what phone_request_token and phone_request_page look for, lower
    // case included.
    EXPECT_NE(page.find("\"?t=\" + token + \"&p=\" + page"), std::string::npos);
    EXPECT_NE(page.find("\"/ping?t=\" + token + \"&p=\" + page"), std::string::npos);
    EXPECT_NE(page.find("status === 409"), std::string::npos);
    // The text, written as the script's string escapes.
    std::string escaped;
    // Rebuilds the expected script text byte by byte: letters and digits stay, anything else
    // becomes \x and two hex digits, so a space turns into \x20.
    for (const char c : std::string_view(kPhonePageTakenOverText)) {
        // isalnum is undefined for negative values other than EOF, and char may be signed, so the
        // cast is required. The one in snprintf keeps a high byte at two hex digits instead of a
        // sign-extended eight.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            escaped += c;
        } else {
            // Room for the backslash, the x, two digits and the closing NUL.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            escaped += code;
        }
    }
    EXPECT_NE(page.find("var takenText = \"" + escaped + "\";"), std::string::npos);
}

// What a phone with an old or cut address is shown: a readable page that says what to do, with no
// script and nothing of any link in it.
TEST(PhoneText, TheWrongLinkPageSaysToScanAgain) {
    // The function takes no arguments, so the page cannot repeat anything from the request that
    // led to it.
    const std::string page = phone_wrong_link_html();
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"), std::string::npos);
    EXPECT_NE(page.find("<h2>Scan the TV&#39;s code again</h2>"), std::string::npos);
    // The constant is plain text and the page holds its escaped form, so it has to be escaped
    // before the search.
    EXPECT_NE(page.find(escape_html(kPhoneWrongLinkText)), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("?t="), std::string::npos);
}

// Escaping the quote alone would not be enough. A browser ends a script element at "</script" even
// inside a string literal, so the angle brackets and the slash are written as \x3c, \x3e and \x2f,
// which the script reads back as the same characters.
TEST(PhoneText, PageTokenCannotLeaveItsString) {
    const std::string page = phone_page_html("t", {}, "ab\"</script><x>");
    EXPECT_EQ(page.find("</script><x>"), std::string::npos);
    EXPECT_NE(page.find("var token = \"ab\\x22\\x3c\\x2fscript\\x3e\\x3cx\\x3e\";"), std::string::npos);
}

} // namespace
} // namespace nortavine::desktop
