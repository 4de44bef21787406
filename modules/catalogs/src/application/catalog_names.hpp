// The names of the merged catalogue's entries: a catalogue keeps its own name, with who offers it
// after it where two entries would otherwise read alike (the Discover page's catalogue choice,
// the For you rows).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::catalogs {

// How a household knows the service behind a catalogue source, from the name of its capability
// ("CatalogSourceTmdb" is "TMDB"); the name after the family prefix when the service is not one
// this build knows, "" when there is none.
std::string catalog_source_name(std::string_view capability_name);

// Names each catalogue where needed; `sources[i]` is who offers `names[i]` (may be empty), the
// two lists are the same length. A name no other entry shares (compared without regard to ASCII
// case or the spaces around it) stays as it is; one others share gets " · " and its source, when
// it has one. Names that still read alike after that (the same add-on twice, no source to tell
// them apart) are numbered from the second on: "Popular Movies · Cinema (2)".
void name_alike_catalogs(std::vector<std::string>& names, const std::vector<std::string>& sources);

} // namespace nortavine::catalogs
