// Libraries as catalogues, the server's files as sources, and played marking.
#include "test_support.hpp"

#include "client.hpp"
#include "heap_count.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace nortavine::media_server_testing {
namespace {

using namespace std::chrono_literals;
using media_server::PlayedKeys;
using media_server::PlayedRequest;

// A title with neither year nor poster, the two empty values. Lookups go by id and name, so these
// tests don't need them.
MediaRef movie(std::string imdb, std::string name) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Movie};
}

// Takes a complete id, since a series is looked up here both by IMDb and by TMDB id.
MediaRef series(MediaId id, std::string name) {
    return MediaRef{std::move(id), std::move(name), std::nullopt, std::nullopt, MediaKind::Series};
}

// {"Items":[...],"TotalRecordCount":total} from the items' JSON texts.
std::string items(const std::vector<std::string>& list, std::optional<int> total = std::nullopt) {
    std::string reply = "{\"Items\":[";
    // The comma goes before each item except the first, so an empty list gives a valid empty
    // array.
    for (std::size_t i = 0; i < list.size(); ++i) reply += (i ? "," : "") + list[i];
    reply += "]";
    // Left out when not given: the replies to searches and episode lists below do without it.
    if (total) reply += ",\"TotalRecordCount\":" + std::to_string(*total);
    return reply + "}";
}

std::string film(std::string_view id, std::string_view imdb, std::string_view name = "Film") {
    // Doubled braces stand for single ones in a format string. The texts are inserted without JSON
    // escaping, so pass nothing with a quote or a backslash.
    return fmt::format(R"({{"Id":"{}","Type":"Movie","Name":"{}","ProviderIds":{{"Imdb":"{}"}}}})", id, name, imdb);
}

class Connected : public ::testing::Test {
protected:
    // Puts a session straight into the store, so the server's log starts without sign-in requests.
    // Only the first account gets one, which makes second() the unconnected user throughout these
    // tests.
    void SetUp() override { harness.store_session(first_account(), session_for(server.address())); }
    // The form in which the module hands out addresses on this server: a reference without the
    // token, to compare posters and stream addresses with.
    std::string reference(std::string_view rest) const {
        return media_server::server_reference(server.address(), rest);
    }

    FakeServer server;
    Harness harness;
};

// ---------------------------------------------------------------- the whole flow

// ---------------------------------------------------------------- catalogues

TEST_F(Connected, ListsMovieAndShowLibrariesUnderTheServerName) {
    // Two of the six may be listed. CollectionType is compared exactly, so "Movies" doesn't count
    // as "movies"; a number as the id or a missing name drops that library without failing the
    // others.
    server.serve("GET /Users/u1/Views",
                 R"({"Items":[{"Id":"v1","Name":"Films","CollectionType":"movies"},
                              {"Id":"v2","Name":"Music","CollectionType":"music"},
                              {"Id":"v3","Name":"Shows","CollectionType":"tvshows"},
                              {"Id":"v4","Name":"Odd","CollectionType":"Movies"},
                              {"Id":5,"Name":"Bad id","CollectionType":"movies"},
                              {"Id":"v6","CollectionType":"movies"}]})");
    auto listed = harness.run(harness.catalogs()->list(first_profile()));
    ASSERT_TRUE(listed.is_ready());
    // The name joins the server's name from the session with the library's own, and the collection
    // type decides the kind of media.
    EXPECT_EQ(listed.value(), (std::vector<CatalogInfo>{{"v1", "Home: Films", {}, MediaKind::Movie},
                                                        {"v3", "Home: Shows", {}, MediaKind::Series}}));
    auto views = server.requests_to("/Users/u1/Views");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0].header("Authorization").ends_with(R"(Token="tok3n5ecret")"));
    EXPECT_EQ(views[0].header("Authorization"), views[0].header("X-Emby-Authorization"));

    server.serve("GET /Users/u1/Views", R"({"Items":[{"Id":"v2","Name":"Music","CollectionType":"music"}]})");
    // Having no suitable library, no session or no account are all an empty answer, not a failure.
    EXPECT_TRUE(harness.run(harness.catalogs()->list(first())).is_empty());
    EXPECT_TRUE(harness.run(harness.catalogs()->list(second())).is_empty());
    EXPECT_TRUE(harness.run(harness.catalogs()->list(IdentityState::anonymous())).is_empty());

    // A server error, in contrast, is a failure marked as transient, so a caller can tell it from
    // having no libraries.
    server.serve("GET /Users/u1/Views", "{}", 500);
    auto failed = harness.run(harness.catalogs()->list(first()));
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(), (ServiceError{"the server answered with error 500", true, ServiceErrorKind::Unavailable}));

    // The server's own ids stay one path segment.
    auto odd = session_for(server.address());
    // The slash becomes %2F and the question mark %3F. Unescaped, the slash would add a path
    // segment and everything after the question mark, "/Views" included, would turn into the
    // query.
    odd.user_id = "a/b?c";
    harness.store_session(second_account(), odd);
    server.clear_log();
    (void)harness.run(harness.catalogs()->list(second()));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/Users/a%2Fb%3Fc/Views");
}

TEST_F(Connected, PagesFiftyNewestItemsAndTellsWhetherMoreFollow) {
    // The route includes the whole query, so a request with another order, page size or filter
    // doesn't get this reply. StartIndex is the offset of the request made below, and Limit is the
    // fixed page size.
    const std::string target =
        "GET /Users/u1/Items?ParentId=lib-1&Recursive=true&IncludeItemTypes=Movie,Series"
        "&Fields=ProviderIds,ProductionYear&SortBy=DateCreated&SortOrder=Descending&StartIndex=100&Limit=50";
    std::vector<std::string> fifty;
    for (int i = 0; i < 50; ++i) fifty.push_back(film("i" + std::to_string(i), "tt" + std::to_string(1000 + i)));
    fifty[3] = R"({"Id":"i3","Type":"Movie","Name":"F","ProviderIds":{}})"; // dropped, but counted for has_more

    struct Case {
        int total;
        bool more;
    };
    // The page starts at 100 and the server sent 50 items, so it reaches 150. A total of 150
    // leaves nothing to follow and 151 leaves one. Counting the 49 items kept instead would reach
    // 149 and wrongly promise more at 150.
    for (const auto& c : {Case{150, false}, Case{151, true}}) {
        server.serve(target, items(fifty, c.total));
        // The second value is set here to show that it has no effect on the request: the expected
        // target has no parameter for it.
        CatalogPageRequest request{"lib-1", std::string("Action"), 100};
        auto page = harness.run(harness.catalogs()->page(first(), request));
        ASSERT_TRUE(page.is_ready()) << c.total;
        EXPECT_EQ(page.value().items.size(), 49u);
        // The items keep the server's order, and the first has the id tt1000 because the numbering
        // starts there.
        EXPECT_EQ(page.value().items[0].id, (MediaId{MediaIdKind::Imdb, "tt1000"}));
        EXPECT_EQ(page.value().has_more, c.more) << c.total;
    }

    // Nothing usable: nothing, whatever the total says.
    std::vector<std::string> unusable = {film("a", "nm1"), R"({"Id":"b","Type":"Movie","Name":"B"})"};
    server.serve(target, items(unusable, 500));
    CatalogPageRequest request{"lib-1", std::nullopt, 100};
    EXPECT_TRUE(harness.run(harness.catalogs()->page(first(), request)).is_empty());
}

// A hostile or broken server answering a page with as much as a reply may hold (16 MiB of items):
// the page keeps a listing's worth, the cut is told in the log, and reading holds a few copies of
// the reply (the server's, the client's), never a value for each of its items.
TEST_F(Connected, HostilePagesKeepAListingsWorthOfItems) {
    // 16 * 2^20, that is 16,777,216 bytes.
    constexpr std::size_t kReply = std::size_t{16} << 20;
    const std::string target =
        "GET /Users/u1/Items?ParentId=lib-1&Recursive=true&IncludeItemTypes=Movie,Series"
        "&Fields=ProviderIds,ProductionYear&SortBy=DateCreated&SortOrder=Descending&StartIndex=0&Limit=50";
    // The total claims a single item and contradicts the list, so neither the cut nor the count in
    // the log can be taken from it.
    std::string reply = R"({"TotalRecordCount":1,"Items":[)";
    std::size_t count = 0;
    // Stops 4096 bytes early, which leaves room for the last item and the closing brackets below
    // the limit. Each item has its own valid IMDb id, so none is dropped for other reasons and the
    // number kept shows the cut alone.
    for (; reply.size() < kReply - 4096; ++count)
        reply += (count ? "," : "") + film("i" + std::to_string(count), "tt" + std::to_string(1'000'000 + count));
    // Sent as it is: a type the server would compress costs it a minute.
    server.ScriptedServer::serve(target, testing_support::ScriptedReply{200, reply + "]}", ""});
    LogCapture log;
    // Starts after the reply has been built and handed to the server, so building it isn't
    // measured. Being optional, the counter can be ended before the assertions allocate anything.
    std::optional<testing_support::HeapCount> heap(std::in_place, testing_support::HeapBytes::given);
    CatalogPageRequest request{"lib-1", std::nullopt, 0};
    auto page = harness.run(harness.catalogs()->page(first(), request));
    // Read before the reset, which destroys the counter.
    const std::size_t most = heap->most_bytes();
    heap.reset();
    ASSERT_TRUE(page.is_ready());
    EXPECT_EQ(page.value().items.size(), media_server::kListingReply.most_elements);
    // Four times the reply's size, 64 MiB. A parsed value for each of so many small items would
    // need far more than the text they came from.
    EXPECT_LE(most, 4 * kReply) << count << " items";
    // The second number is what the loop really put in the list, not the total of 1 that the reply
    // states.
    EXPECT_THAT(log.lines(), ::testing::Contains(fmt::format(
                                 "[network] a media server's listing lists more than is read of it: only the first {} "
                                 "of {} were read", media_server::kListingReply.most_elements, count)));
}

TEST_F(Connected, RefusesLibraryIdsThatWouldChangeTheRequest) {
    // The id becomes the value of ParentId. An id such as "a&Limit=1" would add a parameter of its
    // own; the others hold a path separator, a query mark, a space and a letter outside ASCII.
    for (std::string id : {"a/b", "a?b", "a&Limit=1", "v 1", "\xc3\xa9"}) {
        CatalogPageRequest request{id, std::nullopt, 0};
        auto page = harness.run(harness.catalogs()->page(first(), request));
        ASSERT_TRUE(page.is_failed()) << id;
        EXPECT_EQ(page.error(), make_request_error("Unknown library.")) << id;
    }
    // The refusal comes before anything is sent.
    EXPECT_TRUE(server.requests().empty());
    // The same bad id without a session gives an empty answer instead of an error, so the session
    // is looked up before the id is judged.
    CatalogPageRequest request{"a/b", std::nullopt, 0};
    EXPECT_TRUE(harness.run(harness.catalogs()->page(second(), request)).is_empty());
}

TEST(ItemRef, TakesImdbFirstThenTmdbWithYearAndPoster) {
    const std::string server = "http://nas:8096";
    struct Case {
        std::string name;
        std::string item;
        // None means the item is left out of the listing.
        std::optional<MediaRef> ref;
    };
    // Names the fields in the order of MediaRef, so the rows below show at a glance which of year
    // and poster are missing.
    const auto ref = [](MediaIdKind kind, std::string value, std::string title, std::optional<std::string> year,
                        std::optional<std::string> poster, MediaKind media) {
        return MediaRef{MediaId{kind, std::move(value)}, std::move(title), std::move(year), std::move(poster), media};
    };
    // An Imdb value that isn't text is passed over and the next spelling of the key is tried, but
    // a text without "tt" ends the search, and the TMDB id isn't used instead. A TMDB id becomes a
    // film's or a series' id according to Type. The year must be a whole number: 2008.5 and "1999"
    // give none, while -5 is kept as it is. A poster needs both the item's id and a Primary tag,
    // which is escaped, so "tag 1" becomes tag%201.
    const std::vector<Case> cases = {
        {"imdb over tmdb",
         R"({"Id":"a1","Type":"Movie","Name":"Heat","ProductionYear":1999,
             "ProviderIds":{"Tmdb":"949","Imdb":"tt0113277"},"ImageTags":{"Primary":"tag 1"}})",
         ref(MediaIdKind::Imdb, "tt0113277", "Heat", "1999",
             media_server::server_reference(server, "/Items/a1/Images/Primary?maxHeight=450&tag=tag%201"),
             MediaKind::Movie)},
        {"later imdb key", R"({"Type":"Movie","Name":"M","ProviderIds":{"Imdb":5,"imdb":"tt7"}})",
         ref(MediaIdKind::Imdb, "tt7", "M", std::nullopt, std::nullopt, MediaKind::Movie)},
        {"bad imdb hides tmdb", R"({"Type":"Movie","Name":"M","ProviderIds":{"Imdb":"0113277","Tmdb":"949"}})",
         std::nullopt},
        {"series tmdb",
         R"({"Id":"s1","Type":"Series","Name":"Show","ProductionYear":2008.5,"ProviderIds":{"TMDB":"1396"},
             "ImageTags":{"Thumb":"x"}})",
         ref(MediaIdKind::TmdbTv, "1396", "Show", std::nullopt, std::nullopt, MediaKind::Series)},
        {"movie tmdb, negative year", R"({"Type":"Movie","Name":"Old","ProductionYear":-5,"ProviderIds":{"tmdb":"12"}})",
         ref(MediaIdKind::TmdbMovie, "12", "Old", "-5", std::nullopt, MediaKind::Movie)},
        {"year as text", R"({"Type":"Movie","Name":"Y","ProductionYear":"1999","ProviderIds":{"Imdb":"tt1"}})",
         ref(MediaIdKind::Imdb, "tt1", "Y", std::nullopt, std::nullopt, MediaKind::Movie)},
        {"tag without id", R"({"Type":"Movie","Name":"T","ImageTags":{"Primary":"p"},"ProviderIds":{"Imdb":"tt1"}})",
         ref(MediaIdKind::Imdb, "tt1", "T", std::nullopt, std::nullopt, MediaKind::Movie)},
        {"tmdb not digits", R"({"Type":"Movie","Name":"M","ProviderIds":{"Tmdb":"12a"}})", std::nullopt},
        {"no provider ids", R"({"Type":"Movie","Name":"M"})", std::nullopt},
        {"no usable key", R"({"Type":"Movie","Name":"M","ProviderIds":{"Tvdb":"1"}})", std::nullopt},
        {"episode", R"({"Type":"Episode","Name":"E","ProviderIds":{"Imdb":"tt1"}})", std::nullopt},
        {"type in lower case", R"({"Type":"movie","Name":"E","ProviderIds":{"Imdb":"tt1"}})", std::nullopt},
        {"no name", R"({"Type":"Movie","Name":3,"ProviderIds":{"Imdb":"tt1"}})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(item_ref_of(server, c.item), c.ref) << c.name;
}

// ---------------------------------------------------------------- sources

TEST_F(Connected, OffersTheMatchingMovieFileWithItsStreamAddress) {
    // The title is sent as the search term, escaped as UTF-8 bytes: é gives %C3%A9, the space %20
    // and the ampersand %26, which would otherwise end the value and start another parameter.
    server.serve("GET /Users/u1/Items?Recursive=true&IncludeItemTypes=Movie&SearchTerm=Am%C3%A9lie%20%26%20Co"
                 "&Fields=ProviderIds&Limit=20",
                 items({film("x0", "tt999", "Other"), R"({"Id":"x1","Type":"Movie","ProviderIds":{"Custom":"tt0211915"}})",
                        R"({"Id":"x2","Type":"Movie","ProviderIds":{"Tmdb":"tt0211915","IMDB":"TT0211915"}})"}));
    // The search only narrows things down; the id decides. x0 has another id, and x1 has the right
    // text under a key that isn't IMDb's. x2 matches although its key and its value are both in
    // capitals.
    auto found = harness.run(harness.sources()->sources(first(), movie("tt0211915", "Amélie & Co"), std::nullopt));
    ASSERT_TRUE(found.is_ready());
    // The key is made from the item's id on the server, and the address is a reference that still
    // has to be resolved before anything can play it.
    EXPECT_EQ(found.value(), (std::vector<SourceEntry>{{"media-server#x2", "Home", "Home · Direct play",
                                                        "From your media server",
                                                        reference("/Videos/x2/stream?static=true"),
                                                        {}}}));

    // A TMDB id matches only under a Tmdb key, never another title whose Tvdb or IMDb id has the same text;
    // an unknown title or a failed search gives nothing.
    server.serve("GET /Users/u1/Items?Recursive=true&IncludeItemTypes=Movie&SearchTerm=Heat&Fields=ProviderIds&Limit=20",
                 items({R"({"Id":"tvdb","Type":"Movie","ProviderIds":{"Tvdb":"949","Tmdb":"5"}})",
                        R"({"Id":"imdb","Type":"Movie","ProviderIds":{"Imdb":"949"}})",
                        R"({"Id":"h","Type":"Movie","ProviderIds":{"Imdb":"tt1","tmdb":"949"}})"}));
    MediaRef heat{MediaId{MediaIdKind::TmdbMovie, "949"}, "Heat", std::nullopt, std::nullopt, MediaKind::Movie};
    // Three items come back and the last one is chosen, so the match doesn't depend on the item's
    // position, nor on how the Tmdb key is capitalised.
    found = harness.run(harness.sources()->sources(first(), heat, std::nullopt));
    ASSERT_TRUE(found.is_ready());
    EXPECT_EQ(found.value().at(0).key, "media-server#h");
    // The title finds the same three items, but none has this id, so a shared name isn't enough.
    EXPECT_TRUE(harness.run(harness.sources()->sources(first(), movie("tt5", "Heat"), std::nullopt)).is_empty());
    EXPECT_TRUE(harness.run(harness.sources()->sources(first(), movie("tt5", "Missing"), std::nullopt)).is_empty());
    EXPECT_TRUE(harness.run(harness.sources()->sources(second(), heat, std::nullopt)).is_empty());
}

TEST_F(Connected, OffersTheEpisodeOfTheMatchingSeries) {
    // An episode takes two steps: find the series by its id, then ask for the episodes of the
    // season with the id the server gave it, here "ser".
    server.serve("GET /Users/u1/Items?Recursive=true&IncludeItemTypes=Series&SearchTerm=The%20Show"
                 "&Fields=ProviderIds&Limit=20",
                 items({R"({"Id":"ser","Type":"Series","ProviderIds":{"Tmdb":"1396"}})"}));
    // The season goes into the query and the episode number is compared with IndexNumber. The -5
    // must not pass for 5, and of the two items numbered 5 the first is offered.
    server.serve("GET /Shows/ser/Episodes?UserId=u1&Season=2",
                 items({R"({"Id":"e4","IndexNumber":4})", R"({"Id":"e5-minus","IndexNumber":-5})",
                        R"({"Id":"e5","IndexNumber":5})", R"({"Id":"e5-again","IndexNumber":5})"}));
    const auto show = series(MediaId{MediaIdKind::TmdbTv, "1396"}, "The Show");
    // The series' id, then season 2 and episode 5.
    EpisodeRef episode{show.id, 2, 5};
    auto found = harness.run(harness.sources()->sources(first(), show, episode));
    ASSERT_TRUE(found.is_ready());
    ASSERT_EQ(found.value().size(), 1u);
    EXPECT_EQ(found.value()[0].key, "media-server#e5");
    EXPECT_EQ(found.value()[0].url, reference("/Videos/e5/stream?static=true"));

    // Found series, known season, but no item numbered 9: that is empty, not a failure.
    EpisodeRef missing{show.id, 2, 9};
    EXPECT_TRUE(harness.run(harness.sources()->sources(first(), show, missing)).is_empty());
}

// ---------------------------------------------------------------- played marking

PlaybackProgress progress(IdentityState who, MediaRef title, std::chrono::nanoseconds at,
                          std::optional<std::chrono::nanoseconds> length, std::optional<EpisodeRef> episode = {}) {
    // Without an episode this is progress in the title itself.
    return PlaybackProgress{std::move(who), std::move(title), at, length, std::move(episode)};
}

TEST(PlayedKeys, AdmitsEachTitleOncePerScopeAtNinetyPercentOrTheEnd) {
    // One object sees all the steps, so their order matters: what was admitted before decides what
    // is admitted later.
    PlayedKeys keys;
    const auto a = movie("tt1", "A");
    const auto b = movie("tt2", "B");
    auto channel = movie("tt3", "Channel");
    // The id and the kind both mark this as a live channel, which has no played state to pass on,
    // even at 99 %.
    channel.id = MediaId{MediaIdKind::Channel, "bbc-one"};
    channel.kind = MediaKind::Other;
    const auto show = series(MediaId{MediaIdKind::Imdb, "tt9"}, "S");
    const EpisodeRef s1e1{show.id, 1, 1};
    const EpisodeRef s1e2{show.id, 1, 2};

    struct Step {
        std::string name;
        HostEvent event;
        bool admitted;
    };
    // 89.99 s of 100 s is just short and 90 s is enough; 2700 s of 3000 s is exactly 90 % as well.
    // An event that isn't admitted doesn't use up its title: the episode refused for want of a
    // duration is admitted once it reaches 90 %. Profile, title and episode together form the key,
    // so another profile, the next episode and the series itself each count separately. Finishing
    // needs no percentage.
    const std::vector<Step> steps = {
        {"89.99 %", progress(first(), a, 89'990ms, 100s), false},
        {"90 %", progress(first(), a, 90s, 100s), true},
        {"later progress", progress(first(), a, 95s, 100s), false},
        {"finished after", PlaybackFinished{first(), a, std::nullopt}, false},
        {"another profile", progress(first_profile(1), a, 99s, 100s), true},
        {"finished below 90 %", PlaybackFinished{first(), b, std::nullopt}, true},
        {"no duration", progress(first(), show, 50min, std::nullopt, s1e1), false},
        {"zero duration", progress(first(), show, 50min, 0s, s1e1), false},
        {"episode at 90 %", progress(first(), show, 2700s, 3000s, s1e1), true},
        {"next episode", PlaybackFinished{first(), show, s1e2}, true},
        {"series itself", PlaybackFinished{first(), show, std::nullopt}, true},
        {"live channel", progress(first(), channel, 99s, 100s), false},
        {"live channel finished", PlaybackFinished{first(), channel, std::nullopt}, false},
        {"anonymous", PlaybackFinished{IdentityState::anonymous(), b, std::nullopt}, false},
        {"imported as watched", MarkedWatched{second(), b, std::nullopt}, false},
    };
    for (const auto& step : steps) {
        auto admitted = keys.admit(step.event);
        EXPECT_EQ(admitted.has_value(), step.admitted) << step.name;
    }
    // A fresh object, so nothing has been admitted yet. The request must carry the profile, the
    // title and the episode unchanged, since marking needs them to find the session and the item.
    auto request = PlayedKeys().admit(progress(first_profile(2), show, 2700s, 3000s, s1e2));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->identity, first_profile(2));
    EXPECT_EQ(request->title, show);
    EXPECT_EQ(request->episode, s1e2);
}

TEST_F(Connected, MarksTheMovieAndTheEpisodeOnTheServer) {
    // The event knows only the title, so marking finds the item on the server first, by the same
    // search as for sources.
    server.serve("GET /Users/u1/Items?Recursive=true&IncludeItemTypes=Movie&SearchTerm=Heat&Fields=ProviderIds&Limit=20",
                 items({film("m1", "tt0113277", "Heat")}));
    server.serve("GET /Users/u1/Items?Recursive=true&IncludeItemTypes=Series&SearchTerm=Show&Fields=ProviderIds&Limit=20",
                 items({R"({"Id":"s1","Type":"Series","ProviderIds":{"Imdb":"tt9"}})"}));
    // Season 3, episode 7 leads to the item ep37, and it is this item that gets marked, not the
    // series s1.
    server.serve("GET /Shows/s1/Episodes?UserId=u1&Season=3", items({R"({"Id":"ep37","IndexNumber":7})"}));
    server.serve("POST /Users/u1/PlayedItems/m1", R"({"Played":true})");
    server.serve("POST /Users/u1/PlayedItems/ep37", "", 204);
    const auto heat = movie("tt0113277", "Heat");
    const auto show = series(MediaId{MediaIdKind::Imdb, "tt9"}, "Show");

    // 89 % is too early, 90 % sends the mark, and 95 % repeats a title already admitted. Together
    // they must cause a single request.
    harness.publish(progress(first_profile(), heat, 89s, 100s));
    harness.publish(progress(first_profile(), heat, 90s, 100s));
    harness.publish(progress(first_profile(), heat, 95s, 100s));
    harness.publish(PlaybackFinished{first_profile(), show, EpisodeRef{show.id, 3, 7}});
    // Publishing doesn't wait for the marking, so the test waits for the requests to reach the
    // server before it looks at them.
    ASSERT_TRUE(server.wait_for("/Users/u1/PlayedItems/m1"));
    ASSERT_TRUE(server.wait_for("/Users/u1/PlayedItems/ep37"));
    auto marked = server.requests_to("/Users/u1/PlayedItems/m1");
    // Checked once the episode's mark, published last, has arrived too.
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].method, "POST");
    EXPECT_EQ(marked[0].body, "{}");
    EXPECT_TRUE(marked[0].header("Authorization").ends_with(R"(Token="tok3n5ecret")"));
    EXPECT_EQ(marked[0].header("Authorization"), marked[0].header("X-Emby-Authorization"));
}

TEST_F(Connected, LogsAFailedMarkingWithoutAddressOrToken) {
    LogCapture log;
    server.serve("GET /Users/u1/Items?Recursive=true&IncludeItemTypes=Movie&SearchTerm=Heat&Fields=ProviderIds&Limit=20",
                 items({film("m1", "tt1", "Heat")}));
    const auto heat = movie("tt1", "Heat");

    // An empty or unreadable reply counts as done, silently.
    server.serve("POST /Users/u1/PlayedItems/m1", "");
    // Calls the marking directly and not through an event, so PlayedKeys doesn't hold back the
    // repeated marks of the same title in this test.
    harness.run(media_server::mark_played(harness.env(), PlayedRequest{first(), heat, std::nullopt}));
    EXPECT_EQ(server.requests_to("/Users/u1/PlayedItems/m1").size(), 1u);
    EXPECT_TRUE(log.lines().empty());

    // Not found, no session: nothing asked, nothing logged.
    harness.run(media_server::mark_played(harness.env(), PlayedRequest{first(), movie("tt2", "Heat"), std::nullopt}));
    harness.run(media_server::mark_played(harness.env(), PlayedRequest{second(), heat, std::nullopt}));
    // Still the one request from before, as the server's log wasn't cleared.
    EXPECT_EQ(server.requests_to("/Users/u1/PlayedItems/m1").size(), 1u);
    EXPECT_TRUE(log.lines().empty());

    // The body of the refusal repeats the token, so a log line that quoted the reply would give it
    // away.
    server.serve("POST /Users/u1/PlayedItems/m1", R"({"error":"tok3n5ecret"})", 401);
    harness.run(media_server::mark_played(harness.env(), PlayedRequest{first(), heat, std::nullopt}));
    // The status is the only thing taken over from the reply.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[media-server] couldn't mark as played: the server answered with error 401"});
}

// Tokens travel in stream addresses and headers only: no log line and no error text ever
// carries a token, a password or any request address.
TEST_F(Connected, NoTokenPasswordOrAddressLeaksIntoLogsOrErrors) {
    // Captures from before the first request, so nothing logged along the way is missed.
    LogCapture log;
    std::vector<std::string> texts;
    const auto heat = movie("tt1", "Heat");
    server.serve("GET /Users/u1/Items?Recursive=true&IncludeItemTypes=Movie&SearchTerm=Heat&Fields=ProviderIds&Limit=20",
                 items({film("m1", "tt1", "Heat")}));
    // Each round lets a marking, a listing and a sign-in fail with the same status, so the texts
    // of all three ways are collected.
    for (int status : {401, 403, 500}) {
        server.serve("POST /Users/u1/PlayedItems/m1", "{}", status);
        server.serve("GET /Users/u1/Views", "{}", status);
        server.serve("POST /Users/AuthenticateByName", "{}", status);
        harness.run(media_server::mark_played(harness.env(), PlayedRequest{first(), heat, std::nullopt}));
        auto listed = harness.run(harness.catalogs()->list(first()));
        if (listed.is_failed()) texts.push_back(listed.error().message);
        // Uses the second account, which leaves the first one's session alone, and an address with
        // a path and a query, so there is more of it that a message could repeat.
        auto signed_in = harness.submit(second(), form(server.address() + "/jf?x=1", "anna", "hunter2-pw"));
        if (!signed_in) texts.push_back(signed_in.error().message);
    }
    // A successful status with a body that isn't JSON takes another way to failure than an error
    // status does.
    server.serve("GET /Users/u1/Views", "not json");
    auto unreadable = harness.run(harness.catalogs()->list(first()));
    ASSERT_TRUE(unreadable.is_failed());
    texts.push_back(unreadable.error().message);
    auto unreachable = harness.submit(second(), form(unreachable_address() + "/p", "anna", "hunter2-pw"));
    ASSERT_FALSE(unreachable);
    texts.push_back(unreachable.error().message);
    // Replaces the first account's session, so the listing now fails without any reply.
    harness.store_session(first_account(), session_for(unreachable_address()));
    auto offline = harness.run(harness.catalogs()->list(first()));
    ASSERT_TRUE(offline.is_failed());
    texts.push_back(offline.error().message);

    auto lines = log.lines();
    // Failed listings and sign-ins are returned to the caller and not logged; only a marking,
    // which has no one to answer to, leaves a line.
    EXPECT_EQ(lines.size(), 3u); // one per failed marking
    texts.insert(texts.end(), lines.begin(), lines.end());
    // Three rounds give up to six texts, the three failures after them add one each, and the log
    // adds three: twelve at most. The limit keeps the search below from passing on a nearly empty
    // list.
    ASSERT_GE(texts.size(), 10u);
    for (const auto& text : texts) {
        // The session's token and the typed password come first. The rest are pieces of addresses:
        // the host, a request path, the typed path and the scheme.
        for (std::string_view secret : {"tok3n5ecret", "hunter2-pw", "127.0.0.1", "/Users", "/jf", "http"})
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}

} // namespace
} // namespace nortavine::media_server_testing
