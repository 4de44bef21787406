/*
 * Supplies the fixed table of the modules in this build, with the capabilities and pages they
 * bring and the capabilities they use. ModuleHost::start walks the rows from top to bottom and
 * matches them to linked modules by id, so a row without a linked module leaves only a status
 * entry. Later the rows decide what a module may register: ModuleContext::stage refuses a
 * capability that the module's row does not list. The host's status queries use them as well, to
 * find the module behind a missing capability or page.
 */
#include "nortavine/host/host.hpp"

namespace nortavine {

// What each module of this build declares, in start order.
std::span<const CompositionEntry> composition() {
    // In a row, the first braced list holds the capabilities the module provides, the second those
    // it uses and the third its pages. Rows are not sorted by dependency: anime uses
    // TmdbDiscover@1, which tmdb provides much further down, so a used capability may still be
    // absent from the registry while a module registers. Identity@1 is in no first list because
    // the host registers it itself. No capability appears in the first list of two rows; the
    // registry would refuse the second provider, and that module would count as failed.
    static const std::vector<CompositionEntry> table{
        {"about", "About and updates", "0.1.0", {"ConnectionZAbout@1", "Updates@1"}, {"Player@1"}, {}, {}},
        {"accounts", "Accounts", "0.1.0", {"Accounts@1"}, {"Identity@1"}, {"accounts"}, {}},
        {"anime", "Anime", "0.1.0", {"AnimePage@1", "AnimeIndex@1"}, {"TmdbDiscover@1"}, {"anime"}, {}},
        {"calendar", "Calendar", "0.1.0", {"CalendarPage@1", "ConnectionCalendar@1"}, {"Library@1", "Catalog@1", "Preferences@1"}, {"calendar"}, {}},
        {"catalogs", "Catalogs", "0.1.0", {"Catalog@1", "CatalogYear@1", "CatalogAddons@1", "CollectionResolverAddon@1"}, {"Profiles@1"}, {}, {}},
        {"collections", "Collections", "0.1.0", {"CatalogSourceCollections@1", "ConnectionCollections@1"}, {}, {}, {}},
        {"discover", "Discover", "0.1.0", {"DiscoverPage@1"}, {"Catalog@1", "CatalogYear@1"}, {"discover"}, {}},
        {"downloads", "Downloads", "0.1.0", {"Downloads@1", "SourceProviderDownloads@1", "ConnectionDownloads@1", "AddressAccessDownloads@1"}, {}, {}, {}},
        {"for-you", "For you", "0.1.0", {"ForYouPage@1", "ConnectionHome@1"}, {"Catalog@1", "Library@1", "Progress@1", "FavoriteChannels@1", "MetadataEnrichment@1"}, {"for-you"}, {}},
        {"imdb", "IMDb", "0.1.0", {"RatingsImdb@1", "EpisodeRatingsImdb@1"}, {"EpisodeIds@1"}, {}, {}},
        {"library", "Library", "0.1.0", {"Library@1", "LibraryPage@1"}, {"Identity@1"}, {"library"}, {}},
        {"live-tv", "Live TV", "0.1.0", {"LiveTvPage@1", "SourceProviderIptv@1", "ConnectionIptv@1", "FavoriteChannels@1", "AddressAccessIptv@1"}, {"Profiles@1"}, {"live-tv"}, {}},
        {"mdblist", "MDBList", "0.1.0", {"CatalogSourceMdblist@1", "ConnectionMdblist@1", "RatingsMdblist@1", "CollectionResolverMdblist@1"}, {}, {}, {}},
        {"media-details", "Media details", "0.1.0", {"DetailsPage@1"}, {"Catalog@1", "Library@1", "Progress@1"}, {"media-details"}, {}},
        {"media-player", "Media player", "0.1.0", {"Player@1", "VideoSurface@1"}, {}, {"media-player"}, {}},
        {"media-server", "Jellyfin / Emby", "0.1.0", {"CatalogSourceJellyfin@1", "SourceProviderJellyfin@1", "ConnectionJellyfin@1", "AddressAccessJellyfin@1"}, {}, {}, {}},
        {"norta-account", "Nortavine website account", "0.1.0", {"ConnectionNortaAccount@1"}, {"Identity@1", "Accounts@1", "Profiles@1", "ConnectionTmdb@1", "ConnectionIptv@1", "ProfileImport@1", "ProgressImport@1", "Library@1", "Preferences@1", "CatalogAddons@1", "SourceAddons@1"}, {}, {}},
        {"plex", "Plex", "0.1.0", {"CatalogSourcePlex@1", "SourceProviderPlex@1", "ConnectionPlex@1", "AddressAccessPlex@1"}, {}, {}, {}},
        {"profiles", "Profiles", "0.1.0", {"Profiles@1", "ProfileImport@1"}, {"Identity@1"}, {"profiles"}, {}},
        {"search", "Search", "0.1.0", {"SearchPage@1"}, {"Catalog@1"}, {"search"}, {}},
        {"settings", "Settings", "0.1.0", {"Preferences@1"}, {}, {"settings"}, {}},
        {"simkl", "Simkl", "0.1.0", {"CatalogSourceSimkl@1", "ConnectionSimkl@1"}, {}, {}, {}},
        {"skip-intro", "Skip intro", "0.1.0", {"SkipSegments@1"}, {}, {}, {}},
        {"sources", "Sources", "0.1.0", {"Sources@1", "Subtitles@1", "SourceAddons@1"}, {"Preferences@1", "AnimeIndex@1"}, {}, {}},
        {"stremio-sync", "Stremio add-on sync", "0.1.0", {"AddonSync@1"}, {"Identity@1", "CatalogAddons@1", "SourceAddons@1"}, {}, {}},
        {"tmdb", "TMDB", "0.1.0", {"MetadataEnrichment@1", "EpisodeIds@1", "CatalogSourceTmdb@1", "YearCatalogSourceTmdb@1", "ConnectionTmdb@1", "CollectionResolverTmdb@1", "TmdbDiscover@1"}, {}, {}, {}},
        {"trakt", "Trakt", "0.1.0", {"CatalogSourceTrakt@1", "ConnectionTrakt@1", "CollectionResolverTrakt@1"}, {}, {}, {}},
        {"watch-progress", "Watch progress", "0.1.0", {"Progress@1", "ProgressImport@1"}, {}, {}, {}},
    };
    // The vector is static, so it is built once, on the first call, and the returned span stays
    // valid afterwards; ModuleHost keeps that span for its status queries.
    return table;
}

} // namespace nortavine
