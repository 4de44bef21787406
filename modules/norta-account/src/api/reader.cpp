/*
 * Turns reply bodies and the stored session text into typed records, or into an error text. The
 * public readers pass a callback to `read_json_document`, and `read_record` walks the object or
 * array there, handing each listed member to a typed helper by its index in a member table.
 * Helpers return an empty or zero value after a failure, so the fault lives in the shared
 * JsonReader and a half-filled record counts for nothing. The policy on repeated keys is also
 * reader state, switched only around single steps. Snapshot elements get a reader of their own,
 * which keeps one bad element from failing the rest.
 */
#include "api/reader.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/text/typed_text.hpp"
#include "nortavine/text/unicode.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace nortavine::norta_account {

namespace {

// A record's members in the order of its table; members past `required` may be left off.
struct Shape {
    std::string_view name;
    // A view of one of the static tables below. An index into it is what `read_record` passes on,
    // so the order of a table and the index tests of its reader must change together.
    std::span<const std::string_view> members;
    // Counts from the front of the table, so optional members have to stand last.
    std::size_t required;
    // When false, a JSON array is refused as a wrong type.
    bool array_form = true;
};

constexpr std::array<std::string_view, 4> kPairingMembers{"deviceCode", "userCode", "expiresIn", "interval"};
constexpr std::array<std::string_view, 3> kUserMembers{"id", "email", "name"};
constexpr std::array<std::string_view, 2> kSessionMembers{"token", "user"};
constexpr std::array<std::string_view, 1> kReplyMembers{"user"};
constexpr std::array<std::string_view, 1> kPendingMembers{"pending"};
// `deleted` is the optional one: ["k", {}, 5] is a full record with `deleted` left false, while a
// fifth element is an error.
constexpr std::array<std::string_view, 4> kRecordMembers{"key", "value", "modified", "deleted"};
constexpr std::array<std::string_view, 1> kSnapshotMembers{"records"};

// Runs `work` with objects opened under `policy`, then puts the reader's policy back.
template <class Work>
void with_duplicates(JsonReader& reader, JsonDuplicateKeys policy, Work&& work) {
    // Saving the policy rather than assuming a default lets calls nest: a skip within a lenient
    // stretch returns to lenient, not to strict.
    const JsonDuplicateKeys outer = reader.duplicate_keys();
    reader.set_duplicate_keys(policy);
    work();
    reader.set_duplicate_keys(outer);
}

// A value the record does not read: skipped, a key repeated inside it no fault.
void skip_member(JsonReader& reader) {
    with_duplicates(reader, JsonDuplicateKeys::LastWins, [&] { reader.skip(); });
}

// Names the member, the record and the wanted type but not the value found, which keeps reply
// content out of error texts.
void fail_type(JsonReader& reader, std::string_view record, std::string_view member, std::string_view wanted) {
    reader.fail("invalid type for `" + std::string(member) + "` of " + std::string(record) + ", expected " +
                std::string(wanted));
}

// Must run before the value is consumed, since it only peeks. Malformed JSON makes the peek itself
// fail, and that first error is left standing instead of being replaced by a type error.
bool expect_kind(JsonReader& reader, JsonKind wanted, std::string_view record, std::string_view member) {
    const JsonKind kind = reader.peek();
    if (reader.failed()) return false;
    if (kind == wanted) return true;
    fail_type(reader, record, member, json_kind_name(wanted));
    return false;
}

// An empty result can mean a real "" or a failure; only `reader.failed()` tells them apart.
std::string read_text(JsonReader& reader, std::string_view record, std::string_view member) {
    if (!expect_kind(reader, JsonKind::String, record, member)) return {};
    return std::string(reader.string());
}

// A number has to be written as an integer and fit the range: 600 is read, while 1.5 and -1 fail.
// The 0 returned then is only a filler.
std::uint64_t read_unsigned(JsonReader& reader, std::string_view record, std::string_view member) {
    if (!expect_kind(reader, JsonKind::Number, record, member)) return 0;
    const JsonNumber number = reader.number();
    const auto value = number.integer ? number.to_uint64() : std::nullopt;
    if (!value) fail_type(reader, record, member, "an unsigned 64-bit integer");
    return value.value_or(0);
}

std::int64_t read_signed(JsonReader& reader, std::string_view record, std::string_view member) {
    if (!expect_kind(reader, JsonKind::Number, record, member)) return 0;
    const JsonNumber number = reader.number();
    const auto value = number.integer ? number.to_int64() : std::nullopt;
    if (!value) fail_type(reader, record, member, "a signed 64-bit integer");
    return value.value_or(0);
}

// Takes only JSON true and false; 0, 1 or "true" is a type error.
bool read_flag(JsonReader& reader, std::string_view record, std::string_view member) {
    if (!expect_kind(reader, JsonKind::Boolean, record, member)) return false;
    return reader.boolean();
}

// Reads one record as an object of named members or (when the shape allows) as an array of its
// values in order, handing each member's index to `read_member` with the reader at its value.
template <class ReadMember>
void read_record(JsonReader& reader, const Shape& shape, ReadMember&& read_member) {
    const JsonKind kind = reader.peek();
    if (reader.failed()) return;
    const std::string name(shape.name);
    if (kind == JsonKind::Array && shape.array_form) {
        if (!reader.begin_array()) return;
        std::size_t count = 0;
        while (reader.next_element()) {
            // Checked before the element is read, so an extra element never reaches `read_member`
            // with an index outside the table.
            if (count == shape.members.size()) {
                reader.fail("invalid length, expected " + name + " with " + std::to_string(shape.members.size()) +
                            " elements");
                return;
            }
            read_member(reader, count);
            ++count;
        }
        // Being too short is reported only if nothing failed earlier, so the error of a bad
        // element is not hidden by a length error.
        if (!reader.failed() && count < shape.required)
            reader.fail("invalid length " + std::to_string(count) + ", expected " + name + " with " +
                        std::to_string(shape.required) + " elements");
        return;
    }
    if (kind != JsonKind::Object) {
        reader.fail("invalid type: " + std::string(json_kind_name(kind)) + ", expected " + name);
        return;
    }
    // A member present twice makes the record unreadable.
    bool opened = false;
    // The strict policy covers just the opening of this object. It is put back before any member
    // is read, and nested values choose their own.
    with_duplicates(reader, JsonDuplicateKeys::Fail, [&] { opened = reader.begin_object(); });
    if (!opened) return;
    // Indexed by table position, so a shape may have at most eight members unless this array
    // grows.
    std::array<bool, 8> seen{};
    std::string_view key;
    while (reader.next_key(key)) {
        // Names are compared byte for byte, so "Token" does not count as "token" and is skipped as
        // unlisted.
        const auto found = std::find(shape.members.begin(), shape.members.end(), key);
        if (found == shape.members.end()) {
            skip_member(reader);
            continue;
        }
        const auto index = static_cast<std::size_t>(found - shape.members.begin());
        // Presence is what counts, not content: a record with "value":null has its `value`.
        seen[index] = true;
        read_member(reader, index);
    }
    // Runs after the whole object, as members may come in any order. The first missing one in
    // table order is named, and an earlier error is kept.
    for (std::size_t i = 0; i < shape.required && !reader.failed(); ++i)
        if (!seen[i]) reader.fail("missing field `" + std::string(shape.members[i]) + "` of " + name);
}

// Serves both the session's `user` and the /auth/me reply. Only the name is cleaned; id and email
// stay exactly as sent.
User read_user(JsonReader& reader) {
    User user;
    const Shape shape{"User", kUserMembers, kUserMembers.size()};
    read_record(reader, shape, [&](JsonReader& r, std::size_t index) {
        std::string text = read_text(r, shape.name, shape.members[index]);
        if (index == 0) user.id = std::move(text);
        else if (index == 1) user.email = std::move(text);
        else user.name = cleaned_outside_name(text);
    });
    return user;
}

Session read_session_record(JsonReader& reader) {
    Session session;
    const Shape shape{"Session", kSessionMembers, kSessionMembers.size()};
    read_record(reader, shape, [&](JsonReader& r, std::size_t index) {
        if (index == 0) session.token = read_text(r, shape.name, shape.members[index]);
        else session.user = read_user(r);
    });
    return session;
}

Record read_data_record(JsonReader& reader) {
    Record record;
    const Shape shape{"Record", kRecordMembers, 3};
    read_record(reader, shape, [&](JsonReader& r, std::size_t index) {
        switch (index) {
        case 0: record.key = read_text(r, shape.name, "key"); break;
        case 1: {
            // Any JSON value; kept as it is (a key repeated inside it keeps its last value).
            std::string_view text;
            // `raw` hands over the value's own text, so the outer reader moves past it whatever
            // its type and the JSON library builds the tree from that text.
            with_duplicates(r, JsonDuplicateKeys::LastWins, [&] { text = r.raw(); });
            if (r.failed()) break;
            // The `false` turns exceptions off: bad text gives a discarded value, which the next
            // line turns into an ordinary reader failure.
            record.value = nlohmann::json::parse(text, nullptr, false);
            if (record.value.is_discarded()) r.fail("unreadable `value` of Record");
            break;
        }
        case 2: record.modified = read_signed(r, shape.name, "modified"); break;
        default: record.deleted = read_flag(r, shape.name, "deleted"); break;
        }
    });
    return record;
}

// What can still be told of a snapshot element that is no record: its key and its stamp, each
// when it is there in the right form.
UnreadableRecord salvage_record(std::string_view element) {
    UnreadableRecord out;
    JsonReader reader(element);
    // An element refused because a member came twice must still open here, so the strict policy
    // cannot be used.
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    // Takes the positions of the record table: 0 is the key, 2 the stamp. A value of the wrong
    // type is skipped without failing the reader, so {"key":"p","modified":"x"} still gives key
    // "p" and stamp 0.
    const auto take = [&reader, &out](std::size_t index) {
        const JsonKind kind = reader.peek();
        if (index == 0 && kind == JsonKind::String) {
            out.key = std::string(reader.string());
        } else if (index == 2 && kind == JsonKind::Number) {
            const JsonNumber number = reader.number();
            if (auto stamp = number.integer ? number.to_int64() : std::nullopt) out.modified = *stamp;
        } else {
            reader.skip();
        }
    };
    const JsonKind kind = reader.peek();
    if (kind == JsonKind::Object && reader.begin_object()) {
        std::string_view key;
        // Stopping at a failure keeps what was already taken; the error itself is dropped because
        // the element is known to be unreadable.
        while (!reader.failed() && reader.next_key(key)) {
            if (key == "key") take(0);
            else if (key == "modified") take(2);
            else reader.skip();
        }
    } else if (kind == JsonKind::Array && reader.begin_array()) {
        for (std::size_t index = 0; !reader.failed() && reader.next_element(); ++index) take(index);
    }
    return out;
}

// Swaps the structured JSON error for its text, so callers outside need not know JsonError.
template <class T>
std::expected<T, std::string> message_of(std::expected<T, JsonError> read) {
    if (!read) return std::unexpected(json_error_text(read.error()));
    return std::move(*read);
}

// Gives the text quoted and escaped. Invalid UTF-8 becomes the replacement character, where the
// library's default handler would throw.
std::string json_text(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_blank(std::string_view text) { return trim_unicode_white_space(text).empty(); }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

std::expected<Pairing, std::string> read_pairing(std::string_view body) {
    return message_of(read_json_document(body, [](JsonReader& reader) {
        Pairing pairing;
        const Shape shape{"Pairing", kPairingMembers, kPairingMembers.size()};
        read_record(reader, shape, [&](JsonReader& r, std::size_t index) {
            switch (index) {
            case 0: pairing.device_code = read_text(r, shape.name, "deviceCode"); break;
            case 1: pairing.user_code = read_text(r, shape.name, "userCode"); break;
            case 2: pairing.expires_in = read_unsigned(r, shape.name, "expiresIn"); break;
            default: pairing.interval = read_unsigned(r, shape.name, "interval"); break;
            }
        });
        return pairing;
    }));
}

std::expected<Session, std::string> read_session(std::string_view body) {
    return message_of(read_json_document(body, [](JsonReader& reader) { return read_session_record(reader); }));
}

std::expected<User, std::string> read_me_reply(std::string_view body) {
    return message_of(read_json_document(body, [](JsonReader& reader) {
        User user;
        const Shape shape{"Reply", kReplyMembers, kReplyMembers.size()};
        // The index is ignored because this shape has a single member.
        read_record(reader, shape, [&](JsonReader& r, std::size_t) { user = read_user(r); });
        return user;
    }));
}

// Broken JSON returns its own error, whereas valid JSON of neither form returns
// `kPollMismatchText`.
std::expected<Poll, std::string> read_poll(std::string_view body) {
    // The body is one JSON value first; then the session form is tried, then the pending form.
    if (auto any = read_any_value(body); !any) return std::unexpected(std::move(any.error()));
    // A body holding token and user is a session even if it also has `pending`, which is then just
    // an unlisted member. {"pending":true} fails here for want of a token and goes on to the next
    // form.
    if (auto session = read_session(body)) return Poll{std::move(*session)};
    auto pending = read_json_document(body, [](JsonReader& reader) {
        PollPending out;
        // No array form here: [true] is a mismatch, not a pending answer.
        const Shape shape{"PollPending", kPendingMembers, kPendingMembers.size(), false};
        read_record(reader, shape, [&](JsonReader& r, std::size_t) { out.pending = read_flag(r, shape.name, "pending"); });
        return out;
    });
    if (pending) return Poll{*pending};
    return std::unexpected(std::string(kPollMismatchText));
}

std::expected<Snapshot, std::string> read_snapshot(std::string_view body) {
    return message_of(read_json_document(body, [](JsonReader& reader) {
        Snapshot snapshot;
        const Shape shape{"Snapshot", kSnapshotMembers, kSnapshotMembers.size()};
        read_record(reader, shape, [&](JsonReader& r, std::size_t) {
            // A `records` of another type fails the outer reader, and with it the whole snapshot.
            if (!expect_kind(r, JsonKind::Array, shape.name, "records") || !r.begin_array()) return;
            while (r.next_element()) {
                // Each element is read on its own, so one that is no record spoils only itself.
                std::string_view element;
                // Repeated keys are let through at this stage, or one such element would stop the
                // outer reader. The element's own reader applies the strict rule next.
                with_duplicates(r, JsonDuplicateKeys::LastWins, [&] { element = r.raw(); });
                if (r.failed()) return;
                auto record = read_json_document(element, [](JsonReader& one) { return read_data_record(one); });
                if (record) snapshot.records.push_back(std::move(*record));
                else snapshot.unreadable.push_back(salvage_record(element));
            }
        });
        return snapshot;
    }));
}

// Proves that the body is one well-formed JSON value and drops it; the `true` only gives the
// callback something to return.
std::expected<void, std::string> read_any_value(std::string_view body) {
    auto read = read_json_document(body, [](JsonReader& reader) {
        skip_member(reader);
        return true;
    });
    if (!read) return std::unexpected(json_error_text(read.error()));
    return {};
}

// Assembled by hand because the JSON library's default object sorts its members, which would put
// email before id. `read_session` reads the result back.
std::string write_session_text(const Session& session) {
    return "{\"token\":" + json_text(session.token) + ",\"user\":{\"id\":" + json_text(session.user.id) +
           ",\"email\":" + json_text(session.user.email) + ",\"name\":" + json_text(session.user.name) + "}}";
}

// "12ab34CD" with an expiry of 1 passes; "12AB-34C" has eight characters but fails on the dash.
// The poll interval is not looked at.
bool is_valid_tv_code(const Pairing& pairing) {
    return !pairing.device_code.empty() && pairing.user_code.size() == 8 &&
           std::all_of(pairing.user_code.begin(), pairing.user_code.end(), is_hex_digit) && pairing.expires_in >= 1;
}

// Needed after `read_session`, which accepts empty or blank strings as long as the members are
// there.
bool is_usable_session(const Session& session) { return !is_blank(session.token) && !is_blank(session.user.id); }

std::string cleaned_outside_name(std::string_view text) { return cleaned_typed_text(text, TextLines::One); }

} // namespace nortavine::norta_account
