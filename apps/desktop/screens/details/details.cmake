# A title's details page: the frame with its states, header, action buttons, cast and related
# titles, and the Episodes section with its season chips and episode cards; its layout rules,
# what Play plays and the label that names it, the season that opens and the episode ratings
# merged, an episode card's press rules (core); the controller's part of the page and the
# DetailsLayout and EpisodePress singletons (Qt).
list(APPEND desktop_core_sources screens/details/core/details_layout.hpp screens/details/core/details_layout.cpp
  screens/details/core/details_play.hpp screens/details/core/details_play.cpp
  screens/details/core/details_convert.hpp screens/details/core/details_convert.cpp
  screens/details/core/episode_press.hpp screens/details/core/episode_press.cpp)
list(APPEND desktop_core_tests screens/details/tests/core/details_layout_test.cpp
  screens/details/tests/core/details_focus_test.cpp screens/details/tests/core/details_play_test.cpp
  screens/details/tests/core/details_convert_test.cpp
  screens/details/tests/core/episode_press_test.cpp)
list(APPEND desktop_ui_sources screens/details/details_layout_global.hpp screens/details/details_layout_global.cpp
  screens/details/episode_press_global.hpp screens/details/episode_press_global.cpp
  screens/details/details_screen.hpp screens/details/details_screen.cpp)
list(APPEND desktop_qml_files
  screens/details/qml/DetailsView.qml
  screens/details/qml/EpisodesSection.qml
  screens/details/qml/SeasonChip.qml
  screens/details/qml/EpisodeCard.qml
  screens/details/qml/EpisodeStill.qml
  screens/details/qml/EpisodePlayHint.qml
  screens/details/qml/EpisodeProgressBar.qml
  screens/details/qml/EpisodeWatchedBadge.qml
  screens/details/qml/DetailsHeader.qml
  screens/details/qml/DetailsBackButton.qml
  screens/details/qml/DetailsInfoColumn.qml
  screens/details/qml/DetailsActionRow.qml
  screens/details/qml/DetailsActionButton.qml
  screens/details/qml/DetailsPlayButton.qml
  screens/details/qml/DetailsLibraryButton.qml
  screens/details/qml/DetailsTrailerButton.qml
  screens/details/qml/DetailsCastBlock.qml
  screens/details/qml/DetailsCastSection.qml
  screens/details/qml/DetailsCastCard.qml
  screens/details/qml/DetailsRelatedRow.qml
  screens/details/qml/DetailsErrorPanel.qml
)
list(APPEND desktop_scenario_tests screens/details/tests/details_scenarios_test.cpp
  screens/details/tests/episode_menu_scenarios_test.cpp)
