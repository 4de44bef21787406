// The website's replies read strictly, and the stored session text.
//
// Every record is read by the same rules: members matched exactly, every listed member
// required (a record's `deleted` excepted), members the record does not list skipped whatever
// they hold, a member present twice, a text that is no JSON string or an integer with a
// fraction, an exponent or out of range makes the record unreadable. A record may also come as
// a JSON array of its members' values in the table's order. The body must be exactly one JSON
// value, followed by nothing but JSON white space. Error texts never quote the reply.
#pragma once

#include "api/records.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace nortavine::norta_account {

// The answer to /devices/start.
struct Pairing {
    std::string device_code;
    std::string user_code;
    std::uint64_t expires_in = 0; // seconds
    std::uint64_t interval = 0;   // seconds between polls, as the website asks
};

// The poll's other form: true while the code waits for approval, false when the website will not
// complete this attempt.
struct PollPending {
    bool pending = false;
};

using Poll = std::variant<Session, PollPending>;

inline constexpr std::string_view kPollMismatchText = "data did not match any variant of untagged enum Poll";

std::expected<Pairing, std::string> read_pairing(std::string_view body);
std::expected<Poll, std::string> read_poll(std::string_view body);
// The `user` of the /auth/me reply.
std::expected<User, std::string> read_me_reply(std::string_view body);
// A session record, as the poll returns it and as the stored session text holds it.
std::expected<Session, std::string> read_session(std::string_view body);
// Every record of the snapshot. An element that does not read as a record is listed in
// `unreadable` (with its key and stamp when those could be read) and the others are kept; the
// whole snapshot is unreadable only when the body, its `records` member or the array is.
std::expected<Snapshot, std::string> read_snapshot(std::string_view body);
// Any one JSON value, for the calls whose reply is not used.
std::expected<void, std::string> read_any_value(std::string_view body);

// The stored session text: compact JSON, members token, user (id, email, name) in this order.
std::string write_session_text(const Session& session);

// A TV code worth showing: a device code, a user code of exactly 8 hexadecimal digits and an
// expiry of at least one second.
bool is_valid_tv_code(const Pairing& pairing);
// A session that can be used: its token and its user's id are not blank (Unicode white space).
bool is_usable_session(const Session& session);

// A name from the website as the app keeps it: cleaned as a phone's one-line field is
// (cleaned_typed_text of nortavine/text/typed_text.hpp), without line breaks, controls, the
// bidirectional controls that make a name read as something else ("\u202Egnp.exe" shows as
// "exe.png"), the characters that hide or stand for nothing ("Ad\u200Bmin" looks like "Admin")
// and marks piled on a letter. The website user's name and the restored profile names go
// through it.
std::string cleaned_outside_name(std::string_view text);

} // namespace nortavine::norta_account
