// Opening libcurl: once, with every symbol resolved at once (RTLD_NOW) and kept to this table
// (RTLD_LOCAL), so a broken library fails here with a clear text instead of at a first call.
#include "nortavine/network/curl_api.hpp"

#include "nortavine/log/log.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

#include <memory>

namespace nortavine {

namespace {

constexpr log::Logger kLog("network");

// The oldest libcurl whose options and calls the client uses (CURLOPT_PROTOCOLS_STR).
constexpr unsigned kOldestVersion = 0x075500; // 7.85.0

std::string missing_text(const char* library) {
    return fmt::format("the system's network library ({}) is not installed", library);
}

std::string broken_text(const char* library) {
    return fmt::format("the system's network library ({}) is damaged or too old", library);
}

template <class Function>
bool resolve(void* handle, const char* name, Function& slot) {
    void* symbol = ::dlsym(handle, name);
    if (!symbol) return false;
    slot = reinterpret_cast<Function>(symbol);
    return true;
}

} // namespace

std::expected<const CurlApi*, std::string> open_curl_api(const char* library) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        kLog.error("cannot open {}: {}", library, why ? why : "unknown error");
        return std::unexpected(missing_text(library));
    }
    auto api = std::make_unique<CurlApi>();
    const char* absent = nullptr;
    const auto need = [&](const char* name, auto& slot) {
        if (!absent && !resolve(handle, name, slot)) absent = name;
    };
    need("curl_global_init", api->global_init);
    need("curl_version_info", api->version_info);
    need("curl_free", api->free);
    need("curl_slist_append", api->slist_append);
    need("curl_slist_free_all", api->slist_free_all);
    need("curl_easy_init", api->easy_init);
    need("curl_easy_cleanup", api->easy_cleanup);
    need("curl_easy_reset", api->easy_reset);
    need("curl_easy_setopt", api->easy_setopt);
    need("curl_easy_getinfo", api->easy_getinfo);
    need("curl_easy_perform", api->easy_perform);
    need("curl_easy_strerror", api->easy_strerror);
    need("curl_multi_init", api->multi_init);
    need("curl_multi_cleanup", api->multi_cleanup);
    need("curl_multi_setopt", api->multi_setopt);
    need("curl_multi_add_handle", api->multi_add_handle);
    need("curl_multi_remove_handle", api->multi_remove_handle);
    need("curl_multi_perform", api->multi_perform);
    need("curl_multi_poll", api->multi_poll);
    need("curl_multi_wakeup", api->multi_wakeup);
    need("curl_multi_info_read", api->multi_info_read);
    need("curl_multi_strerror", api->multi_strerror);
    need("curl_url", api->url);
    need("curl_url_cleanup", api->url_cleanup);
    need("curl_url_dup", api->url_dup);
    need("curl_url_set", api->url_set);
    need("curl_url_get", api->url_get);
    need("curl_url_strerror", api->url_strerror);
    if (absent) {
        kLog.error("{} has no {}", library, absent);
        ::dlclose(handle);
        return std::unexpected(broken_text(library));
    }
    const curl_version_info_data* version = api->version_info(CURLVERSION_NOW);
    if (!version || version->version_num < kOldestVersion) {
        kLog.error("{} is version {}; the client needs 7.85.0 or later", library,
                   version && version->version ? version->version : "unknown");
        ::dlclose(handle);
        return std::unexpected(broken_text(library));
    }
    if (const CURLcode set_up = api->global_init(CURL_GLOBAL_DEFAULT); set_up != CURLE_OK) {
        kLog.error("could not set up {}: {}", library, api->easy_strerror(set_up));
        ::dlclose(handle);
        return std::unexpected(broken_text(library));
    }
    // The library stays open for the life of the process: handles made from it may outlive
    // any owner of this table.
    return api.release();
}

std::expected<const CurlApi*, std::string> load_curl_api() {
    // Opened by the first caller while any others wait; never destroyed, because a client
    // shut down during static destruction still calls into libcurl.
    static const auto* const loaded = new std::expected<const CurlApi*, std::string>(open_curl_api(kCurlLibrary));
    return *loaded;
}

const CurlApi& curl_api() { return *load_curl_api().value(); }

} // namespace nortavine
