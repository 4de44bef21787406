/*
 * Turns a SettingsView into values that QML can read by key. settings_state_map goes through the
 * view in groups: lists first, then texts, indexes and flags. The helpers above it convert one
 * record or one list each, and every std::string becomes a QString on the way, so the finished map
 * holds copies and stays valid after the view is gone. No state is kept between calls; each call
 * builds the whole map again. The keys are plain strings, so the compiler can't notice when a key
 * and its reader no longer match.
 */
#include "screens/settings/settings_screen_state.hpp"

#include "screens/settings/core/preferences.hpp"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace nortavine::desktop {
namespace {

// Reads the bytes as UTF-8 and copies them. An empty string gives an empty QString, so a key
// filled through here is present even when there is no text.
QString state_text(const std::string& value) { return QString::fromStdString(value); }

// For lists whose items are bare strings; order and duplicates are kept. The result goes into the
// map as a QStringList, so a reader gets the text itself and not a map with keys.
QStringList state_texts(const std::vector<std::string>& values) {
    QStringList list;
    // Qt containers count in the signed qsizetype while std::vector counts in an unsigned type,
    // hence the explicit cast.
    list.reserve(static_cast<qsizetype>(values.size()));
    for (const std::string& value : values) list.push_back(state_text(value));
    return list;
}

// Calls `convert` once per record, in order, and wraps each returned map in a QVariant. An empty
// vector gives an empty list, not a missing value. `convert` sees the record alone and not its
// position, so a conversion that needs the index must write its own loop, as the service cards do.
template <class Row, class Convert>
QVariantList state_rows(const std::vector<Row>& values, Convert convert) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (const Row& value : values) list.push_back(convert(value));
    return list;
}

// Used for both catalogAddons and sourceAddons, so rows of the two lists carry the same four keys;
// a key added here appears in both.
QVariantMap state_addon_row(const AddonRowData& addon) {
    return {{QStringLiteral("description"), state_text(addon.description)},
            {QStringLiteral("name"), state_text(addon.name)},
            {QStringLiteral("address"), state_text(addon.address)},
            {QStringLiteral("removable"), addon.removable}};
}

// One row of the avatar grid as a nested map: its cells stay together in one list, and firstIndex
// travels beside them.
QVariantMap state_avatar_row(const AvatarRow& row) {
    QVariantList cells;
    // The colour is stored as a QColor, not as text. QRgb is laid out as 0xAARRGGBB, so the OR
    // fills the top byte with full opacity: 0x336699 becomes 0xff336699, which is red 0x33, green
    // 0x66, blue 0x99.
    for (const AvatarCell& cell : row.cells)
        cells.push_back(QVariantMap{{QStringLiteral("avatar"), state_text(cell.avatar)},
                                    {QStringLiteral("color"), QColor::fromRgb(static_cast<QRgb>(0xff000000U | cell.rgb))}});
    // firstIndex is cast so that the variant holds a plain int, which QML reads as a number; it
    // must therefore fit in an int.
    return {{QStringLiteral("cells"), cells}, {QStringLiteral("firstIndex"), static_cast<int>(row.first_index)}};
}

// `picture` is the one value that doesn't come from the card; the caller pairs the two by
// position. The nested lists are built first, since the map at the end takes them as finished
// values.
QVariantMap state_card_row(const ServiceRow& card, const QString& picture) {
    QVariantList form;
    // `secret` only travels next to `value` and doesn't alter it: the text goes into the map the
    // same way whether the flag is set or not.
    for (const ServiceFormRow& field : card.form_rows)
        form.push_back(QVariantMap{{QStringLiteral("id"), state_text(field.id)},
                                   {QStringLiteral("label"), state_text(field.label)},
                                   {QStringLiteral("placeholder"), state_text(field.placeholder)},
                                   {QStringLiteral("value"), state_text(field.value)},
                                   {QStringLiteral("secret"), field.secret}});
    QVariantList phone;
    for (const ServicePhoneRow& field : card.phone_rows)
        phone.push_back(QVariantMap{{QStringLiteral("id"), state_text(field.id)},
                                    {QStringLiteral("label"), state_text(field.label)},
                                    {QStringLiteral("value"), state_text(field.value)},
                                    {QStringLiteral("secret"), field.secret}});
    // Shared by the card's own actions and by those of each entry, so a button has the same keys
    // at both levels. No rows gives an empty list, and actionRows is present either way.
    const auto action_rows = [](const std::vector<ServiceActionRow>& rows) {
        QVariantList out;
        for (const ServiceActionRow& action : rows)
            out.push_back(QVariantMap{{QStringLiteral("id"), state_text(action.id)},
                                      {QStringLiteral("label"), state_text(action.label)},
                                      {QStringLiteral("main"), action.main}});
        return out;
    };
    QVariantList entries;
    for (const ServiceEntryRow& entry : card.entry_rows)
        entries.push_back(QVariantMap{{QStringLiteral("id"), state_text(entry.id)},
                                      {QStringLiteral("text"), state_text(entry.text)},
                                      {QStringLiteral("actionRows"), action_rows(entry.action_rows)}});
    return {{QStringLiteral("service"), state_text(card.service)},
            {QStringLiteral("qrCode"), picture},
            {QStringLiteral("signInAddress"), state_text(card.sign_in_address)},
            {QStringLiteral("signInCode"), state_text(card.sign_in_code)},
            {QStringLiteral("title"), state_text(card.title)},
            {QStringLiteral("description"), state_text(card.description)},
            {QStringLiteral("status"), state_text(card.status)},
            {QStringLiteral("section"), state_text(card.section)},
            {QStringLiteral("connected"), card.connected},
            {QStringLiteral("hasBadge"), card.badge},
            {QStringLiteral("busy"), card.busy},
            {QStringLiteral("formRows"), form},
            {QStringLiteral("phoneRows"), phone},
            {QStringLiteral("actionRows"), action_rows(card.action_rows)},
            {QStringLiteral("entryRows"), entries}};
}

} // namespace

// The result is a QVariantMap, which sorts by key, so the order of the inserts below has no effect
// on readers. Inserting a key twice would silently replace the first value, so each key must be
// used once.
QVariantMap settings_state_map(const SettingsView& view, const std::vector<QString>& card_pictures) {
    QVariantMap state;
    // signedIn in these rows belongs to the single account; the top-level signedIn further down
    // comes from view.account instead.
    state.insert(QStringLiteral("accounts"), state_rows(view.accounts, [](const AccountRowData& a) {
                     return QVariantMap{{QStringLiteral("name"), state_text(a.name)},
                                        {QStringLiteral("hasPassword"), a.has_password},
                                        {QStringLiteral("master"), a.master},
                                        {QStringLiteral("signedIn"), a.signed_in}};
                 }));
    state.insert(QStringLiteral("avatars"), state_texts(view.avatars));
    state.insert(QStringLiteral("avatarRows"), state_rows(view.avatar_rows, state_avatar_row));
    state.insert(QStringLiteral("catalogAddons"), state_rows(view.catalog_addons, state_addon_row));
    state.insert(QStringLiteral("sections"), state_rows(view.sections, [](const SettingsSectionRow& s) {
                     return QVariantMap{{QStringLiteral("group"), state_text(s.group)},
                                        {QStringLiteral("icon"), state_text(s.icon)},
                                        {QStringLiteral("id"), state_text(s.id)},
                                        {QStringLiteral("title"), state_text(s.title)}};
                 }));
    QVariantList cards;
    cards.reserve(static_cast<qsizetype>(view.service_cards.size()));
    // Counts by index because the picture is found by the card's position. With three cards and
    // two pictures, cards 0 and 1 get theirs and card 2 gets an empty QString; a fourth picture
    // would never be read. The bounds check also makes the header's default of no pictures work.
    for (std::size_t i = 0; i < view.service_cards.size(); ++i)
        cards.push_back(state_card_row(view.service_cards[i], i < card_pictures.size() ? card_pictures[i] : QString()));
    state.insert(QStringLiteral("serviceCards"), cards);
    state.insert(QStringLiteral("modules"), state_texts(view.modules));
    state.insert(QStringLiteral("profiles"), state_rows(view.profiles, [](const ProfileRow& p) {
                     return QVariantMap{{QStringLiteral("label"), state_text(p.label)},
                                        {QStringLiteral("active"), p.active},
                                        {QStringLiteral("hasPin"), p.has_pin}};
                 }));
    state.insert(QStringLiteral("skins"), state_texts(view.skins));
    state.insert(QStringLiteral("sourceAddons"), state_rows(view.source_addons, state_addon_row));

    state.insert(QStringLiteral("accountName"), state_text(view.account.account_name));
    state.insert(QStringLiteral("audioLanguages"), state_text(view.audio_languages));
    state.insert(QStringLiteral("bestMatchMb"), state_text(view.best_match_mb));
    state.insert(QStringLiteral("cardSize"), state_text(view.card_size));
    state.insert(QStringLiteral("accountAvatar"), state_text(view.account.account_avatar));
    // Reads the same field as accountName, so the two keys agree as long as both lines keep the
    // same source.
    state.insert(QStringLiteral("accountNameCopy"), state_text(view.account.account_name));
    state.insert(QStringLiteral("subtitleLanguages"), state_text(view.subtitle_languages));
    state.insert(QStringLiteral("subtitleSize"), state_text(view.subtitle_size));
    state.insert(QStringLiteral("addonSyncName"), state_text(view.addon_sync_name));
    state.insert(QStringLiteral("addonSyncStatus"), state_text(view.addon_sync_status));
    // Worked out here rather than copied from the view. It depends on the same flag that goes out
    // as preferencesAvailable, so the notice and the flag can't contradict each other within one
    // map.
    state.insert(QStringLiteral("appearanceNotice"), state_text(appearance_notice(view.preferences_available)));

    // From here on most values go in with the type they have in the view, which QVariant must be
    // able to hold; std::string fields still need converting first.
    state.insert(QStringLiteral("pinProfileIndex"), view.pin_profile_index);
    state.insert(QStringLiteral("skinIndex"), view.skin_index);

    state.insert(QStringLiteral("accountsAvailable"), view.account.accounts_available);
    state.insert(QStringLiteral("animeDubFirst"), view.anime_dub_first);
    state.insert(QStringLiteral("autoplay"), view.autoplay);
    state.insert(QStringLiteral("lockOpen"), view.account.lock_open);
    state.insert(QStringLiteral("catalogAddonsAvailable"), view.catalog_addons_available);
    state.insert(QStringLiteral("defaultScope"), view.default_scope);
    state.insert(QStringLiteral("signedIn"), view.account.signed_in);
    state.insert(QStringLiteral("englishStreamsFirst"), view.english_streams_first);
    state.insert(QStringLiteral("displayFullScreen"), view.display_full_screen);
    state.insert(QStringLiteral("masterExists"), view.account.master_exists);
    state.insert(QStringLiteral("isMaster"), view.account.is_master);
    state.insert(QStringLiteral("preferencesAvailable"), view.preferences_available);
    state.insert(QStringLiteral("profilesAvailable"), view.profiles_available);
    // Same source as signedIn above; a change to one has to be made to the other if they are to
    // stay equal.
    state.insert(QStringLiteral("hasAccount"), view.account.signed_in);
    state.insert(QStringLiteral("sourceAddonsAvailable"), view.source_addons_available);
    state.insert(QStringLiteral("subtitleBackground"), view.subtitle_background);
    state.insert(QStringLiteral("addonSyncAvailable"), view.addon_sync_available);
    state.insert(QStringLiteral("addonSyncBusy"), view.addon_sync_busy);
    // A text among the flags: readers get a string here, not true or false.
    state.insert(QStringLiteral("addonInstalling"), QString::fromStdString(view.addon_installing));
    state.insert(QStringLiteral("addonSyncLinked"), view.addon_sync_linked);
    return state;
}

} // namespace nortavine::desktop
