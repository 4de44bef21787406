# A title's details page: the frame with its states, header, action buttons, cast and related
# titles, and the Episodes section with its season chips and episode cards.
list(APPEND desktop_qml_files
  ui/DetailsView.qml
  ui/EpisodesSection.qml
  ui/SeasonChip.qml
  ui/EpisodeCard.qml
)
list(APPEND desktop_core_sources core/details_layout.hpp core/details_layout.cpp)
list(APPEND desktop_ui_sources src/details_layout_global.hpp src/details_layout_global.cpp)
list(APPEND desktop_core_sources core/details_play.hpp)
# An episode card's press rules (keys, pointer, the 600 ms hold) and their singleton.
list(APPEND desktop_core_sources core/episode_press.hpp core/episode_press.cpp)
list(APPEND desktop_core_tests tests/core/episode_press_test.cpp)
list(APPEND desktop_ui_sources src/episode_press_global.hpp src/episode_press_global.cpp)
# The pieces of an episode card: its still, play hint, progress bar and watched mark.
list(APPEND desktop_qml_files
  ui/EpisodeStill.qml
  ui/EpisodePlayHint.qml
  ui/EpisodeProgressBar.qml
  ui/EpisodeWatchedBadge.qml
)
# The details page's pieces: header, information column, action buttons, cast and related titles,
# the error panel.
list(APPEND desktop_qml_files
  ui/DetailsHeader.qml
  ui/DetailsBackButton.qml
  ui/DetailsInfoColumn.qml
  ui/DetailsActionRow.qml
  ui/DetailsActionButton.qml
  ui/DetailsPlayButton.qml
  ui/DetailsLibraryButton.qml
  ui/DetailsTrailerButton.qml
  ui/DetailsCastBlock.qml
  ui/DetailsCastSection.qml
  ui/DetailsCastCard.qml
  ui/DetailsRelatedRow.qml
  ui/DetailsErrorPanel.qml
)
# What Play plays, the label that names it, the season that opens and the episode ratings merged;
# the controller's part of the page, and its scenarios in a real host with fake services.
list(APPEND desktop_core_sources core/details_play.cpp)
list(APPEND desktop_core_tests tests/core/details_play_test.cpp)
list(APPEND desktop_ui_sources src/controller_details.cpp)
if(NORTAVINE_BUILD_TESTS AND TARGET desktop_controller_tests)
  target_sources(desktop_controller_tests PRIVATE tests/controller/details_scenarios_test.cpp)
endif()
list(APPEND desktop_core_tests tests/core/details_layout_test.cpp tests/core/details_focus_test.cpp)
