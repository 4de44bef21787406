// libcurl, opened when first needed rather than linked: the executable starts without it and
// the two dozen libraries it brings, and the first request (on a worker or the HTTP client's
// own thread) pays for loading it once. Only the network layer and the code that drives libcurl
// itself include this header; it brings libcurl's declarations, never a link to it.
#pragma once

#include <curl/curl.h>

#include <expected>
#include <memory>
#include <string>

namespace nortavine {

// The library the process opens: Debian's libcurl of the system.
inline constexpr const char* kCurlLibrary = "libcurl.so.4";

// Every libcurl function the application calls, resolved from the opened library.
struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_version_info) version_info;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_strerror) multi_strerror;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_dup) url_dup;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_strerror) url_strerror;
};

// The process's libcurl, opened and set up on the first call (from any thread, once); later
// calls answer the same. When it is missing, too old or lacks a function, the answer is a text
// a person at home can act on, and the details go to the log.
std::expected<const CurlApi*, std::string> load_curl_api();

// The loaded table; only for code that has had a successful load_curl_api() (a request that
// exists, a handle that was made).
const CurlApi& curl_api();

// Owners of libcurl's handles, for code that has loaded the table.
struct CurlUrlCleanup {
    void operator()(CURLU* url) const { curl_api().url_cleanup(url); }
};
struct CurlEasyCleanup {
    void operator()(CURL* easy) const { curl_api().easy_cleanup(easy); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlCleanup>;
using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyCleanup>;

// Opens `library` as libcurl and sets it up, without remembering it: what load_curl_api does
// once for kCurlLibrary.
std::expected<const CurlApi*, std::string> open_curl_api(const char* library);

} // namespace nortavine
