// The TMDB answers this module reads, each kept to the keys it uses. Answers are read in one
// strict pass: a repeated key, a value of the wrong kind, a missing required key or text after
// the value fails the whole answer, and nothing of it is kept.
#pragma once

#include "nortavine/json/strict.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::tmdb {

// The most elements each list of an answer keeps, by what is read of it: a page of titles or
// keywords (TMDB's pages hold 20), the cast (the details show its first 20) and each member's
// roles, a title's videos, logos and genres, a season's episodes, and the titles of an answer of
// any shape (a person's credits, a list, a collection: as many as a row shows). The elements past
// a cap are skipped, still checked.
inline constexpr std::size_t kMostPageResults = 100;
inline constexpr std::size_t kMostCast = 100;
inline constexpr std::size_t kMostRoles = 100;
inline constexpr std::size_t kMostVideos = 1'000;
inline constexpr std::size_t kMostImages = 1'000;
inline constexpr std::size_t kMostGenres = 1'000;
inline constexpr std::size_t kMostEpisodes = 10'000;
inline constexpr std::size_t kMostListedItems = 10'000;

// One movie or series of a list.
struct ListItem {
    std::uint64_t id = 0;
    std::optional<std::string> title;
    std::optional<std::string> name;
    std::optional<std::string> poster_path;
    std::optional<std::string> release_date;
    std::optional<std::string> first_air_date;
    std::optional<std::string> media_type;
    friend bool operator==(const ListItem&, const ListItem&) = default;
};

struct Keyword {
    std::uint64_t id = 0;
    std::string name;
    friend bool operator==(const Keyword&, const Keyword&) = default;
};

template <class Item>
struct Paged {
    std::uint32_t page = 0;
    std::uint32_t total_pages = 0;
    std::vector<Item> results;
    friend bool operator==(const Paged&, const Paged&) = default;
};

struct Find {
    std::vector<ListItem> movie_results;
    std::vector<ListItem> tv_results;
};

struct ExternalIds {
    std::optional<std::string> imdb_id;
};

struct SeasonEpisode {
    std::uint32_t episode_number = 0;
};

struct Season {
    std::vector<SeasonEpisode> episodes;
};

struct Genre {
    std::uint64_t id = 0;
    std::string name;
    friend bool operator==(const Genre&, const Genre&) = default;
};

struct Genres {
    std::vector<Genre> genres;
};

struct Role {
    std::optional<std::string> character;
};

struct CastMember {
    std::string name;
    std::optional<std::string> character;
    std::vector<Role> roles;
    std::optional<std::string> profile_path;
};

struct Credits {
    std::vector<CastMember> cast;
};

struct Video {
    std::string name;
    std::string key;
    std::string site;
    std::string type;
    bool official = false;
    std::optional<std::string> iso_639_1;
    friend bool operator==(const Video&, const Video&) = default;
};

struct Videos {
    std::vector<Video> results;
};

struct ImageFile {
    std::optional<std::string> file_path;
    std::optional<std::string> iso_639_1;
};

struct Images {
    std::vector<ImageFile> logos;
};

// A movie or series with the parts appended to its request.
struct Details {
    std::optional<std::string> overview;
    std::optional<std::string> backdrop_path;
    std::optional<double> vote_average;
    std::optional<Credits> credits;
    std::optional<Credits> aggregate_credits;
    std::optional<Videos> videos;
    std::optional<Paged<ListItem>> recommendations;
    std::optional<Images> images;
};

// Any object: only whether it could be read counts.
struct Configuration {};

// An answer of any shape that lists titles (a person's credits, a list, a collection, a
// discovery page): the entries of its first item array, and whether more pages follow.
struct ItemList {
    std::vector<ListItem> items;
    bool has_more = false;
};

// Readers of whole answers; each gives the reader's first fault on failure.
std::expected<void, JsonError> read_answer(std::string_view body, Paged<ListItem>& out);
std::expected<void, JsonError> read_answer(std::string_view body, Paged<Keyword>& out);
std::expected<void, JsonError> read_answer(std::string_view body, Find& out);
std::expected<void, JsonError> read_answer(std::string_view body, ExternalIds& out);
std::expected<void, JsonError> read_answer(std::string_view body, Season& out);
std::expected<void, JsonError> read_answer(std::string_view body, Genres& out);
std::expected<void, JsonError> read_answer(std::string_view body, Details& out);
std::expected<void, JsonError> read_answer(std::string_view body, Configuration& out);
// The entries come from the first of "results", "items", "parts" and "cast" that is an array,
// up to kMostListedItems of them; an entry that is not a readable ListItem is left out. `has_more` needs "page" and
// "total_pages" as non-negative whole numbers with page < total_pages.
std::expected<void, JsonError> read_answer(std::string_view body, ItemList& out);

// One ListItem from the JSON text of a single value (an element of an item array).
std::expected<ListItem, JsonError> read_list_item(std::string_view text);

} // namespace nortavine::tmdb
