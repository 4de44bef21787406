// The settings view as the root window's `settingsState`: one map with the record's names, its
// lists as lists of maps (docs/ui-contract.md, "SettingsState", "ServiceRow").
#pragma once

#include "screens/settings/core/settings_model.hpp"

#include <QString>
#include <QVariantMap>

#include <vector>

namespace nortavine::desktop {

// `card_pictures` holds the image://qr address of each card's QR code, in the order of
// `view.service_cards` ("" for a card without one; missing entries count as "").
QVariantMap settings_state_map(const SettingsView& view, const std::vector<QString>& card_pictures = {});

} // namespace nortavine::desktop
