/*
 * Converts between QML's types and the plain C++ types of core/addons_page.hpp; the decisions
 * themselves are made there. A state map is unpacked into an AddonsPageInput, the core function
 * runs on it, and its result goes back as a map, a list, a text or a piece name. The object keeps
 * no page state, so pieces() and focusHome() each work the blocks out afresh from the map they are
 * given, and the caller has to pass the current state every time. Texts cross the border as UTF-8
 * in both directions.
 */
#include "screens/settings/addons_page_rules.hpp"

#include "screens/settings/core/addons_page.hpp"

#include <QQmlEngine>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {
namespace {

// Passes the length along because a string_view need not end in a zero byte. The QString owns a
// copy, so the result doesn't depend on how long the viewed text lives.
QString addons_text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string addons_utf8_of(const QString& text) { return text.toStdString(); }

// A key missing from the map yields an invalid QVariant, which reads as false or as an empty text.
// A misspelt key therefore raises no error: the flag simply counts as off. The keys must match the
// ones the QML side writes, letter for letter.
AddonsPageInput addons_page_input_of(const QVariantMap& map) {
    AddonsPageInput input;
    input.catalog_available = map.value(QStringLiteral("catalogAvailable")).toBool();
    input.source_available = map.value(QStringLiteral("sourceAvailable")).toBool();
    input.sync_available = map.value(QStringLiteral("syncAvailable")).toBool();
    input.signed_in = map.value(QStringLiteral("signedIn")).toBool();
    input.sync_linked = map.value(QStringLiteral("syncLinked")).toBool();
    input.sync_status = addons_utf8_of(map.value(QStringLiteral("syncStatus")).toString());
    return input;
}

// Reverse of addons_piece_name(): the four names must stay the same in both, or a block returned
// by focusHome() would not be recognised when QML hands it back as the last focused one. Any other
// text, the empty one included, becomes none.
AddonsPagePiece addons_piece_of(const QString& name) {
    if (name == QStringLiteral("catalog")) return AddonsPagePiece::catalog_list;
    if (name == QStringLiteral("source")) return AddonsPagePiece::source_list;
    if (name == QStringLiteral("cards")) return AddonsPagePiece::cards;
    if (name == QStringLiteral("sync")) return AddonsPagePiece::sync_block;
    return AddonsPagePiece::none;
}

// The none case breaks out to the empty text, which QML reads as "no block".
QString addons_piece_name(AddonsPagePiece piece) {
    switch (piece) {
    case AddonsPagePiece::catalog_list: return QStringLiteral("catalog");
    case AddonsPagePiece::source_list: return QStringLiteral("source");
    case AddonsPagePiece::cards: return QStringLiteral("cards");
    case AddonsPagePiece::sync_block: return QStringLiteral("sync");
    case AddonsPagePiece::none: break;
    }
    return {};
}

} // namespace

// Built on the first call and never deleted, so the pointer stays valid until the process ends.
// C++ and QML share this one object.
AddonsPageRules* AddonsPageRules::instance() {
    static AddonsPageRules* global = new AddonsPageRules();
    return global;
}

// The QML engine calls this to obtain the singleton. Without CppOwnership the engine could delete
// the object when it shuts down, and the static pointer in instance() would then dangle.
AddonsPageRules* AddonsPageRules::create(QQmlEngine*, QJSEngine*) {
    AddonsPageRules* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString AddonsPageRules::catalogHeading() const { return addons_text_of(kAddonsCatalogHeading); }
QString AddonsPageRules::catalogDescription() const { return addons_text_of(kAddonsCatalogDescription); }
QString AddonsPageRules::catalogEmpty() const { return addons_text_of(kAddonsCatalogEmpty); }
QString AddonsPageRules::sourceHeading() const { return addons_text_of(kAddonsSourceHeading); }
QString AddonsPageRules::sourceDescription() const { return addons_text_of(kAddonsSourceDescription); }
QString AddonsPageRules::sourceEmpty() const { return addons_text_of(kAddonsSourceEmpty); }
QString AddonsPageRules::syncHeading() const { return addons_text_of(kAddonSyncHeading); }
QString AddonsPageRules::linkedTitle() const { return addons_text_of(kAddonSyncLinkedTitle); }
QString AddonsPageRules::formDescription() const { return addons_text_of(kAddonSyncFormDescription); }
QString AddonsPageRules::unlinkLabel() const { return addons_text_of(kAddonSyncUnlink); }

// These keys are the names QML reads. A renamed key would give undefined there, not a compile
// error.
QVariantMap AddonsPageRules::pieces(const QVariantMap& state) const {
    const AddonsPagePieces p = addons_page_pieces(addons_page_input_of(state));
    return {{QStringLiteral("catalogList"), p.catalog_list},
            {QStringLiteral("sourceList"), p.source_list},
            {QStringLiteral("syncBlock"), p.sync_block},
            {QStringLiteral("linkForm"), p.link_form},
            {QStringLiteral("linkedPanel"), p.linked_panel},
            {QStringLiteral("statusLine"), p.status_line},
            {QStringLiteral("privacyNote"), p.privacy_note}};
}

QString AddonsPageRules::privacyNote(bool linked, const QString& name) const {
    return QString::fromStdString(addon_sync_privacy_note(linked, addons_utf8_of(name)));
}

QString AddonsPageRules::formTitle(const QString& name) const {
    return QString::fromStdString(addon_sync_form_title(addons_utf8_of(name)));
}

QString AddonsPageRules::phoneTitle(const QString& name) const {
    return QString::fromStdString(addon_sync_phone_title(addons_utf8_of(name)));
}

QString AddonsPageRules::emailLabel(const QString& name) const {
    return QString::fromStdString(addon_sync_email_label(addons_utf8_of(name)));
}

QString AddonsPageRules::passwordLabel(const QString& name) const {
    return QString::fromStdString(addon_sync_password_label(addons_utf8_of(name)));
}

QString AddonsPageRules::syncLabel(bool busy) const { return addons_text_of(addon_sync_sync_label(busy)); }

QString AddonsPageRules::linkLabel(bool busy) const { return addons_text_of(addon_sync_link_label(busy)); }

double AddonsPageRules::buttonOpacity(bool busy) const { return addon_sync_button_opacity(busy); }

bool AddonsPageRules::buttonsAct(bool busy) const { return addon_sync_buttons_act(busy); }

QVariantMap AddonsPageRules::linkRequest(const QString& way, bool busy, const QString& password) const {
    // Stays at its defaults when the way is neither "button" nor "password", since no core call is
    // made then.
    AddonSyncLinkRequest request;
    if (way == QStringLiteral("button"))
        request = addon_sync_link_request(AddonSyncSubmit::link_button, busy, addons_utf8_of(password));
    else if (way == QStringLiteral("password"))
        request = addon_sync_link_request(AddonSyncSubmit::password, busy, addons_utf8_of(password));
    return {{QStringLiteral("send"), request.send}, {QStringLiteral("clearPassword"), request.clear_password}};
}

// The name from QML becomes an enum value, the core picks a block using the freshly computed
// pieces, and the choice goes back as a name. For example, "sync" enters as sync_block, and an
// answer of cards leaves as "cards".
QString AddonsPageRules::focusHome(const QString& lastFocused, const QVariantMap& state, bool cardsShown) const {
    const AddonsPagePieces pieces = addons_page_pieces(addons_page_input_of(state));
    return addons_piece_name(addons_page_focus_home(addons_piece_of(lastFocused), pieces, cardsShown));
}

QVariantList AddonsPageRules::crossOrder(const QVariantList& present, int from, bool down) const {
    std::vector<bool> shown;
    shown.reserve(static_cast<std::size_t>(present.size()));
    // Keeps one flag for each entry, absent blocks included, because `from` and the returned
    // numbers are positions in this list. With flags true, false, true the third block is still
    // number 2; dropping the false one would shift it to 1.
    for (const QVariant& value : present) shown.push_back(value.toBool());
    QVariantList order;
    // The order is kept as the core gives it, because QML tries the blocks from the front.
    for (const int block : addons_page_cross_order(shown, from, down)) order.append(block);
    return order;
}

} // namespace nortavine::desktop
