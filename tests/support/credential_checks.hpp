// What tests of modules that hand out addresses needing a credential use to check that no
// credential leaves them: records as one text to search, the search itself, and a GET of an
// address as the player or the picture loader makes it.
#pragma once

#include "nortavine/contracts/media.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {

// Every field of the record in one text, to search for what must not be in it.
std::string record_text(const MediaRef& ref);
std::string record_text(const SourceEntry& entry);

// The secrets (as given, and percent-encoded) found in `text`; empty when none.
std::vector<std::string> secrets_in(std::string_view text, const std::vector<std::string>& secrets);

// A GET of `address` on the shared HTTP client, run on `runtime`: the body, or the error's text.
std::expected<std::string, std::string> fetch_text(const RuntimeHandle& runtime, std::string address);

// Every byte of a database file and its logs (-wal, -journal), those that exist.
std::string database_bytes(const std::filesystem::path& path);

} // namespace nortavine::testing_support
