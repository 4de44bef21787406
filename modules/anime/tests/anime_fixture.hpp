// The anime module started by a real host (with whatever modules a test puts beside it), its
// two lists served by a scripted server on 127.0.0.1, the saved copy in its data folder, and the
// index's clock, the system's until a test moves it.
#pragma once

#include "hosted_module.hpp"
#include "scripted_server.hpp"

#include "anime_module.hpp"
#include "index/anime_index.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/anime_index.hpp"
#include "nortavine/modules/anime.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/runtime/wait.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::anime {

// The path has to match what `served_options` appends to the server's address, or the index would
// ask for a route that has no script.
inline constexpr std::string_view kTableRoute = "GET /animeapi.tsv";
inline constexpr std::string_view kDubsRoute = "GET /dubbed_english.json";

// tt1 and TMDB series 100 are one dubbed anime; tt2 and TMDB movie 200 one without a dub.
inline constexpr std::string_view kTable = "title\tmyanimelist\timdb\tthemoviedb\tthemoviedb_type\n"
                                           "One\t1\ttt1\t100\ttv\n"
                                           "Two\t2\ttt2\t200\tmovie\n";
// Id 1 belongs to row One, so its keys imdb:tt1 and tmdb:tv:100 get the dubbed flag as well; id 2
// is not named, so imdb:tt2 and tmdb:movie:200 stay anime only.
inline constexpr std::string_view kDubList = R"({"dubbed":[1]})";

// Member order carries the lifetimes: the server and the clock shift are built before the host
// that uses them, and destruction runs the other way, index handle first, then host, then server.
class AnimeFixture {
public:
    // Options given by a test replace the scripted server's addresses entirely. The lists are not
    // scripted here, so a test chooses when, or whether, to call `serve_lists`.
    explicit AnimeFixture(std::optional<AnimeOptions> options = std::nullopt, LinkedModules others = {})
        : host_("anime", modules(options ? *options : served_options(), std::move(others), clock_shift_),
                "nortavine-anime") {
        index_ = host_.service<AnimeIndexService>("AnimeIndex@1");
        // Fails at construction, so the lookups below can use `index_` unchecked.
        if (!index_) throw std::runtime_error("AnimeIndex@1 is not provided");
    }

    void serve_lists() {
        lists.serve(std::string(kTableRoute), testing_support::ScriptedReply{200, std::string(kTable), "text/tab-separated-values"});
        lists.serve(std::string(kDubsRoute), std::string(kDubList));
    }

    // Must name the same file as `register_module` does, or a copy written here would never be the
    // one the index is given.
    std::filesystem::path cache_path() const { return host_.data_folder() / "global" / "anime-english-dubs.json"; }
    // Writes the text as it stands, replacing an earlier copy, so a test can also save something
    // that is not a valid record.
    void write_cache(std::string_view text) const {
        std::filesystem::create_directories(cache_path().parent_path());
        // The temporary stream closes at the end of the statement, so the file is flushed before
        // this returns.
        std::ofstream(cache_path(), std::ios::binary) << text;
    }
    // Builds the record `read_saved_lists` expects; for example 5, {imdb:tt1} and {} give
    // {"updated_unix":5,"anime":["imdb:tt1"],"dubbed":[]}. Keys are not escaped, so they must hold
    // no quote or backslash.
    void save_copy(std::int64_t updated_unix, std::initializer_list<std::string_view> anime,
                   std::initializer_list<std::string_view> dubbed) const {
        std::string text = "{\"updated_unix\":" + std::to_string(updated_unix) + ",\"anime\":[";
        bool first = true;
        for (auto key : anime) text += (std::exchange(first, false) ? "\"" : ",\"") + std::string(key) + "\"";
        text += "],\"dubbed\":[";
        // Without this reset, a dubbed list after a non-empty anime list would open with a comma
        // and the record would not parse.
        first = true;
        for (auto key : dubbed) text += (std::exchange(first, false) ? "\"" : ",\"") + std::string(key) + "\"";
        write_cache(text + "]}");
    }
    // Gives an empty string when there is no saved copy, since a stream that failed to open yields
    // no characters.
    std::string cache_text() const {
        std::ifstream in(cache_path(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    AnimeInfo lookup(MediaId id) const {
        return wait_for_task(host_.runtime(), index_->lookup(std::move(id)), std::chrono::seconds(60));
    }
    AnimeInfo lookup(std::string_view key) const {
        auto id = parse_media_id(key);
        // Throws on a malformed key, so a typo in a test is not mistaken for a title that is no
        // anime.
        if (!id) throw std::runtime_error("not a media id: " + std::string(key));
        return lookup(*id);
    }

    // The answers to lookups of `keys` made all at once, in their order.
    std::vector<AnimeInfo> lookups_at_once(std::initializer_list<std::string_view> keys) const {
        std::vector<Task<AnimeInfo>> asks;
        for (auto key : keys) {
            auto id = parse_media_id(key);
            if (!id) throw std::runtime_error("not a media id: " + std::string(key));
            asks.push_back(index_->lookup(std::move(*id)));
        }
        // All the lookups share one wait of 60 seconds.
        return run(gather(std::move(asks)));
    }

    // The index's clock goes on by `seconds` at once.
    void move_clock(std::int64_t seconds) const { *clock_shift_ += seconds; }

    template <class T>
    T run(Task<T> task) const {
        return wait_for_task(host_.runtime(), std::move(task), std::chrono::seconds(60));
    }
    const testing_support::HostedModule& host() const { return host_; }

    // Declared ahead of the host because `served_options` reads its address while `host_` is being
    // initialised.
    testing_support::ScriptedServer lists{4};

private:
    AnimeOptions served_options() const {
        AnimeOptions options;
        options.mapping_table_url = lists.address() + "/animeapi.tsv";
        options.dub_list_url = lists.address() + "/dubbed_english.json";
        return options;
    }
    // Static, as it runs before `host_` and `index_` exist; what it needs comes in as arguments.
    static LinkedModules modules(AnimeOptions options, LinkedModules others,
                                 std::shared_ptr<std::atomic<std::int64_t>> shift) {
        // Reads the shift on every call, so `move_clock` takes effect at the next reading. The
        // lambda shares ownership of the counter. By `anime_index_is_stale`, a copy stamped now is
        // still fresh 86400 seconds on and stale at 86401.
        UnixClock clock = [shift] { return system_unix_now() + shift->load(); };
        LinkedModules all;
        all.emplace_back("anime", new_anime_module_with_clock(std::move(options), std::move(clock)));
        for (auto& other : others) all.push_back(std::move(other));
        return all;
    }

    // Before the host, whose clock reads it.
    std::shared_ptr<std::atomic<std::int64_t>> clock_shift_ = std::make_shared<std::atomic<std::int64_t>>(0);
    testing_support::HostedModule host_;
    std::shared_ptr<AnimeIndexService> index_;
};

} // namespace nortavine::anime
