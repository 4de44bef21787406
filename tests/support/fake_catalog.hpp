// Test support shared by the page modules' tests: a scripted stand-in for the catalogs module
// (Catalog@1, and CatalogYear@1 when asked for) and a temporary data folder.
#pragma once

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/host.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::testing_support {

// One page asked of the fake: the request, and the year for a year page.
struct PageCall {
    CatalogPageRequest request;
    // Empty when the call came through catalog_page(), set when it came through page(), so
    // comparing two calls tells the routes apart even for equal requests.
    std::optional<std::uint16_t> year;
    friend bool operator==(const PageCall&, const PageCall&) = default;
};

using PageScript = std::function<ServiceOutcome<CatalogPage>(const PageCall&)>;

// What the fake catalogue answers, and what it was asked. Calls made at once arrive in any order.
struct CatalogScript {
    // Guards the fields below while module calls run. A test that changes the script in the middle
    // of a run must hold it too.
    std::mutex lock;
    ServiceResult<std::vector<CatalogInfo>> listed = std::vector<CatalogInfo>{};
    PageScript pages = [](const PageCall&) { return ServiceOutcome<CatalogPage>::empty(); };
    ServiceOutcome<std::vector<MediaRef>> results = ServiceOutcome<std::vector<MediaRef>>::empty();
    std::vector<PageCall> calls;
    std::vector<std::string> queries;

    // Pages by catalogue key; any other key is empty.
    static PageScript by_key(std::map<std::string, ServiceOutcome<CatalogPage>> pages) {
        // The closure owns the map and returns a copy of the entry, so a key can be asked again
        // and again. Only the key counts: page number and year do not change the answer.
        return [pages = std::move(pages)](const PageCall& call) {
            auto found = pages.find(call.request.key);
            return found == pages.end() ? ServiceOutcome<CatalogPage>::empty() : found->second;
        };
    }

    ServiceOutcome<CatalogPage> answer(PageCall call) {
        std::lock_guard guard(lock);
        // Logged before the script runs, so the call is on record even if the script throws.
        calls.push_back(call);
        // Runs with the lock held. A page script must therefore not call answer() or take_calls()
        // on the same object, since the mutex is not recursive.
        return pages(call);
    }

    std::vector<PageCall> take_calls() {
        std::lock_guard guard(lock);
        // Leaves the log empty, so the next take returns only calls made since this one. The
        // search queries are kept.
        return std::exchange(calls, {});
    }
};

// Answers both catalogue interfaces from one script shared with the test. The identity is ignored,
// so every household member gets the same answers.
class FakeCatalog final : public CatalogService, public YearCatalogSourceService {
public:
    explicit FakeCatalog(std::shared_ptr<CatalogScript> script) : script_(std::move(script)) {}

    Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState) override {
        std::lock_guard guard(script_->lock);
        // The answer is copied out before the guard is released, and nothing is awaited in
        // between, so the lock is never held across a suspension.
        co_return script_->listed;
    }
    Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState, CatalogPageRequest request) override {
        PageCall call{std::move(request), std::nullopt};
        co_return script_->answer(std::move(call));
    }
    Task<ServiceOutcome<CatalogPage>> page(IdentityState, CatalogPageRequest request, std::uint16_t year) override {
        PageCall call{std::move(request), year};
        co_return script_->answer(std::move(call));
    }
    Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState, std::string query) override {
        std::lock_guard guard(script_->lock);
        // The query is only recorded; `results` is returned whatever was searched for.
        script_->queries.push_back(query);
        co_return script_->results;
    }
    Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState, MediaId, MediaKind) override {
        co_return ServiceOutcome<TitleDetail>::empty();
    }

private:
    std::shared_ptr<CatalogScript> script_;
};

class FakeCatalogsModule final : public Module {
public:
    explicit FakeCatalogsModule(std::shared_ptr<CatalogScript> script, bool with_year = false)
        : script_(std::move(script)), with_year_(with_year) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // One object stands behind both capabilities, so ordinary pages and year pages land in the
        // same call log.
        auto fake = std::make_shared<FakeCatalog>(script_);
        if (auto provided = context.provide(capability_catalog(), std::shared_ptr<CatalogService>(fake)); !provided)
            return provided;
        // Without the flag the year capability stays unprovided, which lets a test run a module
        // where only the plain catalogue exists.
        if (!with_year_) return {};
        return context.provide(capability_catalog_year(), std::shared_ptr<YearCatalogSourceService>(fake));
    }

private:
    std::shared_ptr<CatalogScript> script_;
    bool with_year_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string:
        // "nortavine-test-XXXXXX" might become "nortavine-test-a1B2c3". The path is stored only
        // after that call.
        std::string pattern = (std::filesystem::temp_directory_path() / "nortavine-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The id is always taken as an Imdb one, and the optional fields stay empty.
inline MediaRef title(std::string id, std::string name = "A title", MediaKind kind = MediaKind::Movie) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(id)}, std::move(name), std::nullopt, std::nullopt, kind};
}

inline PageItem item(MediaRef ref) {
    PageItem card;
    card.title = std::move(ref);
    return card;
}

} // namespace nortavine::testing_support
