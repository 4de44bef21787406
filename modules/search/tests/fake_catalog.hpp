// Test support: a scripted stand-in for the catalogs module and a temporary data folder.
#pragma once

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace nortavine::testing_support {

// What the fake catalogue answers, and what it was asked.
struct CatalogScript {
    // Guards the fields below, which the test shares with the fake's coroutines.
    std::mutex lock;
    ServiceResult<std::vector<CatalogInfo>> listed = std::vector<CatalogInfo>{};
    std::map<std::string, ServiceOutcome<CatalogPage>> pages; // by catalogue key; others are empty
    // Until a test scripts something else, a search gives the empty outcome, which the page
    // reports as no results.
    ServiceOutcome<std::vector<MediaRef>> results = ServiceOutcome<std::vector<MediaRef>>::empty();
    std::vector<CatalogPageRequest> page_calls;
    std::vector<std::string> queries;
};

// Answers with copies of what the script holds at the time of the call, so a test can change the
// script between requests and repeated calls get the same answer.
class FakeCatalog final : public CatalogService {
public:
    explicit FakeCatalog(std::shared_ptr<CatalogScript> script) : script_(std::move(script)) {}

    Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState) override {
        // The body has no co_await, so the mutex is locked and unlocked on the same thread, as
        // std::mutex requires.
        std::lock_guard guard(script_->lock);
        co_return script_->listed;
    }
    Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState, CatalogPageRequest request) override {
        std::lock_guard guard(script_->lock);
        // Recorded before the lookup, so a request for an unscripted key is visible to the test
        // too.
        script_->page_calls.push_back(request);
        auto found = script_->pages.find(request.key);
        co_return found == script_->pages.end() ? ServiceOutcome<CatalogPage>::empty() : found->second;
    }
    Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState, std::string query) override {
        std::lock_guard guard(script_->lock);
        script_->queries.push_back(query);
        co_return script_->results;
    }
    Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState, MediaId, MediaKind) override {
        co_return ServiceOutcome<TitleDetail>::empty();
    }

private:
    std::shared_ptr<CatalogScript> script_;
};

// Takes the place of the catalogs module by providing its capability. The test keeps its own
// pointer to the script and so can steer the fake after registration.
class FakeCatalogsModule final : public Module {
public:
    explicit FakeCatalogsModule(std::shared_ptr<CatalogScript> script) : script_(std::move(script)) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        return context.provide(capability_catalog(), std::shared_ptr<CatalogService>(std::make_shared<FakeCatalog>(script_)));
    }

private:
    std::shared_ptr<CatalogScript> script_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nortavine-test-XXXXXX").string();
        // mkdtemp creates the folder and writes its final name over the X characters in pattern,
        // so the path is stored only after this succeeds.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline MediaRef title(std::string id, std::string name, MediaKind kind = MediaKind::Movie) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(id)}, std::move(name), std::nullopt, std::nullopt, kind};
}

// Fills a card the same way as the service's page_item, so expected regions can be compared with
// real ones.
inline PageItem item(MediaRef ref) {
    PageItem card;
    card.title = std::move(ref);
    return card;
}

} // namespace nortavine::testing_support
