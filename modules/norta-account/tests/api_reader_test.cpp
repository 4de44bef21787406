// The website's replies read strictly: every record, its array form, repeated members, the poll's
// two forms, the snapshot that keeps its readable records, and the stored session text.
#include "api/reader.hpp"

#include <gtest/gtest.h>

namespace nortavine::norta_account::api_tests {
namespace {

// Feeds literal reply bodies to the readers and compares the values or the error that come back,
// with no network or runtime involved. The readers share strict rules: a record may come as an
// object or as an array of its members' values, a listed member may not be missing or repeated,
// and types are not converted. The snapshot reader applies them record by record and sets failing
// records aside, while a fault in the outer structure refuses the whole reply. Tests assert that a
// result holds a value before they look into it.
struct ReadCase {
    std::string body;
    bool readable;
};

TEST(WebsitePairing, StrictReading) {
    // expiresIn has to be written as a whole number: 600.0 and 6e2 are refused although both equal
    // 600. 18446744073709551616 is 2 to the power 64, one more than an unsigned 64-bit integer can
    // hold.
    const ReadCase cases[] = {
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":600,"interval":5})", true},
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":600.0,"interval":5})", false},
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":6e2,"interval":5})", false},
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":-1,"interval":5})", false},
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":"600","interval":5})", false},
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":18446744073709551616,"interval":5})", false},
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":600})", false},
        {R"({"deviceCode":7,"userCode":"abcdef12","expiresIn":600,"interval":5})", false},
        {R"({"deviceCode":"d","deviceCode":"e","userCode":"abcdef12","expiresIn":600,"interval":5})", false},
        // Members the record does not list are skipped whatever they hold.
        {R"({"extra":{"a":1,"a":[null]},"deviceCode":"d","userCode":"abcdef12","expiresIn":600,"interval":5,"z":1.5})",
         true},
        // The array form: exactly the members' values in order.
        {R"(["d","abcdef12",600,5])", true},
        {R"(["d","abcdef12",600])", false},
        {R"(["d","abcdef12",600,5,1])", false},
        {R"(["abcdef12","d",5,600,])", false},
        // One JSON value, then only white space.
        {"{\"deviceCode\":\"d\",\"userCode\":\"abcdef12\",\"expiresIn\":600,\"interval\":5}\r\n\t ", true},
        {R"({"deviceCode":"d","userCode":"abcdef12","expiresIn":600,"interval":5}{})", false},
        {"", false},
        {"null", false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.body);
        auto read = read_pairing(c.body);
        // error() may be called on a failed result alone, so the message is chosen by a test of
        // read.
        EXPECT_EQ(read.has_value(), c.readable) << (read ? std::string() : read.error());
        if (read) {
            // The readable bodies all carry the same four values, so one set of checks serves
            // them. For the array form these checks also prove the order: device code, user code,
            // lifetime, interval.
            EXPECT_EQ(read->device_code, "d");
            EXPECT_EQ(read->user_code, "abcdef12");
            EXPECT_EQ(read->expires_in, 600U);
            EXPECT_EQ(read->interval, 5U);
        }
    }
}

TEST(WebsitePairing, ValidTvCode) {
    struct Case {
        std::string device_code;
        std::string user_code;
        std::uint64_t expires_in;
        bool valid;
    };
    // A valid user code is exactly eight hexadecimal digits in either case; seven, nine, a "g" or
    // a space refuse it. The device code may not be empty, and a lifetime of 0 is refused while 1
    // passes.
    const Case cases[] = {
        {"d", "0a1b2c3d", 600, true},   {"d", "ABCDEF09", 1, true},     {"d", "0a1b2c3", 600, false},
        {"d", "0a1b2c3d4", 600, false}, {"d", "0a1b2c3g", 600, false},  {"", "0a1b2c3d", 600, false},
        {"d", "0a1b2c3d", 0, false},    {"d", "0a1b 2c3", 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user_code);
        // The interval is 0 in each case, the valid ones included, so it does not decide validity.
        EXPECT_EQ(is_valid_tv_code(Pairing{c.device_code, c.user_code, c.expires_in, 0}), c.valid);
    }
}

TEST(WebsiteUser, MeReply) {
    // The numeric id is refused and not turned into the text "42".
    EXPECT_FALSE(read_me_reply(R"({"user":{"id":42,"email":"a@b","name":"A"}})"));
    auto read = read_me_reply(R"({"user":{"id":"42","email":"a@b","name":"A"}})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->id, "42");
    EXPECT_EQ(read->email, "a@b");
    // The outer array stands for the reply and its single element for the user, again in array
    // form.
    auto arrays = read_me_reply(R"([["42","a@b","A"]])");
    ASSERT_TRUE(arrays) << arrays.error();
    EXPECT_EQ(arrays->name, "A");
    EXPECT_FALSE(read_me_reply(R"({"user":{"id":"42","email":"a@b"}})"));
}

TEST(WebsitePoll, TwoForms) {
    struct Case {
        std::string body;
        int form; // 0 session, 1 pending true, 2 pending false, -1 unreadable
    };
    // A complete session wins over pending, as in the fourth row. In the fifth the user lacks
    // email and name, so the session does not read and the reply falls back to its pending member.
    // Empty email and name are accepted, but missing ones are not. The session has an array form;
    // pending has none, so "[true]" fits neither.
    const Case cases[] = {
        {R"({"pending":true})", 1},
        {R"({"pending":false})", 2},
        {R"({"token":"t","user":{"id":"u","email":"","name":""}})", 0},
        {R"({"token":"t","user":{"id":"u","email":"","name":""},"pending":true})", 0},
        {R"({"token":"t","user":{"id":"u"},"pending":true})", 1},
        {R"(["t",["u","e","n"]])", 0},
        {R"({"token":"t"})", -1},
        {R"({"pending":"yes"})", -1},
        {R"([true])", -1},
        {R"({"pending":true,"pending":true})", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto read = read_poll(c.body);
        if (c.form < 0) {
            ASSERT_FALSE(read);
            // Valid JSON that fits neither form gives this one text, whichever member was at
            // fault.
            EXPECT_EQ(read.error(), kPollMismatchText);
            continue;
        }
        ASSERT_TRUE(read) << read.error();
        if (c.form == 0) {
            ASSERT_TRUE(std::holds_alternative<Session>(*read));
            EXPECT_EQ(std::get<Session>(*read).token, "t");
        } else {
            ASSERT_TRUE(std::holds_alternative<PollPending>(*read));
            // A pending value of false still gives PollPending, so a caller has to look at the
            // flag and not just at the type held.
            EXPECT_EQ(std::get<PollPending>(*read).pending, c.form == 1);
        }
    }
    // A body that is no JSON at all keeps the reader's own message.
    auto broken = read_poll("{\"pending\":");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error(), kPollMismatchText);
}

TEST(WebsiteSnapshot, RecordsAndTheirForms) {
    // The deleted member may be left out in both forms and then reads as false: the third record
    // has three elements, the fourth adds it. Stamps may be negative.
    auto read = read_snapshot(R"({"records":[
        {"key":"a","value":{"x":1},"modified":5},
        {"key":"b","value":null,"modified":-7,"deleted":true},
        ["c",[1,2],9],
        ["d","v",10,false],
        {"key":"e","value":{"k":1,"k":2},"modified":1}
    ],"other":1})");
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->records.size(), 5U);
    EXPECT_TRUE(read->unreadable.empty());
    EXPECT_EQ(read->records[0].key, "a");
    EXPECT_EQ(read->records[0].value, nlohmann::json::parse(R"({"x":1})"));
    EXPECT_FALSE(read->records[0].deleted);
    // An explicit null is a value, so this record is readable; a record without the member is not,
    // as the next test shows.
    EXPECT_TRUE(read->records[1].value.is_null());
    EXPECT_EQ(read->records[1].modified, -7);
    EXPECT_TRUE(read->records[1].deleted);
    EXPECT_EQ(read->records[2].value, nlohmann::json::parse("[1,2]"));
    EXPECT_EQ(read->records[3].modified, 10);
    // Repetition is refused among a record's own members, but not inside its value, which is
    // free-form JSON.
    EXPECT_EQ(read->records[4].value["k"], 2) << "a key repeated inside a value keeps its last value";
}

TEST(WebsiteSnapshot, AnUnreadableRecordSpoilsOnlyItself) {
    // Of seven entries two read. The other five are kept in their order with whatever key and
    // stamp could still be made out, so a caller can tell which records it did not get.
    auto read = read_snapshot(R"({"records":[
        {"key":"good","value":1,"modified":1},
        {"key":"no-value","modified":42},
        {"key":"twice","key":"twice","value":1,"modified":3},
        {"key":"stamp","value":1,"modified":1.5},
        ["short",1],
        17,
        {"key":"good2","value":2,"modified":2}
    ]})");
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->records.size(), 2U);
    EXPECT_EQ(read->records[0].key, "good");
    EXPECT_EQ(read->records[1].key, "good2");
    ASSERT_EQ(read->unreadable.size(), 5U);
    EXPECT_EQ(read->unreadable[0].key, "no-value");
    EXPECT_EQ(read->unreadable[0].modified, 42);
    EXPECT_EQ(read->unreadable[1].key, "twice");
    EXPECT_EQ(read->unreadable[1].modified, 3);
    EXPECT_EQ(read->unreadable[2].key, "stamp");
    EXPECT_EQ(read->unreadable[2].modified, 0) << "a stamp that does not read is unknown";
    // The array has two of the three elements it needs, but its first is still taken as the key.
    // The bare 17 after it offers none, hence the empty key.
    EXPECT_EQ(read->unreadable[3].key, "short");
    EXPECT_EQ(read->unreadable[4].key, "");
}

TEST(WebsiteSnapshot, WholeSnapshotUnreadable) {
    // These fail in the outer structure: records is an object, missing or repeated, the closing
    // brace is absent, a second value follows, or the array form lacks its one element. The
    // readable record in the fourth body does not save it.
    for (const char* body : {R"({"records":{}})", R"({"items":[]})", R"({"records":[],"records":[]})",
                             R"({"records":[{"key":"a","value":1,"modified":1}])", R"({"records":[]} [])", "[]"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(read_snapshot(body));
    }
    // The outer array is the reply and the inner one its empty record list, so this is valid where
    // "[]" is not.
    auto empty = read_snapshot(R"([[]])");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->records.empty());
}

TEST(WebsiteSession, StoredText) {
    Session session{"t\"ok", User{"u1", "a@b.org", "Ann \u00e9"}};
    const std::string text = write_session_text(session);
    EXPECT_EQ(text, "{\"token\":\"t\\\"ok\",\"user\":{\"id\":\"u1\",\"email\":\"a@b.org\",\"name\":\"Ann \u00e9\"}}");
    auto back = read_session(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->token, session.token);
    EXPECT_EQ(back->user.name, session.user.name);
}

TEST(WebsiteUser, NameWithoutBidiControls) {
    // As the website sends it (JSON escapes) and as raw UTF-8.
    const std::string bodies[] = {
        R"({"user":{"id":"42","email":"a@b","name":"\u202Egnp.exe\u2066\u200E\u061C"}})",
        "{\"user\":{\"id\":\"42\",\"email\":\"a@b\",\"name\":\"\u202Egnp.exe\u2066\u200E\u061C\"}}",
    };
    for (const std::string& body : bodies) {
        auto read = read_me_reply(body);
        ASSERT_TRUE(read) << read.error();
        // The right-to-left override at the front would display the rest of the name reversed. It
        // goes, as do the isolate and the two direction marks at the end, and the visible letters
        // keep their order.
        EXPECT_EQ(read->name, "gnp.exe");
    }
    // read_session cleans the name too, so a stored session gets the same treatment as a fresh
    // reply. The space and the accented letter stay.
    auto session = read_session(R"({"token":"t","user":{"id":"u","email":"e","name":"Ann\u202B \u00e9\u2069"}})");
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ(session->user.name, "Ann \u00e9");
    // Nor what hides or stands for nothing in it.
    auto hidden = read_me_reply(R"({"user":{"id":"42","email":"a@b","name":"Ad\u200bmin\u3164\ue000"}})");
    ASSERT_TRUE(hidden) << hidden.error();
    // Taken out here are a zero width space, a Hangul filler and a private use character.
    EXPECT_EQ(hidden->name, "Admin");
}

TEST(WebsiteSession, Usable) {
    struct Case {
        std::string token;
        std::string id;
        bool usable;
    };
    // Token and id each need something other than white space, and Unicode spaces count as white
    // space: the byte strings are a no-break space and an em space in UTF-8. Email and name are
    // left empty in each case and do not matter.
    const Case cases[] = {
        {"t", "u", true}, {" ", "u", false}, {"t", "", false}, {"t", "\xC2\xA0\t", false}, {"\xE2\x80\x83", "u", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_usable_session(Session{c.token, User{c.id, "", ""}}), c.usable) << c.token;
}

} // namespace
} // namespace nortavine::norta_account::api_tests
