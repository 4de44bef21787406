// The account website's records as this module keeps them once read: the website user and a
// linked session, one data record of the user's snapshot, and one change of a progress upload.
// Reading and writing them (the strict reader, the stored session text) lives with the website
// calls; restoring and uploading only use these shapes.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace nortavine::norta_account {

struct User {
    std::string id;    // keys the restore bookkeeping
    std::string email;
    std::string name;
};

struct Session {
    std::string token; // bearer token; never logged, never shown, kept only in the credential store
    User user;
};

// One website data record, for example "profiles/<remote profile>/progress/<media key>".
struct Record {
    std::string key;
    nlohmann::json value;  // null allowed; read per key family by the restore handlers
    std::int64_t modified = 0; // Unix time in milliseconds
    bool deleted = false;
};

// A snapshot element that did not read as a record. Its key and stamp are kept when they could
// be read, so the restore counts it as failed under its key and tries it again only when the
// website changes it.
struct UnreadableRecord {
    std::string key;           // empty when not even the key was readable
    std::int64_t modified = 0; // 0 when unknown
};

// Every record of the website user. One unreadable element no longer makes the whole snapshot
// unreadable: it lands in `unreadable` and the others are restored.
struct Snapshot {
    std::vector<Record> records;
    std::vector<UnreadableRecord> unreadable;
};

// One change of the progress upload: `value` is always a JSON object.
struct Change {
    std::string key;
    std::int64_t modified = 0;
    nlohmann::json value;
};

} // namespace nortavine::norta_account
