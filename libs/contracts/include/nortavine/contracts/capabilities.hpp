// The fixed capability names, each tied to the interface its provider implements.
//
// A key needs only a declaration of its interface: this header declares them and includes
// none of the interface headers, so that the many files naming a key do not compile every
// interface. A file that calls or implements a service includes its header under
// nortavine/contracts/services/.
#pragma once

#include "nortavine/contracts/service.hpp"

namespace nortavine {

// Declared in nortavine/contracts/services/<name>.hpp.
class AccountsService;
class CatalogAddonsService;
class CatalogService;
class IdentityService;
class PageService;
class PreferencesService;
class ProfilesService;

// Interfaces whose operations are defined with the module that provides them.
class AddonSyncService;
class AnimeIndexService;
class DetailsPageService;
class DownloadsService;
class EpisodeIdsService;
class FavoriteChannelsService;
class LibraryService;
class MetadataEnrichmentService;
class PlayerService;
class ProgressService;
class SkipSegmentsService;
class SourceAddonsService;
class SourcesService;
class SubtitlesService;
class TmdbDiscoverService;
class UpdatesService;
class VideoSurfaceService;

// X(Name, function suffix, interface)
#define NORTAVINE_FIXED_CAPABILITIES(X)                                                                               \
    X(Accounts, accounts, AccountsService)                                                                            \
    X(AddonSync, addon_sync, AddonSyncService)                                                                        \
    X(AnimeIndex, anime_index, AnimeIndexService)                                                                     \
    X(AnimePage, anime_page, PageService)                                                                             \
    X(CalendarPage, calendar_page, PageService)                                                                       \
    X(Catalog, catalog, CatalogService)                                                                               \
    X(CatalogAddons, catalog_addons, CatalogAddonsService)                                                            \
    X(DetailsPage, details_page, DetailsPageService)                                                                  \
    X(DiscoverPage, discover_page, PageService)                                                                       \
    X(Downloads, downloads, DownloadsService)                                                                         \
    X(EpisodeIds, episode_ids, EpisodeIdsService)                                                                     \
    X(FavoriteChannels, favorite_channels, FavoriteChannelsService)                                                   \
    X(ForYouPage, for_you_page, PageService)                                                                          \
    X(GameZonePage, game_zone_page, PageService)                                                                      \
    X(Identity, identity, IdentityService)                                                                            \
    X(Library, library, LibraryService)                                                                               \
    X(LibraryPage, library_page, PageService)                                                                         \
    X(LiveTvPage, live_tv_page, PageService)                                                                          \
    X(MetadataEnrichment, metadata_enrichment, MetadataEnrichmentService)                                             \
    X(PcGamesPage, pc_games_page, PageService)                                                                        \
    X(Player, player, PlayerService)                                                                                  \
    X(Preferences, preferences, PreferencesService)                                                                   \
    X(Profiles, profiles, ProfilesService)                                                                            \
    X(Progress, progress, ProgressService)                                                                            \
    X(RetroGamesPage, retro_games_page, PageService)                                                                  \
    X(SearchPage, search_page, PageService)                                                                           \
    X(SkipSegments, skip_segments, SkipSegmentsService)                                                               \
    X(SourceAddons, source_addons, SourceAddonsService)                                                               \
    X(Sources, sources, SourcesService)                                                                               \
    X(Subtitles, subtitles, SubtitlesService)                                                                         \
    X(TmdbDiscover, tmdb_discover, TmdbDiscoverService)                                                               \
    X(Updates, updates, UpdatesService)                                                                               \
    X(VideoSurface, video_surface, VideoSurfaceService)

#define NORTAVINE_DECLARE_CAPABILITY(Name, suffix, Interface)                                                         \
    inline Capability<Interface> capability_##suffix() { return Capability<Interface>{CapabilityKey{#Name, 1}}; }
NORTAVINE_FIXED_CAPABILITIES(NORTAVINE_DECLARE_CAPABILITY)
#undef NORTAVINE_DECLARE_CAPABILITY

} // namespace nortavine
