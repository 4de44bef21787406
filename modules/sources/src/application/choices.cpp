// Remembering the stream the user played, for the next ranking.
#include "adapters/source_store.hpp"
#include "application/entries.hpp"
#include "application/operations.hpp"
#include "application/stream_text.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/storage/storage.hpp"

#include <utility>

namespace nortavine::sources {

namespace {

constexpr log::Logger kLog("sources");

// The storage failure as the log shows it; a task that did not finish keeps its own prefix.
std::string storage_failure_text(const StorageError& error) {
    constexpr std::string_view kTaskFailed = "storage task failed: ";
    if (std::string_view(error.message).starts_with(kTaskFailed)) return error.message;
    return storage_error_text(error);
}

} // namespace

Task<void> remember_stream_choice(State state, IdentityState identity, MediaRef title, SourceEntry entry) {
    // Only add-on entries are remembered; providers key theirs otherwise.
    if (!is_http_url(entry.key)) co_return;
    StreamFeatures features = parse_stream_features(entry.name, entry.title);
    StreamChoice choice{title.id.value, entry.name, std::move(features.release_group), features.resolution,
                        stream_tags(features)};
    auto saved = co_await save_stream_choice(state->runtime(), state->database(identity), std::move(choice));
    if (!saved) kLog.error("choice not remembered: {}", storage_failure_text(saved.error()));
}

} // namespace nortavine::sources
