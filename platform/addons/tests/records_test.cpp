/*
 * Feeds JSON text to the readers of add-on replies (manifest, catalogue page, title details,
 * streams and subtitles) and compares the records, the exact error messages and the log lines that
 * come back. The small cases fix which faults fail a reply and which are read around. The large
 * ones are built by json_elements and json_array_of, and check that lists and texts are cut while
 * they are read: the log capture starts before the read, and for pages and details the peak heap
 * is set against what a reply holding just the kept elements needs.
 */
#include "nortavine/addons/records.hpp"

#include "heap_count.hpp"
#include "log_capture.hpp"
#include "nortavine/text/shown_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {
namespace {

using Texts = std::vector<std::string>;

// Asks for the error only when there is no value. A case that should fail but reads gives
// "(read)", so it shows up as an ordinary text mismatch beside the expected message.
std::string error_of(const auto& result) {
    return result.has_value() ? std::string("(read)") : result.error().message;
}

// ---------------------------------------------------------------------------------------
// Manifest

TEST(ReadManifest, OnlyIdAndNameGiveDefaults) {
    // The comparison covers the whole record, so a field that is absent from the JSON must keep
    // its default member value. The prefixes are checked apart because absent and empty mean
    // different things for them.
    const auto manifest = read_manifest(R"({"id":"org.example","name":"Example"})");
    ASSERT_TRUE(manifest.has_value()) << json_error_text(manifest.error());
    EXPECT_EQ(*manifest, (Manifest{.id = "org.example", .name = "Example"}));
    EXPECT_FALSE(manifest->id_prefixes.has_value());
}

TEST(ReadManifest, ReadsEveryFieldAndSkipsUnknownKeys) {
    // The unknown keys sit at two levels, behaviorHints and logo in the manifest and
    // extraSupported in a catalogue. The value of behaviorHints nests an object, an array and a
    // null, so skipping has to pass over a whole value and not just one token.
    const auto manifest = read_manifest(R"({
        "id": "org.example", "name": "Example", "version": "1.2.0", "description": "Films",
        "logo": "https://example.org/logo.png", "behaviorHints": {"configurable": true, "x": [1, {"y": null}]},
        "resources": ["catalog", {"name": "meta", "types": ["movie"], "idPrefixes": ["tt"]}],
        "types": ["movie", "series"],
        "catalogs": [
            {"type": "movie", "id": "top", "name": "Popular",
             "extra": [{"name": "genre", "options": ["Drama", "Comedy"]}, {"name": "skip", "isRequired": false}],
             "genres": ["Action"], "extraSupported": ["genre"]},
            {"type": "series", "id": "all", "extra": [{"name": "search", "isRequired": true}]}
        ],
        "idPrefixes": []
    })");
    ASSERT_TRUE(manifest.has_value()) << json_error_text(manifest.error());
    EXPECT_EQ(manifest->version, "1.2.0");
    EXPECT_EQ(manifest->description, "Films");
    ASSERT_EQ(manifest->resources.size(), 2u);
    EXPECT_EQ(manifest->resources[0], ResourceEntry{"catalog"});
    // A resource written as a plain string has no detailed part and gives a null pointer here, so
    // callers must test detailed() before they look for types or prefixes. The object form below
    // carries both lists.
    EXPECT_EQ(manifest->resources[0].detailed(), nullptr);
    EXPECT_EQ(manifest->resources[1], (ResourceEntry{ResourceEntry::Detailed{"meta", Texts{"movie"}, Texts{"tt"}}}));
    EXPECT_EQ(manifest->resources[1].name(), "meta");
    EXPECT_EQ(manifest->types, (Texts{"movie", "series"}));
    ASSERT_EQ(manifest->catalogs.size(), 2u);
    EXPECT_EQ(manifest->catalogs[0],
              (ManifestCatalog{"movie", "top", "Popular",
                               {CatalogExtra{"genre", {"Drama", "Comedy"}, false}, CatalogExtra{"skip", {}, false}},
                               {"Action"}}));
    // The second catalogue has neither a name nor genres: the missing name reads as absent, the
    // missing genres as an empty list.
    EXPECT_EQ(manifest->catalogs[1], (ManifestCatalog{"series", "all", std::nullopt, {{"search", {}, true}}, {}}));
    ASSERT_TRUE(manifest->id_prefixes.has_value()); // an empty list is not absent
    EXPECT_TRUE(manifest->id_prefixes->empty());
}

TEST(ReadManifest, NullIdPrefixesReadAsAbsent) {
    // Null is accepted just where a field can be absent: the prefixes at both levels, a resource's
    // types and a catalogue's name. The manifest's own types and description are not of that kind,
    // and the rejection cases below show that null fails there.
    const auto manifest = read_manifest(R"({"id":"a","name":"b","idPrefixes":null,
        "resources":[{"name":"meta","types":null,"idPrefixes":null}],
        "catalogs":[{"type":"movie","id":"x","name":null}]})");
    ASSERT_TRUE(manifest.has_value()) << json_error_text(manifest.error());
    EXPECT_FALSE(manifest->id_prefixes.has_value());
    // std::get throws if the entry was read as a plain name, so this line also proves that the
    // object form was kept although both of its lists are null.
    EXPECT_FALSE(std::get<ResourceEntry::Detailed>(manifest->resources[0].value).types.has_value());
    EXPECT_FALSE(manifest->catalogs[0].name.has_value());
}

TEST(ReadManifest, RecordsMayBeArraysOfFieldValues) {
    const auto manifest =
        read_manifest(R"(["org.example", "Example", "1.0", "", ["stream"], ["movie"], [["movie", "top"]]])");
    ASSERT_TRUE(manifest.has_value()) << json_error_text(manifest.error());
    EXPECT_EQ(manifest->id, "org.example");
    EXPECT_EQ(manifest->types, Texts{"movie"});
    ASSERT_EQ(manifest->catalogs.size(), 1u);
    EXPECT_EQ(manifest->catalogs[0].id, "top");
    EXPECT_FALSE(manifest->id_prefixes.has_value());
}

TEST(ReadManifest, RejectsEveryBreachOfTheRules) {
    // Each pair is a manifest and the exact message it must give, which names the field, the
    // record it belongs to and the kind of value found. A repeated key fails even inside the value
    // of an unknown key, as the logo case shows. The array case near the end has nine values for
    // eight fields.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"name":"b"})", "missing field \"id\" in Manifest"},
        {R"({"id":"a"})", "missing field \"name\" in Manifest"},
        {R"({"id":null,"name":"b"})", "field \"id\" of Manifest must be a string, not null"},
        {R"({"id":7,"name":"b"})", "field \"id\" of Manifest must be a string, not a number"},
        {R"({"id":"a","name":"b","description":null})",
         "field \"description\" of Manifest must be a string, not null"},
        {R"({"id":"a","name":"b","types":null})", "field \"types\" of Manifest must be an array, not null"},
        {R"({"id":"a","name":"b","types":["movie",1]})",
         "field \"types\" of Manifest must be an array of strings, not a number"},
        {R"({"id":"a","name":"b","catalogs":null})", "field \"catalogs\" of Manifest must be an array, not null"},
        {R"({"id":"a","name":"b","catalogs":[{"type":"movie","id":"x","extra":null}]})",
         "field \"extra\" of ManifestCatalog must be an array, not null"},
        {R"({"id":"a","name":"b","catalogs":[{"type":"movie"}]})", "missing field \"id\" in ManifestCatalog"},
        {R"({"id":"a","name":"b","catalogs":[{"type":"movie","id":"x","extra":[{"name":"skip","isRequired":"yes"}]}]})",
         "field \"isRequired\" of CatalogExtra must be a boolean, not a string"},
        {R"({"id":"a","name":"b","catalogs":[{"type":"movie","id":"x","extra":[{"options":[]}]}]})",
         "missing field \"name\" in CatalogExtra"},
        {R"({"id":"a","name":"b","resources":[3]})",
         "ResourceEntry must be a resource name or an object with a string \"name\", not a number"},
        {R"({"id":"a","name":"b","resources":[["meta"]]})",
         "ResourceEntry must be a resource name or an object with a string \"name\", not an array"},
        {R"({"id":"a","name":"b","resources":[{"types":["movie"]}]})", "missing field \"name\" in ResourceEntry"},
        {R"({"id":"a","name":"b","resources":[{"name":"meta","types":"movie"}]})",
         "field \"types\" of ResourceEntry must be an array, not a string"},
        {R"({"id":"a","name":"b","id":"c"})", "repeated key"},
        {R"({"id":"a","name":"b","logo":{"u":1,"u":2}})", "repeated key"},
        {R"({"id":"a","name":"b"} x)", "unexpected data after the JSON value"},
        {R"(["a","b","","",[],[],[],null,"extra"])", "Manifest has more values than fields"},
        {R"("a")", "Manifest must be an object or an array, not a string"},
    };
    for (const auto& [json, message] : cases) {
        // The input is printed with a mismatch, since the messages alone would not tell which case
        // failed: "repeated key" is expected twice.
        EXPECT_EQ(error_of(read_manifest(json)), message) << json;
    }
}

// ---------------------------------------------------------------------------------------
// Catalogue and meta replies

// `count` JSON values made by `element(i)`, comma-separated.
std::string json_elements(std::size_t count, const std::function<std::string(std::size_t)>& element) {
    // A comma goes before each element but the first, so a count of 0 gives empty text, and the
    // brackets that callers put around it still make a valid empty array.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += element(i);
    }
    return out;
}

// Nothing is escaped, so the prefix must hold no quote, backslash or control character. For
// example, the prefix t with 3 gives "t3", quotes included.
std::string quoted(std::string_view prefix, std::size_t i) { return '"' + std::string(prefix) + std::to_string(i) + '"'; }

bool logged_cut(const std::vector<std::string>& lines, std::string_view cut) {
    // The fixed wording and the cut must stand in the same line, so two unrelated lines cannot
    // satisfy the check together. An empty cut is found in any text, which turns the call into a
    // test for whether a manifest cut was logged at all.
    return std::ranges::any_of(lines, [&](const std::string& line) {
        return line.find("manifest lists more than an add-on needs") != std::string::npos &&
               line.find(cut) != std::string::npos;
    });
}

TEST(ReadManifest, AHugeCatalogueListIsCutWhileReadingAndLogged) {
    // About 16 MB: what a hostile add-on could answer within the reply cap.
    constexpr std::size_t kCount = 150'000;
    // An element with a six-digit number takes 107 bytes and a comma, so 150,000 of them come to
    // about 16.1 million bytes. The types come after the list, so they are reached only if the
    // reader goes through the elements it does not keep.
    const std::string json = R"({"id":"org.example","name":"Example","catalogs":[)" +
                             json_elements(kCount, [](std::size_t i) {
                                 return R"({"type":"movie","id":"catalogue-)" + std::to_string(i) +
                                        R"(","name":"A catalogue of films, one of very many","genres":["Drama"]})";
                             }) +
                             R"(],"types":["movie"]})";
    // Guards the test itself: if the element's text were shortened, the list would no longer come
    // near the size this test is about.
    ASSERT_GT(json.size(), std::size_t{15} * 1000 * 1000);
    testing_support::LogCapture log;
    const auto manifest = read_manifest(json);
    ASSERT_TRUE(manifest.has_value()) << json_error_text(manifest.error());
    ASSERT_EQ(manifest->catalogs.size(), kManifestMaxCatalogs);
    // The first entries are the ones kept, in their order. With the cap of 500 that the log line
    // below spells out, the last id is catalogue-499.
    EXPECT_EQ(manifest->catalogs.front().id, "catalogue-0");
    EXPECT_EQ(manifest->catalogs.back().id, "catalogue-" + std::to_string(kManifestMaxCatalogs - 1));
    EXPECT_EQ(manifest->types, Texts{"movie"}); // what follows the list is still read
    EXPECT_TRUE(logged_cut(log.lines(), "500 of 150000 \"catalogs\""));

    // What is skipped must still be JSON.
    std::string broken = json;
    // Takes the quotes off the very last id, which leaves a bare word where JSON needs a value.
    // That element lies 149,500 places after the last one kept, so the read fails only if skipped
    // elements are still parsed.
    const std::string last = R"("catalogue-149999")";
    broken.replace(broken.rfind(last), last.size(), "catalogue-149999");
    EXPECT_FALSE(read_manifest(broken).has_value());
}

TEST(ReadManifest, EveryListIsCappedAtWhatAnAddonNeeds) {
    // Must be larger than each of the caps below. The expected log texts spell out 5000, so a
    // change here has to be made there too.
    constexpr std::size_t kOver = 5000;
    // Gives a JSON array of distinct strings, such as ["t0","t1", and so on up to "t4999"].
    const auto texts = [](std::string_view prefix) {
        return "[" + json_elements(kOver, [&](std::size_t i) { return quoted(prefix, i); }) + "]";
    };
    struct Case {
        const char* cut; // as the log names it
        std::string json;
        // Counts what was kept of the list under test. The at() calls throw if the record around
        // the list was itself dropped, so a missing parent cannot pass as a short list.
        std::function<std::size_t(const Manifest&)> kept;
        std::size_t most;
    };
    const std::string head = R"({"id":"a","name":"b",)";
    // One list at a time goes over its cap while the rest of the manifest stays tiny, so the cut
    // can have no other cause. Types and prefixes appear twice, for the manifest and for a
    // resource. The log names just the key, so both places expect the same text. Options and
    // genres share one cap.
    const Case cases[] = {
        {"of 5000 \"types\"", head + R"("types":)" + texts("t") + "}",
         [](const Manifest& m) { return m.types.size(); }, kManifestMaxTypes},
        {"of 5000 \"idPrefixes\"", head + R"("idPrefixes":)" + texts("p") + "}",
         [](const Manifest& m) { return m.id_prefixes ? m.id_prefixes->size() : 0; }, kManifestMaxIdPrefixes},
        {"of 5000 \"resources\"", head + R"("resources":)" + texts("r") + "}",
         [](const Manifest& m) { return m.resources.size(); }, kManifestMaxResources},
        {"of 5000 \"types\"", head + R"("resources":[{"name":"stream","types":)" + texts("t") + "}]}",
         [](const Manifest& m) { return m.resources.at(0).detailed()->types->size(); }, kManifestMaxTypes},
        {"of 5000 \"idPrefixes\"", head + R"("resources":[{"name":"stream","idPrefixes":)" + texts("p") + "}]}",
         [](const Manifest& m) { return m.resources.at(0).detailed()->id_prefixes->size(); }, kManifestMaxIdPrefixes},
        {"of 5000 \"extra\"",
         head + R"("catalogs":[{"type":"movie","id":"top","extra":[)" +
             json_elements(kOver, [](std::size_t i) { return R"({"name":)" + quoted("e", i) + "}"; }) + "]}]}",
         [](const Manifest& m) { return m.catalogs.at(0).extra.size(); }, kManifestMaxExtras},
        {"of 5000 \"options\"",
         head + R"("catalogs":[{"type":"movie","id":"top","extra":[{"name":"genre","options":)" + texts("o") + "}]}]}",
         [](const Manifest& m) { return m.catalogs.at(0).extra.at(0).options.size(); }, kManifestMaxOptions},
        {"of 5000 \"genres\"", head + R"("catalogs":[{"type":"movie","id":"top","genres":)" + texts("g") + "}]}",
         [](const Manifest& m) { return m.catalogs.at(0).genres.size(); }, kManifestMaxOptions},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        const auto manifest = read_manifest(c.json);
        ASSERT_TRUE(manifest.has_value()) << c.cut << ": " << json_error_text(manifest.error());
        EXPECT_EQ(c.kept(*manifest), c.most) << c.cut;
        // Joins the cap to the text of the case. With a cap of 64, the line must contain: 64 of
        // 5000 "types".
        EXPECT_TRUE(logged_cut(log.lines(), std::to_string(c.most) + " " + c.cut)) << c.cut;
    }

    // Lists within their caps are read whole, without a word in the log.
    testing_support::LogCapture log;
    // Exactly as many entries as the cap allows, so a comparison that is off by one would either
    // drop the last entry or log a cut that did not happen.
    const std::string fitting = head + R"("types":[)" +
                                json_elements(kManifestMaxTypes, [](std::size_t i) { return quoted("t", i); }) + "]}";
    const auto manifest = read_manifest(fitting);
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->types.size(), kManifestMaxTypes);
    EXPECT_FALSE(logged_cut(log.lines(), ""));
}

// A hostile add-on's texts, each as long as a reply may be: every text is cut as it is read, to
// the lengths the screens show, so nothing later can copy more of it.
TEST(ReadManifest, HostileTextsAreCutWhenRead) {
    const std::string huge(std::size_t{2} << 20, 'x');
    // The ellipsis counts towards the length: a limit of 10 gives nine letters and the ellipsis.
    // It takes three bytes in UTF-8, so the kept text may have two more bytes than the limit has
    // characters.
    const std::string title = std::string(kShownTitleLength - 1, 'x') + "\u2026";
    const std::string overview = std::string(kShownOverviewLength - 1, 'x') + "\u2026";
    struct Case {
        const char* what;
        std::string json;
        std::function<std::string(const Manifest&)> kept;
        // Refers to one of the two expected texts above, so those must outlive the list of cases.
        const std::string& cut;
    };
    const std::string head = R"({"id":"a","name":"b",)";
    const std::string text = '"' + huge + '"';
    // Leaves the catalogue object and its array open, so each case that uses it has to add its own
    // key and then close both.
    const std::string catalogue = R"("catalogs":[{"type":"movie","id":"top",)";
    // Puts an oversized text into one field at a time, with the other fields short. The
    // description alone is held to the longer overview length, and the rest to the title length.
    // The first case makes a single text almost as long as a whole reply.
    const Case cases[] = {
        {"a 15 MiB name", R"({"id":"a","name":")" + std::string(std::size_t{15} << 20, 'x') + R"("})",
         [](const Manifest& m) { return m.name; }, title},
        {"id", R"({"name":"b","id":)" + text + "}", [](const Manifest& m) { return m.id; }, title},
        {"version", head + R"("version":)" + text + "}", [](const Manifest& m) { return m.version; }, title},
        {"description", head + R"("description":)" + text + "}", [](const Manifest& m) { return m.description; },
         overview},
        {"type", head + R"("types":[)" + text + "]}", [](const Manifest& m) { return m.types.at(0); }, title},
        {"id prefix", head + R"("idPrefixes":[)" + text + "]}", [](const Manifest& m) { return m.id_prefixes->at(0); },
         title},
        {"resource name", head + R"("resources":[)" + text + "]}",
         [](const Manifest& m) { return m.resources.at(0).name(); }, title},
        {"detailed resource's name", head + R"("resources":[{"name":)" + text + "}]}",
         [](const Manifest& m) { return m.resources.at(0).name(); }, title},
        {"resource's type", head + R"("resources":[{"name":"stream","types":[)" + text + "]}]}",
         [](const Manifest& m) { return m.resources.at(0).detailed()->types->at(0); }, title},
        {"resource's id prefix", head + R"("resources":[{"name":"stream","idPrefixes":[)" + text + "]}]}",
         [](const Manifest& m) { return m.resources.at(0).detailed()->id_prefixes->at(0); }, title},
        {"catalogue type", head + R"("catalogs":[{"id":"top","type":)" + text + "}]}",
         [](const Manifest& m) { return m.catalogs.at(0).type; }, title},
        {"catalogue id", head + R"("catalogs":[{"type":"movie","id":)" + text + "}]}",
         [](const Manifest& m) { return m.catalogs.at(0).id; }, title},
        {"catalogue name", head + catalogue + R"("name":)" + text + "}]}",
         [](const Manifest& m) { return m.catalogs.at(0).name.value(); }, title},
        {"extra name", head + catalogue + R"("extra":[{"name":)" + text + "}]}]}",
         [](const Manifest& m) { return m.catalogs.at(0).extra.at(0).name; }, title},
        {"option", head + catalogue + R"("extra":[{"name":"genre","options":[)" + text + "]}]}]}",
         [](const Manifest& m) { return m.catalogs.at(0).extra.at(0).options.at(0); }, title},
        {"genre", head + catalogue + R"("genres":[)" + text + "]}]}",
         [](const Manifest& m) { return m.catalogs.at(0).genres.at(0); }, title},
    };
    for (const Case& c : cases) {
        const auto manifest = read_manifest(c.json);
        ASSERT_TRUE(manifest.has_value()) << c.what << ": " << json_error_text(manifest.error());
        // Compares inside EXPECT_TRUE and prints the size, because EXPECT_EQ would write both
        // texts into the test output, and a text that was not cut is megabytes long.
        EXPECT_TRUE(c.kept(*manifest) == c.cut) << c.what << ": kept " << c.kept(*manifest).size() << " bytes";
    }
    // Characters are counted, not bytes.
    std::string accents;
    // Each of these letters takes two bytes in UTF-8. If the limit were 10, the name would be 15
    // letters in 30 bytes, and the kept text nine letters in 18 bytes plus the three of the
    // ellipsis. A cut that counted bytes would keep about half as many letters and could split
    // one.
    for (std::size_t i = 0; i < kShownTitleLength + 5; ++i) accents += "\u00e9";
    const auto manifest = read_manifest(R"({"id":"a","name":")" + accents + R"("})");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_TRUE(manifest->name == accents.substr(0, 2 * (kShownTitleLength - 1)) + "\u2026") << manifest->name.size();
}

// The memory a manifest's lists hold: each kept text with the string that holds it, each record
// with its own size (vectors' spare room aside).
std::size_t kept_bytes(const Manifest& m) {
    // Charges the string object as well as its characters, so even an empty text costs something.
    // Where a std::string takes 32 bytes, ten one-letter options count as 330 bytes and ten empty
    // ones as 320.
    const auto texts = [](const std::vector<std::string>& list) {
        std::size_t bytes = 0;
        for (const std::string& text : list) bytes += sizeof(std::string) + text.size();
        return bytes;
    };
    // Absent prefixes count as nothing. The manifest's own id, name, version and description are
    // left out of the sum, as it is about the lists.
    std::size_t bytes = texts(m.types) + (m.id_prefixes ? texts(*m.id_prefixes) : 0);
    for (const ResourceEntry& resource : m.resources) {
        bytes += sizeof(ResourceEntry) + resource.name().size();
        // Plain names have no lists to add. In the detailed form either list may still be absent,
        // so each is tested before it is counted.
        if (const auto* detailed = resource.detailed()) {
            bytes += (detailed->types ? texts(*detailed->types) : 0) +
                     (detailed->id_prefixes ? texts(*detailed->id_prefixes) : 0);
        }
    }
    for (const ManifestCatalog& catalog : m.catalogs) {
        bytes += sizeof(ManifestCatalog) + catalog.type.size() + catalog.id.size() + catalog.name.value_or("").size() +
                 texts(catalog.genres);
        // Options sit three levels down, in an extra of a catalogue, which is where the counts
        // multiply fastest.
        for (const CatalogExtra& extra : catalog.extra) bytes += sizeof(CatalogExtra) + extra.name.size() + texts(extra.options);
    }
    return bytes;
}

// Caps nested in each other (catalogues × extras × options, catalogues × genres, resources × their
// lists) would multiply within a 16 MiB manifest into millions of strings: the whole manifest keeps
// no more than its share, only whole catalogues and resources, and says so once. A large ordinary
// add-on reads whole, without a word.
TEST(ReadManifest, NestedCapsCannotMultiply) {
    // Repeats one text, so the size of a case depends on just the count and the text's length.
    const auto strings = [](std::size_t count, std::string_view text) {
        return "[" + json_elements(count, [&](std::size_t) { return '"' + std::string(text) + '"'; }) + "]";
    };
    // The ids are the plain index, which lets the checks below see that the kept catalogues are
    // the first ones, with none missing in between.
    const auto catalogues = [](std::size_t count, const std::string& inside) {
        return R"({"id":"a","name":"b","types":["movie"],"catalogs":[)" + json_elements(count, [&](std::size_t i) {
                   return R"({"type":"movie","id":")" + std::to_string(i) + "\"," + inside + "}";
               }) + "]}";
    };
    const auto extras = [&](std::size_t count, const std::string& options) {
        return R"("extra":[)" + json_elements(count, [&](std::size_t i) {
                   return R"({"name":"e)" + std::to_string(i) + R"(","options":)" + options + "}";
               }) + "]";
    };
    struct Case {
        const char* what;
        std::string json;
        bool cut; // whether the manifest's share runs out
    };
    // Each list here stays within its own cap, yet the first case holds 500 × 32 × 254 = 4,064,000
    // options. The counts 254 and 339 give an option list of about 1 KB in either case, at four
    // bytes for each "o" and three for each empty text with their commas, which keeps both
    // documents just under 16 MiB. The ordinary add-on has 500 × 40 = 20,000 options; with 32-byte
    // strings and 11 letters each they count 860,000 bytes, well within 2048 KiB.
    const Case cases[] = {
        {"500 catalogues × 32 extras × 254 one-letter options",
         catalogues(kManifestMaxCatalogs, extras(kManifestMaxExtras, strings(254, "o"))), true},
        {"500 catalogues × 32 extras × 339 empty options",
         catalogues(kManifestMaxCatalogs, extras(kManifestMaxExtras, strings(339, ""))), true},
        {"500 catalogues × 1000 one-letter genres",
         catalogues(kManifestMaxCatalogs, R"("genres":)" + strings(kManifestMaxOptions, "g")), true},
        {"32 resources × 64 types × 256 id prefixes of 300 characters",
         R"({"id":"a","name":"b","resources":[)" + json_elements(kManifestMaxResources, [&](std::size_t) {
             return R"({"name":"stream","types":)" + strings(kManifestMaxTypes, std::string(300, 't')) +
                    R"(,"idPrefixes":)" + strings(kManifestMaxIdPrefixes, std::string(300, 'p')) + "}";
         }) + "]}",
         true},
        {"a large ordinary add-on: 500 catalogues with 40 genres each",
         catalogues(kManifestMaxCatalogs, R"("name":"Popular films","extra":[{"name":"genre","options":)" +
                                              strings(40, "Documentary") + R"(},{"name":"skip"}])"),
         false},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        const auto manifest = read_manifest(c.json);
        ASSERT_TRUE(manifest.has_value()) << c.what << ": " << json_error_text(manifest.error());
        // The margin of 4096 bytes lets this sum differ a little from the reader's own reckoning
        // of its share.
        EXPECT_LE(kept_bytes(*manifest), kManifestMaxKeptBytes + 4096) << c.what;
        // Lines are counted rather than looked for, because a cut must be reported once for the
        // whole manifest and not again for each list or catalogue dropped.
        const auto cut_lines = std::ranges::count_if(log.lines(), [](const std::string& line) {
            return line.find("manifest lists more than an add-on needs") != std::string::npos;
        });
        // Here nothing may be dropped or logged. The checks after this branch apply to manifests
        // whose share ran out.
        if (!c.cut) {
            EXPECT_EQ(manifest->catalogs.size(), kManifestMaxCatalogs) << c.what;
            EXPECT_EQ(cut_lines, 0) << c.what;
            continue;
        }
        EXPECT_EQ(cut_lines, 1) << c.what;
        EXPECT_TRUE(logged_cut(log.lines(), "what fits in 2048 KiB in all")) << c.what;
        // What is kept is whole: the first catalogues and resources with every extra and option.
        EXPECT_FALSE(manifest->catalogs.empty() && manifest->resources.empty()) << c.what;
        // A catalogue that does not fit must be left out as a whole. With 32-byte strings, one
        // catalogue of the first case has 32 × 254 = 8128 options at 33 bytes, about 268,000
        // bytes, so no more than seven fit in 2048 KiB, and none of them may have a shortened
        // list.
        for (std::size_t i = 0; i < manifest->catalogs.size(); ++i) {
            const ManifestCatalog& catalog = manifest->catalogs[i];
            EXPECT_EQ(catalog.id, std::to_string(i)) << c.what;
            // Empty is allowed because one loop serves all the cases: the catalogues with genres
            // have no extras, and those with extras have no genres. Any size between empty and
            // full would mean a list was cut part way. The two option counts below are those of
            // the first two cases.
            EXPECT_TRUE(catalog.extra.empty() || catalog.extra.size() == kManifestMaxExtras) << c.what;
            EXPECT_TRUE(catalog.genres.empty() || catalog.genres.size() == kManifestMaxOptions) << c.what;
            for (const CatalogExtra& extra : catalog.extra)
                EXPECT_TRUE(extra.options.size() == 254 || extra.options.size() == 339) << c.what;
        }
        for (const ResourceEntry& resource : manifest->resources) {
            // The resources case is the one that lists any resources, and it writes them as
            // objects with both lists, so the pointer and the two optionals can be used without a
            // test.
            EXPECT_EQ(resource.detailed()->types->size(), kManifestMaxTypes) << c.what;
            EXPECT_EQ(resource.detailed()->id_prefixes->size(), kManifestMaxIdPrefixes) << c.what;
        }
    }
}

TEST(ReadCatalogResponse, ReadsPreviewsLeniently) {
    // Except for the id, a value of the wrong kind does not fail the page. Numbers become text, so
    // the name 1917 reads as "1917". A null or an object gives an empty type or name, and a null
    // year reads as absent.
    const auto metas = read_catalog_response(R"({"metas":[
        {"id":"tt0133093","type":"movie","name":"The Matrix","poster":"https://img/p.jpg","releaseInfo":"1999",
         "year":1999,"genres":["Action"]},
        {"id":"tt1","name":1917,"poster":"","year":"2001-2004"},
        {"id":"tt2","type":null,"name":{"a":1},"year":null,"releaseInfo":7.5},
        ["tt3","series","Array Form"]
    ],"hasMore":true})");
    ASSERT_TRUE(metas.has_value()) << json_error_text(metas.error());
    ASSERT_EQ(metas->size(), 4u);
    // The year is kept as raw JSON with its kind, so a number and a string can still be told apart
    // later. A year given as a string keeps its quotes in that raw text, as the next entry shows.
    EXPECT_EQ((*metas)[0], (MetaPreview{"tt0133093", "movie", "The Matrix", "https://img/p.jpg", "1999",
                                        JsonRawValue{JsonKind::Number, "1999"}}));
    // An empty poster stays an empty text, while the release info that was not given is absent.
    EXPECT_EQ((*metas)[1], (MetaPreview{"tt1", "", "1917", "", std::nullopt,
                                        JsonRawValue{JsonKind::String, R"("2001-2004")"}}));
    EXPECT_EQ((*metas)[2], (MetaPreview{"tt2", "", "", std::nullopt, "7.5", std::nullopt}));
    // The array form fills id, type and name by position and leaves the remaining fields at their
    // defaults.
    EXPECT_EQ((*metas)[3], (MetaPreview{"tt3", "series", "Array Form"}));
}

TEST(ReadCatalogResponse, EmptyObjectIsAnEmptyPageAndFaultsFailTheWholePage) {
    // A reply without the list is a valid page with no titles. A list that is null or an object is
    // a fault, as the first two cases below show.
    const auto empty = read_catalog_response("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"metas":null})", "field \"metas\" of CatalogResponse must be an array, not null"},
        {R"({"metas":{}})", "field \"metas\" of CatalogResponse must be an array, not an object"},
        {R"({"metas":[{"id":"tt1"},{"name":"x"}]})", "missing field \"id\" in MetaPreview"},
        {R"({"metas":[{"id":"tt1"},{"id":603}]})", "field \"id\" of MetaPreview must be a string, not a number"},
        {R"({"metas":[{"id":"tt1","name":"a","name":"b"}]})", "repeated key"},
        {R"({"metas":[{"id":"tt1"}],"metas":[]})", "repeated key"},
        {R"({"metas":[{"id":"tt1","poster":"\ud800"}]})", "invalid UTF-8 in string: unpaired surrogate"},
        {R"({"metas":[{"id":"tt1"}])", "malformed JSON: unexpected end of document"},
    };
    for (const auto& [json, message] : cases) {
        EXPECT_EQ(error_of(read_catalog_response(json)), message) << json;
    }
}

// The heap a list holds: its elements' room and each text's own buffer (a short text lives inside
// its string).
std::size_t text_heap(const std::string& text) {
    // The capacity of an empty string is the room inside the string object. A larger capacity
    // means a separate buffer, which has one more byte for the terminating zero. Where that inner
    // room is 15, a capacity of 30 counts as 31 bytes and a capacity of 15 as 0.
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}
// An absent text adds nothing: the optional itself is already part of its element's size.
std::size_t text_heap(const std::optional<std::string>& text) { return text ? text_heap(*text) : 0; }

std::size_t kept_bytes(const std::vector<MetaPreview>& metas) {
    // Uses the capacity rather than the size, because the spare room of a vector is heap that is
    // held too. The manifest's version above leaves it out, as it is compared with a share and not
    // with a measured peak.
    std::size_t bytes = metas.capacity() * sizeof(MetaPreview);
    for (const MetaPreview& meta : metas)
        bytes += text_heap(meta.id) + text_heap(meta.type) + text_heap(meta.name) + text_heap(meta.poster) +
                 text_heap(meta.release_info) + (meta.year ? text_heap(meta.year->text) : 0);
    return bytes;
}

std::size_t kept_bytes(const MetaDetail& meta) {
    // Works as for the previews, for plain lists of text: first the room for the string objects,
    // spare places included, then the separate buffers of the longer texts.
    const auto texts = [](const std::vector<std::string>& list) {
        std::size_t bytes = list.capacity() * sizeof(std::string);
        for (const std::string& text : list) bytes += text_heap(text);
        return bytes;
    };
    // Adds up the four lists. The texts that belong to the title itself, such as its name, are
    // left out, so the slack has to cover them.
    std::size_t bytes = texts(meta.genres) + texts(meta.cast) + texts(meta.director) +
                        meta.videos.capacity() * sizeof(Video);
    for (const Video& video : meta.videos)
        bytes += text_heap(video.id) + text_heap(video.title) + text_heap(video.name) + text_heap(video.released) +
                 text_heap(video.thumbnail) + text_heap(video.overview) + text_heap(video.description);
    return bytes;
}

// What reading holds besides what it keeps: the reader's own state, the test's log capture.
constexpr std::size_t kReadingSlack = std::size_t{1} << 20;

// `count` elements of `element(i)` in a JSON array, as many as fit in `bytes` when count is 0.
std::string json_array_of(std::size_t bytes, const std::function<std::string(std::size_t)>& element,
                          std::size_t& count) {
    std::string out = "[";
    // With a count of 0 the length of the text decides when to stop, otherwise the index does. The
    // condition is looked at again on each round, so it changes over as soon as the count is set
    // below.
    for (std::size_t i = 0; count == 0 ? out.size() < bytes : i < count; ++i) {
        if (i > 0) out += ',';
        out += element(i);
        // Reports back how many elements it took to reach the size, which callers need for the
        // expected log text. Setting it also ends the loop, since the next index equals the count.
        // A count that was not 0 on entry is left alone.
        if (count == 0 && out.size() >= bytes) count = i + 1;
    }
    return out + "]";
}

bool logged_meta_cut(const std::vector<std::string>& lines, std::string_view what, std::string_view cut) {
    // Both parts must stand in one line. An empty cut matches any line that has the first part,
    // which is how a test asks for silence.
    return std::ranges::any_of(lines, [&](const std::string& line) {
        return line.find(what) != std::string::npos && line.find(cut) != std::string::npos;
    });
}

// A hostile add-on's catalogue page, as long as a reply may be: a page's worth of titles is kept,
// and only that is ever held while the reply is read. What follows is skipped, still checked.
TEST(ReadCatalogResponse, HostilePagesAreCutToAPageWhileRead) {
    struct Case {
        const char* what;
        std::size_t bytes; // the reply's size, or 0 for `count` elements
        std::size_t count;
        std::function<std::string(std::size_t)> element;
    };
    // Pads the number to seven digits: index 0 gives tt0000001 and index 99 gives tt0000100. The
    // min keeps the unsigned subtraction from wrapping around if a number has more than seven
    // digits.
    const auto bare = [](std::size_t i) {
        const std::string digits = std::to_string(i + 1);
        return R"({"id":"tt)" + std::string(7 - std::min<std::size_t>(7, digits.size()), '0') + digits + R"("})";
    };
    // Each title has its own number in the id, name and poster. The ids start at tt1000000, so the
    // first one differs from that of the bare titles and tells the two builders apart.
    const auto full = [](std::size_t i) {
        return R"({"id":"tt)" + std::to_string(1000000 + i) + R"(","type":"movie","name":"A film of the week )" +
               std::to_string(i) + R"(","poster":"https://images.example.org/posters/)" + std::to_string(i) +
               R"(.jpg","releaseInfo":"1999"})";
    };
    // A bare title takes 18 bytes and a comma, so 16 MiB hold about 883,000 of them. The next two
    // cases stand on either side of the limit, one title past it and exactly on it, and the last
    // stays well below it.
    const Case cases[] = {
        {"16 MiB of bare ids", std::size_t{16} << 20, 0, bare},
        {"one title past a page", 0, kCatalogPageMaxPreviews + 1, full},
        {"a full page of real titles", 0, kCatalogPageMaxPreviews, full},
        {"a real page of 100", 0, 100, full},
    };
    for (const Case& c : cases) {
        std::size_t count = c.count;
        const std::string json = R"({"metas":)" + json_array_of(c.bytes, c.element, count) + R"(,"hasMore":true})";
        testing_support::LogCapture log;
        // Measuring starts after the reply text is built and stops right after the read, so
        // neither the text nor the checks below count. The optional makes it possible to end the
        // measurement in the middle of the scope, and the peak has to be taken before that.
        std::optional<testing_support::HeapCount> watch(std::in_place, testing_support::HeapBytes::given);
        const auto metas = read_catalog_response(json);
        const std::size_t peak = watch->most_bytes();
        watch.reset();
        ASSERT_TRUE(metas.has_value()) << c.what << ": " << json_error_text(metas.error());
        const std::size_t kept = std::min(count, kCatalogPageMaxPreviews);
        EXPECT_EQ(metas->size(), kept) << c.what;
        ASSERT_FALSE(metas->empty()) << c.what;
        EXPECT_TRUE(metas->front().id == (c.bytes ? "tt0000001" : "tt1000000")) << c.what;
        // Reading held a small multiple of what a reply of just the kept titles keeps.
        std::size_t page = kept;
        // Reads a reply with just the titles that should survive and uses its result as the
        // yardstick. The count passed in is not 0, so exactly that many titles are built.
        const auto alone = read_catalog_response(R"({"metas":)" + json_array_of(0, c.element, page) + "}");
        ASSERT_TRUE(alone.has_value()) << c.what;
        // A growing vector holds its old and new storage at the same time while it moves, so the
        // peak may exceed the final size. Three times that size plus the slack leaves room for
        // this, but not for holding hundreds of thousands of titles before cutting them.
        EXPECT_LE(peak, 3 * kept_bytes(*alone) + kReadingSlack) << c.what << ": " << count << " titles";
        const bool cut_logged = logged_meta_cut(log.lines(), "catalogue page", "only the first 500 of " +
                                                                                   std::to_string(count));
        // Compares both ways: 501 titles must log "only the first 500 of 501", and a page of
        // exactly 500 must log nothing.
        EXPECT_EQ(cut_logged, count > kept) << c.what;
    }

    // What is skipped must still be JSON, and the keys after the list are still read and checked.
    std::size_t count = kCatalogPageMaxPreviews + 10;
    const std::string list = json_array_of(0, bare, count);
    // Drops the last three characters, which are the closing quote, brace and bracket, so the id
    // of the last title never ends. That title is ten places past the cap, where it would be
    // skipped.
    EXPECT_FALSE(read_catalog_response(R"({"metas":)" + list.substr(0, list.size() - 3) + "}").has_value());
    // Skipping the rest of a long list must not lose track of the keys already seen in the object
    // around it.
    EXPECT_EQ(error_of(read_catalog_response(R"({"metas":)" + list + R"(,"metas":[]})")), "repeated key");
}

// A hostile add-on's details of one series, as long as a reply may be: episodes, genres, cast and
// directors are each cut to what the app keeps while they are read, and their names to the length
// the page shows.
TEST(ReadMetaResponse, HostileListsAreCutWhenRead) {
    struct Case {
        const char* what;
        const char* key;
        std::size_t bytes;
        std::function<std::string(std::size_t)> element;
        std::function<std::size_t(const MetaDetail&)> kept;
        std::size_t most;
    };
    // Ids and seasons count from 1: tt1:1:1, tt1:2:1 and so on. No two episodes share a season, so
    // anything kept for each season would grow with the reply.
    const auto own_season = [](std::size_t i) {
        return R"({"id":"tt1:)" + std::to_string(i + 1) + R"(:1","season":)" + std::to_string(i + 1) +
               R"(,"episode":1})";
    };
    // An empty text takes two bytes and a comma in the reply but a whole string object in memory.
    // 1 MiB holds about 349,500 of them, several times their size in JSON if all were kept.
    const auto empty = [](std::size_t) { return std::string(R"("")"); };
    const Case cases[] = {
        {"16 MiB of episodes, each in a season of its own", "videos", std::size_t{16} << 20, own_season,
         [](const MetaDetail& m) { return m.videos.size(); }, kMetaMaxVideos},
        {"1 MiB of empty cast names", "cast", std::size_t{1} << 20, empty,
         [](const MetaDetail& m) { return m.cast.size(); }, kMetaMaxNames},
        {"1 MiB of empty genres", "genres", std::size_t{1} << 20, empty,
         [](const MetaDetail& m) { return m.genres.size(); }, kMetaMaxNames},
        {"1 MiB of empty directors", "director", std::size_t{1} << 20, empty,
         [](const MetaDetail& m) { return m.director.size(); }, kMetaMaxNames},
    };
    for (const Case& c : cases) {
        std::size_t count = 0;
        // The runtime stands after the long list, so it is found only if the rest of that list is
        // skipped properly.
        const std::string json = std::string(R"({"meta":{"id":"tt1","name":"Hostile",")") + c.key +
                                 R"(":)" + json_array_of(c.bytes, c.element, count) + R"(,"runtime":"50"}})";
        testing_support::LogCapture log;
        std::optional<testing_support::HeapCount> watch(std::in_place, testing_support::HeapBytes::given);
        const auto meta = read_meta_response(json);
        const std::size_t peak = watch->most_bytes();
        watch.reset();
        ASSERT_TRUE(meta.has_value() && meta->has_value()) << c.what;
        // There are two layers to open: the outer one says whether the reply could be read, the
        // inner one whether it had a title at all.
        const MetaDetail& detail = **meta;
        EXPECT_EQ(c.kept(detail), c.most) << c.what << ": " << count << " in the reply";
        EXPECT_EQ(detail.runtime, "50") << c.what; // what follows the list is still read
        // Reading held a small multiple of what a reply of just the kept elements keeps.
        std::size_t most = c.most;
        const auto alone = read_meta_response(std::string(R"({"meta":{"id":"tt1",")") + c.key + R"(":)" +
                                              json_array_of(0, c.element, most) + "}}");
        ASSERT_TRUE(alone.has_value() && alone->has_value()) << c.what;
        EXPECT_LE(peak, 3 * kept_bytes(**alone) + kReadingSlack) << c.what;
        EXPECT_TRUE(logged_meta_cut(log.lines(), "details of a title",
                                    std::to_string(c.most) + " of " + std::to_string(count) + " \"" + c.key + "\""))
            << c.what;
    }
    // Five episodes too many. The ids count from 1, so the last one kept carries the cap itself as
    // its number; keeping the last episodes instead of the first would give a number five higher.
    const auto meta = read_meta_response(R"({"meta":{"id":"tt1","videos":[)" +
                                         json_elements(kMetaMaxVideos + 5, own_season) + "]}}");
    ASSERT_TRUE(meta.has_value() && meta->has_value());
    EXPECT_EQ((*meta)->videos.back().id, "tt1:" + std::to_string(kMetaMaxVideos) + ":1"); // the first ones, in order

    // Each name is cut to a title's length, also one the size of a reply; lists within their caps
    // are read whole without a word in the log.
    const std::string huge(std::size_t{2} << 20, 'x');
    const std::string cut = std::string(kShownTitleLength - 1, 'x') + "\u2026";
    testing_support::LogCapture log;
    // The empty names and the huge one together make exactly the cap, so the list is kept whole
    // and the huge name is its last entry. The genres below are a single text instead of an array,
    // which reads as a list of one and is cut in the same way.
    const std::string names = "[" + json_elements(kMetaMaxNames - 1, empty) + R"(,")" + huge + R"("])";
    const auto fitting = read_meta_response(R"({"meta":{"id":"tt1","cast":)" + names + R"(,"genres":")" + huge +
                                            R"(","director":)" + names + R"(,"videos":[)" +
                                            json_elements(kMetaMaxVideos, own_season) + "]}}");
    ASSERT_TRUE(fitting.has_value() && fitting->has_value());
    const MetaDetail& whole = **fitting;
    EXPECT_EQ(whole.videos.size(), kMetaMaxVideos);
    EXPECT_EQ(whole.cast.size(), kMetaMaxNames);
    EXPECT_TRUE(whole.cast.back() == cut) << whole.cast.back().size();
    EXPECT_TRUE(whole.director.back() == cut) << whole.director.back().size();
    ASSERT_EQ(whole.genres.size(), 1u);
    EXPECT_TRUE(whole.genres.front() == cut) << whole.genres.front().size();
    // Shortening a text is not reported: three huge texts were cut here, and still no line about
    // the details may appear.
    EXPECT_FALSE(logged_meta_cut(log.lines(), "details of a title", ""));
}

TEST(ReadMetaResponse, MissingOrNullMetaGivesNothing) {
    // No key, a null and an unrelated key alike read without an error and give no title. A value
    // of another kind, or a title without an id, is still a fault, as the checks after the loop
    // show.
    for (const std::string json : {"{}", R"({"meta":null})", R"({"other":1})"}) {
        const auto meta = read_meta_response(json);
        ASSERT_TRUE(meta.has_value()) << json;
        EXPECT_FALSE(meta->has_value()) << json;
    }
    EXPECT_EQ(error_of(read_meta_response(R"({"meta":"tt1"})")),
              "MetaDetail must be an object or an array, not a string");
    EXPECT_EQ(error_of(read_meta_response(R"({"meta":{"name":"x"}})")), "missing field \"id\" in MetaDetail");
    EXPECT_EQ(error_of(read_meta_response(R"({"meta":{"id":"tt1","cast":[],"cast":[]}})")), "repeated key");
}

TEST(ReadMetaResponse, ReadsDetailsLeniently) {
    // A single genre outside an array becomes a list of one. In the cast the null and the object
    // are dropped and the number 5 becomes "5". A director given as an object leaves that list
    // empty, without failing the reply.
    const auto meta = read_meta_response(R"({"meta":{
        "id":"tt0944947","type":"series","name":"Thrones","year":"2011",
        "poster":"p","background":"b","description":"d","releaseInfo":"2011-2019",
        "genres":"Drama","cast":["Emilia",null,5,{"x":1}],"director":{"name":"x"},
        "runtime":120.0,"imdbRating":7.5
    }})");
    ASSERT_TRUE(meta.has_value()) << json_error_text(meta.error());
    ASSERT_TRUE(meta->has_value());
    const MetaDetail& detail = **meta;
    EXPECT_EQ(detail.name, "Thrones");
    EXPECT_EQ(detail.release_info, "2011-2019");
    EXPECT_EQ(detail.genres, Texts{"Drama"});
    EXPECT_EQ(detail.cast, (Texts{"Emilia", "5"}));
    EXPECT_TRUE(detail.director.empty());
    // Numbers keep the spelling they had in the reply: 120.0 stays "120.0", while 120 below gives
    // "120".
    EXPECT_EQ(detail.runtime, "120.0");
    EXPECT_EQ(detail.imdb_rating, "7.5");
    EXPECT_TRUE(detail.videos.empty());

    const auto numeric = read_meta_response(R"({"meta":{"id":"tt1","runtime":120,"imdbRating":"7.5"}})");
    ASSERT_TRUE(numeric.has_value() && numeric->has_value());
    EXPECT_EQ((*numeric)->runtime, "120");
    EXPECT_EQ((*numeric)->imdb_rating, "7.5");
}

TEST(ReadMetaResponse, VideosKeepOnlyUsableEpisodes) {
    // Five of the ten entries survive. Dropped are the bare 5, the episode with no id, the one
    // whose id is 7, the one whose second id, the number 8, replaces the good first one, and the
    // array with eleven values for ten fields. None of them fails the reply.
    const auto meta = read_meta_response(R"({"meta":{"id":"tt1","videos":[
        {"id":"tt1:1:1","title":"Pilot","season":1,"episode":"1","released":"2019-05-19T00:00:00.000Z",
         "thumbnail":"t","overview":"o","description":"d","number":1},
        5,
        {"title":"no id","season":1},
        {"id":7,"season":1},
        {"id":"tt1:1:2","id":8},
        {"id":"a","season":" 2 ","number":"+3","episode":"-1","title":null},
        {"id":"b","season":"2.5","episode":4294967296,"number":3.9,"name":7},
        {"id":"c","season":1,"season":2,"extra":{"k":1,"k":2}},
        ["d", "Array", null, 3, 4],
        ["e", null, null, null, null, null, null, null, null, null, "too many"]
    ]}})");
    ASSERT_TRUE(meta.has_value()) << json_error_text(meta.error());
    ASSERT_TRUE(meta->has_value());
    const auto& videos = (*meta)->videos;
    ASSERT_EQ(videos.size(), 5u);
    EXPECT_EQ(videos[0], (Video{"tt1:1:1", "Pilot", std::nullopt, 1u, 1u, 1u, "2019-05-19T00:00:00.000Z", "t", "o",
                                "d"}));
    // Numbers written as text may have spaces around them or a plus sign, so " 2 " reads as 2 and
    // "+3" as 3. The episode "-1" is negative and reads as absent, as does the null title.
    EXPECT_EQ(videos[1], (Video{.id = "a", .season = 2u, .number = 3u}));
    // The season "2.5" is not a whole number in text and is dropped, but the bare number 3.9 is
    // cut down to 3. The episode 4294967296 is one more than 32 unsigned bits can hold, so it is
    // absent and does not wrap to 0.
    EXPECT_EQ(videos[2], (Video{.id = "b", .name = "7", .number = 3u}));
    EXPECT_EQ(videos[3], (Video{.id = "c", .season = 2u})); // repeated keys take their last value
    EXPECT_EQ(videos[4], (Video{.id = "d", .title = "Array", .season = 3u, .episode = 4u}));
}

TEST(ReadMetaResponse, VideosOfAnotherKindGiveAnEmptyListButMalformedJsonStillFails) {
    // An object, a text, null and a number in place of the list all leave it empty, and the rest
    // of the title is kept.
    for (const std::string videos : {R"({"a":1})", R"("ep")", "null", "3"}) {
        const auto meta = read_meta_response(R"({"meta":{"id":"tt1","videos":)" + videos + "}}");
        ASSERT_TRUE(meta.has_value() && meta->has_value()) << videos;
        EXPECT_TRUE((*meta)->videos.empty()) << videos;
    }
    // A leading zero as in 01 is not valid JSON, and being lenient about kinds of values does not
    // extend to the syntax.
    EXPECT_FALSE(read_meta_response(R"({"meta":{"id":"tt1","videos":[{"id":"x","season":01}]}})").has_value());
    // Keys after "videos" are checked for repeats again.
    EXPECT_EQ(error_of(read_meta_response(R"({"meta":{"id":"tt1","videos":[],"name":"a","name":"b"}})")),
              "repeated key");
}

// ---------------------------------------------------------------------------------------
// Streams and subtitles

TEST(ReadStreamResponse, ReadsStreamsStrictly) {
    // Every field of a stream may be absent, so an empty object is a valid stream. Null counts as
    // absent, the hints are an unknown key and are skipped, and the array form fills name and
    // title by position.
    const auto streams = read_stream_response(R"({"streams":[
        {},
        {"name":"HD","title":null,"description":"d","url":"https://v/1.mkv","behaviorHints":{"a":1}},
        [null, "t"]
    ]})");
    ASSERT_TRUE(streams.has_value()) << json_error_text(streams.error());
    EXPECT_EQ(*streams, (std::vector<Stream>{Stream{}, Stream{"HD", std::nullopt, "d", "https://v/1.mkv"},
                                             Stream{std::nullopt, "t", std::nullopt, std::nullopt}}));
    const auto empty = read_stream_response("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // Unlike the names in a catalogue page, a number is not turned into text here: a title of 5
    // fails the whole reply.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"streams":null})", "field \"streams\" of StreamResponse must be an array, not null"},
        {R"({"streams":[{"title":5}]})", "field \"title\" of Stream must be a string or null, not a number"},
        {R"({"streams":["https://v/1.mkv"]})", "Stream must be an object or an array, not a string"},
        {R"({"streams":[],"streams":[]})", "repeated key"},
        {R"({"streams":[{"url":"a","url":"b"}]})", "repeated key"},
    };
    for (const auto& [json, message] : cases) {
        EXPECT_EQ(error_of(read_stream_response(json)), message) << json;
    }
}

TEST(ReadSubtitlesResponse, ReadsSubtitlesStrictly) {
    // A missing language reads as an empty text, while a missing or null id is absent.
    const auto subtitles = read_subtitles_response(R"({"subtitles":[
        {"url":"https://s/1.srt"},
        {"id":null,"url":"https://s/2.srt","lang":"eng"},
        {"id":"3","url":"https://s/3.srt","lang":"por"}
    ]})");
    ASSERT_TRUE(subtitles.has_value()) << json_error_text(subtitles.error());
    EXPECT_EQ(*subtitles, (std::vector<Subtitle>{{std::nullopt, "https://s/1.srt", ""},
                                                 {std::nullopt, "https://s/2.srt", "eng"},
                                                 {"3", "https://s/3.srt", "por"}}));
    const auto empty = read_subtitles_response("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // Just the id may be null. The url must be there and be a text. The language may be left out,
    // but a null in its place is a fault. In the second case the first subtitle is good, and the
    // reply fails all the same.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"subtitles":null})", "field \"subtitles\" of SubtitlesResponse must be an array, not null"},
        {R"({"subtitles":[{"url":"a"},{"lang":"eng"}]})", "missing field \"url\" in Subtitle"},
        {R"({"subtitles":[{"url":"a","lang":null}]})", "field \"lang\" of Subtitle must be a string, not null"},
        {R"({"subtitles":[{"url":null}]})", "field \"url\" of Subtitle must be a string, not null"},
        {R"({"subtitles":[{"url":"a","id":1}]})", "field \"id\" of Subtitle must be a string or null, not a number"},
        {R"({"subtitles":[{"url":"a","url":"b"}]})", "repeated key"},
    };
    for (const auto& [json, message] : cases) {
        EXPECT_EQ(error_of(read_subtitles_response(json)), message) << json;
    }
}

TEST(DecodeManifest, ReadsAManifestInsideALargerDocumentWithRepeatsAllowed) {
    const auto manifest = read_json_document(
        R"({"transportUrl":"https://a.example/manifest.json","manifest":{"id":"x","name":"old","name":"new","types":["a"],"types":["movie"]}})",
        [](JsonReader& reader) {
            Manifest out;
            std::string_view key;
            reader.begin_object();
            while (reader.next_key(key)) {
                // Leaves the value of any other key unread; the next call of next_key moves on
                // past it.
                if (key != "manifest") continue;
                // Repeats are allowed just while the manifest is decoded. The stricter rule is put
                // back right after it, so that the keys of the outer document are still checked.
                reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
                out = decode_manifest(reader);
                reader.set_duplicate_keys(JsonDuplicateKeys::Fail);
            }
            return out;
        });
    ASSERT_TRUE(manifest.has_value()) << json_error_text(manifest.error());
    EXPECT_EQ(manifest->name, "new");
    // The repeated list replaces the first one and is not added to it: the earlier "a" is gone.
    EXPECT_EQ(manifest->types, Texts{"movie"});
}

} // namespace
} // namespace nortavine
