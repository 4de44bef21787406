// Opening libcurl by name: a library that is not there, or one that is not libcurl, gives a text
// that says what is wrong instead of a crash; the system's libcurl opens once and works.
#include "nortavine/network/curl_api.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nortavine {
namespace {

TEST(CurlLibraryTest, AMissingOrForeignLibraryIsAClearErrorNotACrash) {
    struct Case {
        const char* library;
        std::string_view says;
    };
    for (const Case& c : {Case{"libnortavine-no-such-curl.so.4", "is not installed"},
                          Case{"libm.so.6", "is damaged or too old"}}) {
        SCOPED_TRACE(c.library);
        const auto opened = open_curl_api(c.library);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().find(c.library), std::string::npos) << opened.error();
        EXPECT_NE(opened.error().find(c.says), std::string::npos) << opened.error();
    }
}

TEST(CurlLibraryTest, TheSystemLibraryOpensOnceAndReadsAddresses) {
    const auto loaded = load_curl_api();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*load_curl_api(), *loaded);
    EXPECT_EQ(&curl_api(), *loaded);

    const CurlApi& api = **loaded;
    CurlUrlHandle url(api.url());
    ASSERT_TRUE(url);
    ASSERT_EQ(api.url_set(url.get(), CURLUPART_URL, "http://example.com/a/../b?c", 0), CURLUE_OK);
    char* path = nullptr;
    ASSERT_EQ(api.url_get(url.get(), CURLUPART_PATH, &path, 0), CURLUE_OK);
    EXPECT_STREQ(path, "/b");
    api.free(path);
}

} // namespace
} // namespace nortavine
