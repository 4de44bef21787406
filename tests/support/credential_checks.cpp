/*
 * Flattens records, database files and HTTP replies into plain strings, which secrets_in() then
 * searches for the credentials a test planted. The functions share no state, and the caller
 * chooses which text to search.
 */
#include "credential_checks.hpp"

#include <fstream>
#include <iterator>

#include "nortavine/network/address.hpp"
#include "nortavine/network/errors.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/wait.hpp"

#include <nlohmann/json.hpp>

namespace nortavine::testing_support {

std::string record_text(const MediaRef& ref) {
    // An absent year or poster becomes an empty string, so the object has the same five keys for
    // any record.
    nlohmann::json record = {{"id", fmt_media_id(ref.id)},
                             {"title", ref.title},
                             {"year", ref.year.value_or("")},
                             {"poster", ref.poster.value_or("")},
                             {"kind", static_cast<int>(ref.kind)}};
    return record.dump();
}

std::string record_text(const SourceEntry& entry) {
    nlohmann::json record = {{"key", entry.key},     {"provider", entry.provider}, {"name", entry.name},
                             {"title", entry.title}, {"url", entry.url},           {"labels", entry.labels}};
    return record.dump();
}

std::vector<std::string> secrets_in(std::string_view text, const std::vector<std::string>& secrets) {
    std::vector<std::string> found;
    for (const auto& secret : secrets)
        if (text.find(secret) != std::string_view::npos || text.find(percent_encode(secret)) != std::string_view::npos)
            found.push_back(secret);
    return found;
}

std::expected<std::string, std::string> fetch_text(const RuntimeHandle& runtime, std::string address) {
    auto got = wait_for_task(runtime, fetch_bytes(std::move(address)));
    if (!got) return std::unexpected(fmt_network_error(got.error()));
    return std::move(*got);
}

std::string database_bytes(const std::filesystem::path& path) {
    std::string bytes;
    // The empty suffix is the database file itself. A file that is missing fails to open, so its
    // iterator starts at the end and adds nothing.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        std::filesystem::path file = path;
        file += suffix;
        std::ifstream in(file, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

} // namespace nortavine::testing_support
