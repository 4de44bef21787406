// Writes a chosen skin onto the window: the root's `navLayout` and `navItems`, and the eight
// colours of the Theme global. What is written is worked out without Qt (`applied_skin`).
#pragma once

#include "frame/core/skins.hpp"

class QObject;

namespace nortavine::desktop {

// Sets `navLayout`, replaces the rows of `navItems` (the NavEntryModel the root holds, updated in
// place with only the difference, or a new one owned by the root) and writes the Theme colours.
// Only on the thread that owns the root window; answers false, writing nothing, for a null root
// or another thread.
// A root property or Theme member that does not exist is skipped with a "[skins] " log line.
bool apply_skin(QObject* root_window, const AppliedSkin& skin);

// Writes the eight colours onto `theme` by property name (the Theme announces them once, after the
// last); a missing member is logged as "[skins] unknown token <member>" and skipped. Answers how
// many members were written.
int write_theme_colours(QObject* theme, const AppliedSkin& skin);

} // namespace nortavine::desktop
