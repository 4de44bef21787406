// The rows of the file chooser (the root's `fileChooserRows`): one model for the screen's life,
// its rows changed in place as the chooser moves from folder to folder. Roles: `name` (as plain
// text; a name that is not UTF-8 shows its bytes replaced) and `folder`.
#pragma once

#include "content/page_models.hpp"
#include "screens/play/core/file_chooser.hpp"

#include <vector>

namespace nortavine::desktop {

template <>
const std::vector<RecordFields<ChooserEntry>::Field>& RecordFields<ChooserEntry>::fields();
template <>
void RecordFields<ChooserEntry>::carry_pictures(const std::vector<ChooserEntry>& old, std::vector<ChooserEntry>& fresh);

using FileChooserRowModel = ListModel<ChooserEntry>;

} // namespace nortavine::desktop
