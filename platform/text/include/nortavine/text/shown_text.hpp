// Outside texts (an add-on's, a service's, another device's) as the app keeps and shows them:
// cut once where they come in, to the lengths the screens show, so that nothing later copies,
// lays out or scans more than that.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nortavine {

// The longest outside texts the app keeps and shows, in characters: a title (a card's, a hero's,
// a page's, an episode's, a name, an id) and an overview (a hero's, a title's, an episode's, a
// description). A 1 MB overview took 177 ms to lay out on the UI thread; nothing on screen shows
// more than these.
inline constexpr std::size_t kShownTitleLength = 300;
inline constexpr std::size_t kShownOverviewLength = 2000;

// `text` as the app keeps and shows it: at most `limit` characters (Unicode scalar values), cut on
// a character boundary with "…" as its last one when it is longer. Ill-formed bytes count as one
// character each and stay as they are. Only the kept part of the text is read.
std::string shown_text(std::string_view text, std::size_t limit);

} // namespace nortavine
