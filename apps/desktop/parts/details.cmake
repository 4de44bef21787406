# A title's details page: the frame with its states, header, action buttons, cast and related
# titles, and the Episodes section with its season chips and episode cards.
list(APPEND desktop_qml_files
  ui/DetailsView.qml
  ui/EpisodesSection.qml
  ui/SeasonChip.qml
  ui/EpisodeCard.qml
)
