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
# What Play plays, the label that names it, the season that opens and the episode ratings merged;
# the controller's part of the page, and its scenarios in a real host with fake services.
list(APPEND desktop_core_sources core/details_play.cpp)
list(APPEND desktop_core_tests tests/core/details_play_test.cpp)
list(APPEND desktop_ui_sources src/controller_details.cpp)
if(NORTAVINE_BUILD_TESTS AND TARGET desktop_controller_tests)
  target_sources(desktop_controller_tests PRIVATE tests/controller/details_scenarios_test.cpp)
endif()
