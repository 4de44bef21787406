// The collection document reader and the module's small text rules.
#include "document.hpp"
#include "text.hpp"

#include "nortavine/text/unicode.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace nortavine;
using namespace nortavine::collections;

namespace {

// A collection object with `folders` folders, each with one addon source.
std::string collection_json(std::string_view id, std::string_view title, int folders) {
    // Doubled braces come out of fmt as single literal ones, and the text ends inside the open
    // "folders" array, which the return statement closes. For ("a", "A", 1) the result is
    // {"id":"a","title":"A","folders":[{"id":"f0","title":"F0","sources":[{"addonId":"x"}]}]}. The
    // id and title go in unescaped, so they must already be valid inside a JSON string.
    std::string text = fmt::format(R"({{"id":"{}","title":"{}","folders":[)", id, title);
    for (int f = 0; f < folders; ++f)
        text += fmt::format(R"({}{{"id":"f{}","title":"F{}","sources":[{{"addonId":"x"}}]}})", f ? "," : "", f, f);
    return text + "]}";
}

// A refusal is recorded as a non-fatal failure and comes back as an empty list, so the test goes
// on. Callers that index the result must assert its size first. The error text is streamed only
// when the expectation fails, so error() isn't called on a successful read.
std::vector<ImportedCollection> read_ok(std::string_view text) {
    auto read = read_collection_document(text);
    EXPECT_TRUE(read) << read.error();
    return read ? *read : std::vector<ImportedCollection>{};
}

// The sources of the only folder of a one-folder document whose sources member is `sources`.
std::vector<CollectionSource> sources_of(std::string_view sources) {
    // The lone {} after "sources" is the placeholder, and each }} that follows is one closing
    // brace. The argument must be a whole JSON value, brackets included.
    auto read = read_ok(fmt::format(R"({{"id":"c","title":"C","folders":[{{"id":"f","title":"F","sources":{}}}]}})",
                                    sources));
    // A folder that was dropped for having no sources also ends here, so an empty result can mean
    // a refusal or a drop. Callers assert the size before they index.
    if (read.size() != 1 || read[0].folders.size() != 1) return {};
    return read[0].folders[0].sources;
}

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

} // namespace

// The name becomes part of the generated test's name, so it must be unique in the suite and hold
// only letters, digits and underscores.
struct RefusedCase {
    std::string name;
    std::string document;
    std::string message;
};

class DocumentRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DocumentRefused, GivesItsMessage) {
    auto read = read_collection_document(GetParam().document);
    ASSERT_FALSE(read);
    // The whole message is compared, so its wording, the position counted from 1 and the trimmed
    // id or title quoted in it are all fixed by these cases.
    EXPECT_EQ(read.error(), GetParam().message);
}

// The answer for well-formed JSON that holds nothing to import, whatever its shape. Malformed JSON
// gets a different message.
const std::string kNothing = "No folders with sources were found in that document.";
// A folder like this is dropped without an error, yet its id still counts when later folders are
// checked for repeats.
const std::string kFolderNoSources = R"({"id":"f","title":"F","sources":[]})";

// Several cases fix the order of the checks. 100 times "{}," plus a last "{}" makes 101
// candidates, and the count is reported although none has an id, so counting comes first. The
// 2,000,001 bytes of x aren't JSON, yet the size is reported, so size comes before parsing. Ids
// are compared after trimming, and a dropped collection or folder still reserves its id: " a "
// clashes with "a". The folder limit spans the document, since 300 + 300 is refused though neither
// collection exceeds 500 alone.
INSTANTIATE_TEST_SUITE_P(
    Messages, DocumentRefused,
    ::testing::Values(
        RefusedCase{"EmptyArray", "[]", kNothing},
        RefusedCase{"EmptyObject", "{}", kNothing},
        RefusedCase{"CollectionsIsAnObject", R"({"collections":{"id":"a"}})", kNothing},
        RefusedCase{"LoneString", R"("text")", kNothing},
        RefusedCase{"LoneNumber", "42", kNothing},
        RefusedCase{"OnlyFoldersWithoutSources",
                    R"([{"id":"a","title":"A","folders":[)" + kFolderNoSources + "]}]", kNothing},
        RefusedCase{"TooManyCandidates", "[" + repeated("{},", 100) + "{}]",
                    "At most 100 collections can be imported at once."},
        RefusedCase{"IdIsANumber", R"([{"id":7,"title":"A"}])", "Collection 1 has no id."},
        RefusedCase{"IdIsBlank", "[" + collection_json("a", "A", 1) + R"(,{"id":"   ","title":"B"}])",
                    "Collection 2 has no id."},
        RefusedCase{"CandidateNotAnObject", R"([5])", "Collection 1 has no id."},
        RefusedCase{"RepeatedIdAfterADroppedCollection",
                    R"([{"id":"a","title":"A"},)" + collection_json(" a ", "B", 1) + "]",
                    "Collection id a is used twice."},
        RefusedCase{"NoTitle", R"([{"id":" a ","title":" "}])", "Collection a has no title."},
        RefusedCase{"ThirdFolderWithoutId",
                    R"([{"id":"a","title":" My list ","folders":[{"id":"1","title":"x"},{"id":"2","title":"y"},)"
                    R"({"title":"z","sources":[{}]}]}])",
                    "Folder 3 in My list has no id."},
        RefusedCase{"RepeatedFolderIdAfterADroppedFolder",
                    R"([{"id":"a","title":"A","folders":[)" + kFolderNoSources + R"(,{"id":" f","title":"G"}]}])",
                    "Folder id f is used twice in A."},
        RefusedCase{"FolderWithoutTitle", R"([{"id":"a","title":"A","folders":[{"id":"f","title":false}]}])",
                    "Folder f in A has no title."},
        RefusedCase{"FolderErrorEvenWhenTitleComesLast",
                    R"([{"folders":[{"id":""}],"id":"a","title":"A"}])", "Folder 1 in A has no id."},
        RefusedCase{"MoreThan500Folders", "[" + collection_json("a", "A", 300) + "," + collection_json("b", "B", 300) + "]",
                    "At most 500 folders can be imported."},
        RefusedCase{"TooLargeEvenWhenNotJson", std::string(2'000'001, 'x'),
                    "That document is too large (over 2 million characters)."}),
    [](const auto& test) { return test.param.name; });

// The inputs are an unclosed object, a second value after the first, a trailing comma, a byte that
// is never valid in UTF-8, and a repeated key with its value missing.
TEST(Document, MalformedJsonIsRefusedWithTheReadersPosition) {
    for (std::string_view text : {"{", "[] []", "[1,]", "\"\xff\"", R"({"id":"a","id":})"}) {
        auto read = read_collection_document(text);
        ASSERT_FALSE(read) << text;
        EXPECT_TRUE(read.error().starts_with("That isn't valid JSON: ")) << read.error();
        EXPECT_NE(read.error().find("line 1"), std::string::npos) << read.error();
    }
}

TEST(Document, SizeLimitCountsBytes) {
    // Exactly 2,000,000 bytes, padded with white space after the value, is read.
    std::string document = "[" + collection_json("a", "A", 1) + "]";
    // The document is far shorter than the limit, so resize only appends spaces. JSON allows white
    // space after the value, which leaves the size as the only thing under test.
    document.resize(2'000'000, ' ');
    EXPECT_EQ(read_ok(document).size(), 1u);

    // 1,000,000 two-byte characters are 2,000,000 bytes: parsed (and refused as JSON).
    auto two_byte = read_collection_document(repeated("\xc3\xa9", 1'000'000));
    ASSERT_FALSE(two_byte);
    // This prefix proves that the text got past the size check, because a document over the limit
    // is refused with another message.
    EXPECT_TRUE(two_byte.error().starts_with("That isn't valid JSON: "));
}

TEST(Document, LimitsAcceptTheirBoundary) {
    // Only c0 has a folder. The other 99 candidates count towards the limit of 100 but are then
    // dropped for having no folders, so one collection is left.
    std::string hundred = "[" + collection_json("c0", "C", 1);
    for (int i = 1; i < 100; ++i) hundred += fmt::format(R"(,{{"id":"c{}","title":"C"}})", i);
    EXPECT_EQ(read_ok(hundred + "]").size(), 1u);

    // 250 + 250 is exactly the 500 folders allowed across one document.
    auto both = read_ok("[" + collection_json("a", "A", 250) + "," + collection_json("b", "B", 250) + "]");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].folders.size(), 250u);
}

TEST(Document, ReadsCandidatesInOrderTrimmedAndKeepsOnlyFoldersWithSources) {
    auto read = read_ok(R"({"collections":[
        {"id":" x\u3000","title":"\n First ","folders":[
            {"id":"f1","title":" One ","sources":[{"provider":"tmdb"}]},
            {"id":"f2","title":"Two","sources":[]},
            {"id":"f3","title":"Three","catalogSources":[{"provider":"trakt"}]},
            {"id":"f4","title":"Four","sources":[{"provider":"mdblist"}],"catalogSources":[{"provider":"trakt"}]}]},
        {"id":"dropped","title":"No folders"},
        {"id":"f1","title":"Second","ignored":[1,2],"folders":[{"id":"f1","title":"Again","sources":["s"]}]}],
        "other":true})");
    // Three candidates go in and two come out: the one without folders disappears without an
    // error.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].id, "x");
    EXPECT_EQ(read[0].title, "First");
    ASSERT_EQ(read[0].folders.size(), 3u);
    EXPECT_EQ(read[0].folders[0], (CollectionFolder{"f1", "One", {CollectionSource{"tmdb", {}}}}));
    // f2 has gone because its list is empty, so f3 moves up to index 1. It has no "sources" member
    // and takes its list from "catalogSources".
    EXPECT_EQ(read[0].folders[1].id, "f3");
    EXPECT_EQ(read[0].folders[1].sources, (std::vector<CollectionSource>{{"trakt", {}}}));
    // When "sources" has entries, "catalogSources" is ignored, not merged in, so trakt is absent.
    EXPECT_EQ(read[0].folders[2].sources, (std::vector<CollectionSource>{{"mdblist", {}}}));
    EXPECT_EQ(read[1].title, "Second");
}

TEST(Document, RootObjectWithoutCollectionsIsOneCollection) {
    // With no "collections" member the root object is itself the single candidate.
    auto read = read_ok(collection_json("solo", "Solo", 2));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, "solo");
    EXPECT_EQ(read[0].folders.size(), 2u);
}

TEST(Document, SourcesAreFlattenedIntoTextFields) {
    auto sources = sources_of(R"([
        {"provider":"TMDB","tmdbId":603,"mediaType":"movie","extra":{"page":2,"deep":{"on":true}},"tags":["a"],"none":null},
        {"whole":2.0,"half":2.5,"negative":-7,"big":18446744073709551615,"text":" kept ","":"empty key"},
        "a string", 12,
        {"provider":" Mixed Case "}, {"provider":""}, {"provider":5}, {"provider":{"name":"x"}}])");
    // Each element of the list gives one source, even the plain string and the number, so
    // positions match the input.
    ASSERT_EQ(sources.size(), 8u);
    // Nested members are joined with dots, as in extra.deep.on. The array "tags" and the null
    // "none" leave no field, and the provider is lowercased and kept out of the fields.
    EXPECT_EQ(sources[0], (CollectionSource{"tmdb", {{"extra.deep.on", "true"}, {"extra.page", "2"},
                                                     {"mediaType", "movie"}, {"tmdbId", "603"}}}));
    // A missing provider becomes "addon". Numbers keep their form, 2.0 staying "2.0" and the
    // largest unsigned 64-bit value losing no digits. Text values aren't trimmed, and an empty key
    // is a valid field name.
    EXPECT_EQ(sources[1], (CollectionSource{"addon", {{"", "empty key"}, {"big", "18446744073709551615"},
                                                      {"half", "2.5"}, {"negative", "-7"}, {"text", " kept "},
                                                      {"whole", "2.0"}}}));
    EXPECT_EQ(sources[2], (CollectionSource{"addon", {}}));
    EXPECT_EQ(sources[3], (CollectionSource{"addon", {}}));
    // The provider is lowercased but keeps its spaces, unlike ids and titles, which are trimmed.
    EXPECT_EQ(sources[4].provider, " mixed case ");
    // The default stands in for an absent provider, not for an empty one.
    EXPECT_EQ(sources[5].provider, "");
    EXPECT_EQ(sources[6].provider, "5");
    // An object can't serve as the provider, so the default applies and its members are flattened
    // like those of any other nested object.
    EXPECT_EQ(sources[7], (CollectionSource{"addon", {{"provider.name", "x"}}}));
}

TEST(Document, FieldNamesMeetingAgainKeepTheLaterMemberInKeyOrder) {
    // "a" sorts before "a.b", so the member "a.b" is visited last and wins, wherever it stands.
    for (std::string_view sources : {R"([{"a.b":"flat","a":{"b":"nested"}}])", R"([{"a":{"b":"nested"},"a.b":"flat"}])"}) {
        auto read = sources_of(sources);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].fields, (std::map<std::string, std::string>{{"a.b", "flat"}})) << sources;
    }
}

struct RepeatedKeyCase {
    std::string name;
    std::string document;
    std::vector<ImportedCollection> expected;
};

class DocumentRepeatedKeys : public ::testing::TestWithParam<RepeatedKeyCase> {};

TEST_P(DocumentRepeatedKeys, TheLastValueCounts) {
    // The whole list is compared. A refused document comes back from read_ok as an empty list,
    // which equals none of the expected values, since each of them holds one collection.
    EXPECT_EQ(read_ok(GetParam().document), GetParam().expected);
}

// One collection "c" with the one folder "f".
std::vector<ImportedCollection> one_folder(std::string title, std::string folder_title,
                                           std::vector<CollectionSource> sources) {
    // The ids c and f are fixed here, so a document compared with this result must end up with
    // exactly those ids.
    return {ImportedCollection{"c", std::move(title), {CollectionFolder{"f", std::move(folder_title), std::move(sources)}}}};
}

// The empty object in "sources" still counts as a source, so the folder is kept. It reads back as
// kBare.
const std::string kFolder = R"({"id":"f","title":"F","sources":[{}]})";
const CollectionSource kBare{"addon", {}};

// The cases repeat a key at each depth: root, collection, folder, source and nested source object.
// The replacement happens before the other rules apply. In SourceFieldAndProvider the later
// "Trakt" wins and is then lowercased. In the fallback case the last "sources" is empty, so the
// earlier tmdb entry is gone and "catalogSources" supplies trakt.
INSTANTIATE_TEST_SUITE_P(
    Levels, DocumentRepeatedKeys,
    ::testing::Values(
        RepeatedKeyCase{"RootCollectionTitle",
                        R"({"id":"c","title":"Old","folders":[)" + kFolder + R"(],"title":" New "})",
                        one_folder("New", "F", {kBare})},
        RepeatedKeyCase{"CollectionTitleInAList",
                        R"([{"title":"Old","id":"c","title":"New","folders":[)" + kFolder + "]}]",
                        one_folder("New", "F", {kBare})},
        RepeatedKeyCase{"FolderTitle",
                        R"([{"id":"c","title":"C","folders":[{"id":"f","title":"Old","sources":[{}],"title":"New"}]}])",
                        one_folder("C", "New", {kBare})},
        RepeatedKeyCase{"SourceFieldAndProvider",
                        R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","sources":[)"
                        R"({"title":"Old","provider":"tmdb","title":"New","provider":"Trakt"}]}]}])",
                        one_folder("C", "F", {CollectionSource{"trakt", {{"title", "New"}}}})},
        RepeatedKeyCase{"NestedSourceField",
                        R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","sources":[)"
                        R"({"extra":{"title":"Old","title":"New"}}]}]}])",
                        one_folder("C", "F", {CollectionSource{"addon", {{"extra.title", "New"}}}})},
        // A repeated member is replaced whole: nothing of the earlier object survives, and a
        // last value that gives no field leaves none.
        RepeatedKeyCase{"SourceObjectReplacedWhole",
                        R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","sources":[)"
                        R"({"extra":{"a":"1","b":"2"},"mediaType":"movie","extra":{"b":"3"},"mediaType":null}]}]}])",
                        one_folder("C", "F", {CollectionSource{"addon", {{"extra.b", "3"}}}})},
        // "a.b" sorts after "a"; once "a.b" is null, the field a.b.c comes from "a" again.
        RepeatedKeyCase{"FlattenedNameOfAReplacedMember",
                        R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","sources":[)"
                        R"({"a":{"b.c":"from a"},"a.b":{"c":"from a.b"},"a.b":null}]}]}])",
                        one_folder("C", "F", {CollectionSource{"addon", {{"a.b.c", "from a"}}}})},
        RepeatedKeyCase{"SourcesReplacedByAnEmptyListFallBackToCatalogSources",
                        R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","sources":[{"provider":"tmdb"}],)"
                        R"("catalogSources":[{"provider":"trakt"}],"sources":[]}]}])",
                        one_folder("C", "F", {CollectionSource{"trakt", {}}})},
        RepeatedKeyCase{"RootCollectionsList",
                        R"({"collections":[{"id":"old","title":"Old","folders":[)" + kFolder + R"(]}],)"
                        R"("collections":[{"id":"c","title":"New","folders":[)" + kFolder + "]}]}",
                        one_folder("New", "F", {kBare})},
        // The earlier list's 201 candidates no longer count against the limit.
        RepeatedKeyCase{"EarlierCollectionsListIsNotCounted",
                        R"({"collections":[)" + repeated("{},", 200) + R"({}],)"
                        R"("collections":[{"id":"c","title":"New","folders":[)" + kFolder + "]}]}",
                        one_folder("New", "F", {kBare})}),
    [](const auto& test) { return test.param.name; });

// A repeated key doesn't fall back to an earlier good value. With "title":"C" followed by
// "title":7 the collection has no title, and a final "collections":{} hides the full list before
// it.
TEST(Document, RepeatedKeysWhoseLastValueIsUnusableAreRefused) {
    struct Case {
        std::string document;
        std::string message;
    };
    // The loop binds the temporary vector to a reference, so the cases stay alive for all
    // iterations.
    for (const auto& [document, message] : std::vector<Case>{
             {R"([{"id":"c","title":"C","title":7,"folders":[)" + kFolder + "]}]", "Collection c has no title."},
             {R"([{"id":"c","id":" ","title":"C","folders":[)" + kFolder + "]}]", "Collection 1 has no id."},
             {R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","title":"","sources":[{}]}]}])",
              "Folder f in C has no title."},
             {R"({"collections":[{"id":"c","title":"C","folders":[)" + kFolder + R"(]}],"collections":{}})", kNothing},
         }) {
        auto read = read_collection_document(document);
        ASSERT_FALSE(read) << document;
        EXPECT_EQ(read.error(), message);
    }
}

TEST(Document, NestingIsBoundedWithoutExhaustingTheStack) {
    // Deep but within the reader's cap: flattened to one long field name.
    const std::size_t levels = 100;
    // With two levels this would be {"a":{"a":"leaf"}}, which flattens to the single field a.a.
    std::string nested = repeated(R"({"a":)", levels) + R"("leaf")" + std::string(levels, '}');
    auto sources = sources_of("[" + nested + "]");
    ASSERT_EQ(sources.size(), 1u);
    std::string name = "a";
    // The name starts with one "a" and gains 99 more, giving one segment for each of the 100
    // levels.
    for (std::size_t i = 1; i < levels; ++i) name += ".a";
    EXPECT_EQ(sources[0].fields, (std::map<std::string, std::string>{{name, "leaf"}}));

    // Far deeper than any stack could take: refused as JSON.
    const std::size_t hostile = 200'000;
    // Each level takes 5 bytes to open and 1 to close, about 1.2 million bytes in all. That is
    // under the size limit, so the refusal has to come from the JSON reader's depth cap.
    std::string deep = R"([{"id":"c","title":"C","folders":[{"id":"f","title":"F","sources":[)" +
                       repeated(R"({"a":)", hostile) + "1" + std::string(hostile, '}') + "]}]}]";
    auto read = read_collection_document(deep);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().starts_with("That isn't valid JSON: ")) << read.error();

    // Arrays nest through a different kind of value, so the cap is checked for them too.
    auto arrays = read_collection_document(std::string(hostile, '[') + std::string(hostile, ']'));
    ASSERT_FALSE(arrays);
    EXPECT_TRUE(arrays.error().starts_with("That isn't valid JSON: "));
}

TEST(Text, LossyUtf8DecodingReplacesEachBadSequence) {
    // U+FFFD, the replacement character, encoded in UTF-8.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    // Literals such as "\xff" "b" are split because b is a hex digit and would otherwise be read
    // as part of the escape. A valid start that is cut short, such as E2 82, gives one replacement
    // for the whole piece. In ED A0 80 the second byte can't follow the first, so no valid start
    // exists and each byte is replaced separately.
    for (const auto& [in, out] : std::vector<Case>{
             {"plain \xc3\xa9 \xe2\x80\xa6", "plain \xc3\xa9 \xe2\x80\xa6"},
             {"a\xff" "b", "a" + fffd + "b"},
             {"a\xe2\x82", "a" + fffd},                       // cut short: one replacement
             {"\xe2\x82" "b", fffd + "b"},
             {"\xed\xa0\x80", fffd + fffd + fffd},            // a surrogate is no character
             {"\xc0\xaf", fffd + fffd},                       // overlong
             {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd}, // beyond U+10FFFF
         })
        EXPECT_EQ(decode_utf8_lossy(in), out);
}

TEST(Text, SignedDecimals) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    // The whole text must be the number, so spaces on either side, a fraction or a lone sign give
    // nothing. One above INT64_MAX is refused rather than wrapped. INT64_MIN is accepted although
    // its magnitude doesn't fit a positive int64_t.
    for (const auto& [text, value] : std::vector<Case>{{"12", 12},
                                                       {"+12", 12},
                                                       {"-3", -3},
                                                       {"007", 7},
                                                       {"9223372036854775807", INT64_MAX},
                                                       {"-9223372036854775808", INT64_MIN},
                                                       {"9223372036854775808", std::nullopt},
                                                       {"", std::nullopt},
                                                       {"+", std::nullopt},
                                                       {"12 ", std::nullopt},
                                                       {" 12", std::nullopt},
                                                       {"1.0", std::nullopt},
                                                       {"x", std::nullopt}})
        EXPECT_EQ(parse_signed_decimal(text), value) << text;
}
