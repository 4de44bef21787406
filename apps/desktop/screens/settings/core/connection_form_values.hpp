// What the user typed into the connection cards' form fields, kept on the UI thread until the
// card's form is submitted. Values are kept by the card's service (its capability key) and the
// field's id, never by the card's place in the list: a card above that fails to answer, or one
// that comes or goes, moves the places, and a typed password must not follow the place to another
// service. A field the user did not touch has no value here and is not submitted.
#pragma once

#include "screens/settings/core/settings_snapshot.hpp"

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/services/families.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::desktop {

// The service of the card at `index` of the last gathering; none for a negative index or one
// past the end.
std::optional<CapabilityKey> card_service_at(const SettingsSnapshot& data, int index);

class ConnectionFormValues {
public:
    // Keeps `text` as what was typed into `field` of the card at `index` of `data`, replacing an
    // earlier text of that field. Nothing for an index outside the cards or a field the card does
    // not have. Answers whether it was kept.
    bool remember(const SettingsSnapshot& data, int index, std::string_view field, std::string text);
    // Takes out every value typed into the card of `service` (field id and text, by field id);
    // the card's values are gone afterwards.
    FieldValues take(const CapabilityKey& service);
    // Forgets the values of every card that is not among `data`'s cards any more.
    void keep_cards_of(const SettingsSnapshot& data);
    void clear() { values_.clear(); }

    bool empty() const { return values_.empty(); }
    std::size_t size() const { return values_.size(); }
    // What is kept for that field of that service, if anything.
    std::optional<std::string> value(const CapabilityKey& service, std::string_view field) const;

private:
    std::map<std::pair<CapabilityKey, std::string>, std::string, std::less<>> values_;
};

} // namespace nortavine::desktop
