/*
 * Pins down how catalogue names that read alike are told apart, and which name a household sees
 * for a catalogue provider. Both tests run a table of cases through one function and name the
 * failing row.
 */
#include "application/catalog_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nortavine::catalogs::catalog_source_name;
using nortavine::catalogs::name_alike_catalogs;

TEST(CatalogNames, EntriesThatWouldReadAlikeSayWhoOffersThem) {
    // names[i] is offered by sources[i], so the two lists have equal length; `name` only labels
    // the row in a failure.
    struct Case {
        std::string name;
        std::vector<std::string> names;
        std::vector<std::string> sources;
        std::vector<std::string> expected;
    };
    // Alike ignores case and outer spaces, yet each entry keeps its own spelling: "cinema" counts
    // as the third "Cinema" and becomes "cinema (3)". A blank source such as "  " counts as none,
    // so the first entry stays bare and the second gets "(2)".
    const std::vector<Case> cases{
        {"names of their own stay as they are",
         {"Popular Movies", "Top Movies", "Trending Movies"},
         {"Cinema", "Cinema", ""},
         {"Popular Movies", "Top Movies", "Trending Movies"}},
        {"two add-ons with one catalogue name",
         {"Popular Movies", "Top Movies", "Popular Movies"},
         {"Cinema", "Cinema", "Film Club"},
         {"Popular Movies · Cinema", "Top Movies", "Popular Movies · Film Club"}},
        {"TMDB and an add-on",
         {"Popular Movies", "Popular Movies"},
         {"TMDB", "Cinema"},
         {"Popular Movies · TMDB", "Popular Movies · Cinema"}},
        {"names that differ only in case or spaces read alike",
         {"Popular Movies", "popular movies "},
         {"Cinema", "Film Club"},
         {"Popular Movies · Cinema", "popular movies · Film Club"}},
        {"the same add-on twice is numbered from the second",
         {"Popular Movies", "Popular Movies", "Popular Movies"},
         {"Cinema", "Cinema", "cinema"},
         {"Popular Movies · Cinema", "Popular Movies · Cinema (2)", "Popular Movies · cinema (3)"}},
        {"without a source only the number tells them apart",
         {"Home: Films", "Home: Films", "Popular Movies"},
         {"", "  ", "Cinema"},
         {"Home: Films", "Home: Films (2)", "Popular Movies"}},
        {"one with a source, one without",
         {"Popular Movies", "Popular Movies"},
         {"", "Cinema"},
         {"Popular Movies", "Popular Movies · Cinema"}},
        {"nothing to name", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // name_alike_catalogs changes the list in place, and the cases are const, so it works on a
        // copy.
        auto names = c.names;
        name_alike_catalogs(names, c.sources);
        EXPECT_EQ(names, c.expected);
    }
}

TEST(CatalogNames, CatalogueSourcesByTheNamesAHouseholdKnows) {
    // An unlisted provider falls back to what follows "CatalogSource", as in "NewThing". The bare
    // prefix, or another prefix, gives an empty name.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"CatalogSourceTmdb", "TMDB"},       {"CatalogSourceMdblist", "MDBList"}, {"CatalogSourceTrakt", "Trakt"},
        {"CatalogSourceNewThing", "NewThing"}, {"CatalogSource", ""},            {"ConnectionTmdb", ""},
    };
    for (const auto& [capability, name] : cases) EXPECT_EQ(catalog_source_name(capability), name) << capability;
}
