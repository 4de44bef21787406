// DetailsPage@1: everything a title's details page shows, gathered from the catalogue, the
// metadata provider, the library, watch progress and the ratings providers.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/metadata.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nortavine {

inline constexpr std::string_view kDetailsNotFound = "Details for this title couldn't be found.";
inline constexpr std::string_view kDetailsNotForKids = "This title isn't available in a kids profile.";

enum class LibraryStatus : std::uint8_t {
    Saved = 0,
    NotSaved = 1,
    SignedOut = 2,
    Undetermined = 3, // no library service, or its answer could not be had
};

struct DetailsPageContent {
    TitleDetail meta;                          // the catalogue's, completed from the card and the extras
    std::optional<TitleExtras> extras;         // what the metadata provider adds
    LibraryStatus library_status = LibraryStatus::Undetermined;
    std::optional<ProgressEntry> resume_progress;
    std::vector<ProgressEntry> episode_progress; // a series' episode rows, newest first
    std::vector<TitleRating> ratings;            // one per source, providers in name order
    // The catalogue could not give the details (unreachable, or it no longer knows the title), and
    // the page is made of what this household keeps: the title as its card named it (from the
    // library or Continue watching), its finished downloads (a series' episodes are those
    // downloaded), the library and watch progress.
    bool from_downloads = false;
    friend bool operator==(const DetailsPageContent&, const DetailsPageContent&) = default;
};

class DetailsPageService {
public:
    virtual ~DetailsPageService() = default;
    // Missing (naming Catalog@1) when no catalogue is installed. When the catalogue fails or
    // does not know the title but the account has finished downloads of it, the page is made
    // from them (`from_downloads`), except in a kids profile, where nothing is let through
    // without the catalogue's genres.
    virtual Task<ServiceOutcome<DetailsPageContent>> details_page(IdentityState identity, MediaRef title) = 0;
};

} // namespace nortavine
