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
list(APPEND desktop_core_tests tests/core/details_layout_test.cpp tests/core/details_focus_test.cpp)
