// The settings view as the root window's `settingsState`: one map with the record's names, its
// lists as lists of maps (docs/ui-contract.md, "SettingsState").
#pragma once

#include "screens/settings/core/settings_model.hpp"

#include <QVariantMap>

namespace nortavine::desktop {

QVariantMap settings_state_map(const SettingsView& view);

} // namespace nortavine::desktop
