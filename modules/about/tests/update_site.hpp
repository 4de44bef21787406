// A scripted update site on 127.0.0.1: the feed and the packages under /Updates/nortavine2/,
// with redirects, packages that never end, and packages held until the test lets them go.
// httplib.h stays in update_site.cpp.
#pragma once

#include "local_server.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::about::testing {

// A feed offering `version` for linux-x86_64.
std::string feed_json(std::string_view version, std::string_view url, std::string_view sha256, std::uint64_t size);
// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

class UpdateSiteServer {
public:
    UpdateSiteServer();
    ~UpdateSiteServer();
    UpdateSiteServer(const UpdateSiteServer&) = delete;
    UpdateSiteServer& operator=(const UpdateSiteServer&) = delete;

    std::string origin() const { return server_.url(); }
    // The address of a package name on this site.
    std::string package_url(std::string_view name) const { return server_.url("/Updates/nortavine2/") + std::string(name); }

    void set_feed(std::string body, int status = 200);
    void set_package(std::string name, std::string body, int status = 200);
    void set_redirect(std::string name, std::string location, int status = 302);
    // A package whose body never ends: one byte every 50 ms.
    void set_endless(std::string name);
    // Package requests wait until release() (or the server stops).
    void hold_packages();
    void release();
    // Stops answering: the port is closed afterwards, as a site that is down. Does nothing twice.
    void stop();

    int feed_hits() const;
    int package_hits(std::string_view name) const;
    std::vector<std::string> user_agents() const;
    // Waits until `count` requests for the package have arrived.
    bool wait_for_package_hits(std::string_view name, int count,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    struct Route {
        enum class Kind { Body, Redirect, Endless } kind = Kind::Body;
        std::string body;
        int status = 200;
    };

    testing_support::LocalServer server_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::string feed_ = "{}";
    int feed_status_ = 200;
    std::map<std::string, Route, std::less<>> routes_;
    std::map<std::string, int, std::less<>> hits_;
    std::vector<std::string> agents_;
    int feed_hits_ = 0;
    bool holding_ = false;
    bool stopping_ = false;
};

} // namespace nortavine::about::testing
