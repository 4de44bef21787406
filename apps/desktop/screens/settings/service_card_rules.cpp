/*
 * Carries the connection card's questions from QML to plain core functions and back. On the way
 * in, helpers read named keys out of maps and lists into the core's structs; on the way out, the
 * answers are packed under the key names QML reads. No method remembers anything between calls, so
 * a caller hands in the full state, stops or rows each time. Two pairs of calls build on each
 * other: entryPlaces() takes the map that entryLayout() gave, and a stop from firstStop(),
 * lastStop() or keyTarget() can go back into keyTarget() as the start.
 */
#include "screens/settings/service_card_rules.hpp"

#include "screens/settings/core/service_card.hpp"

#include <QQmlEngine>

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {
namespace {

QString card_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
// A missing key gives an empty string, so the core can't tell a text left out from an empty one.
// The name is read as Latin-1, so keys must stay within that set.
std::string string_of(const QVariantMap& map, const char* name) {
    return map.value(QString::fromLatin1(name)).toString().toStdString();
}

QString part_name(CardPart part) {
    switch (part) {
    case CardPart::SignIn: return QStringLiteral("signIn");
    case CardPart::Field: return QStringLiteral("field");
    case CardPart::Entry: return QStringLiteral("entry");
    case CardPart::Button: return QStringLiteral("button");
    }
    // Only a value outside the enum gets here. stop_of() reads "none" as no stop.
    return QStringLiteral("none");
}

// No stop travels as part "none" with index -1 and without a "button" key. stop_of() turns that
// back into an empty optional, so the two functions must use the same part names.
QVariantMap stop_map(const std::optional<CardStop>& stop) {
    if (!stop) return {{QStringLiteral("part"), QStringLiteral("none")}, {QStringLiteral("index"), -1}};
    return {{QStringLiteral("part"), part_name(stop->part)}, {QStringLiteral("index"), stop->index},
            {QStringLiteral("button"), stop->button}};
}

std::optional<CardStop> stop_of(const QVariantMap& map) {
    const QString part = map.value(QStringLiteral("part")).toString();
    // The -1 stands in only for a missing index; a value that is there but can't be read as a
    // number becomes 0 through toInt().
    const int index = map.value(QStringLiteral("index"), -1).toInt();
    if (part == QLatin1String("signIn")) return CardStop{CardPart::SignIn, index};
    if (part == QLatin1String("field")) return CardStop{CardPart::Field, index};
    // Only an entry has buttons of its own, so only here is "button" read: {part: "entry", index:
    // 2} becomes entry 2 with button -1. For the other parts the member keeps its default.
    if (part == QLatin1String("entry"))
        return CardStop{CardPart::Entry, index, map.value(QStringLiteral("button"), -1).toInt()};
    if (part == QLatin1String("button")) return CardStop{CardPart::Button, index};
    return std::nullopt;
}

// Missing keys mean nothing to stop at: no sign-in, zero fields, zero buttons, empty lists. The
// action and line lists are copied one by one in the caller's order, so position 1 in
// "buttonActions" and position 1 in "buttonLines" stay at the same place in the core's vectors.
CardStops stops_of(const QVariantMap& map) {
    CardStops stops{map.value(QStringLiteral("signIn")).toBool(), map.value(QStringLiteral("fields")).toInt(),
                    map.value(QStringLiteral("buttons")).toInt(), {}};
    for (const QVariant& action : map.value(QStringLiteral("buttonActions")).toList())
        stops.button_actions.push_back(action.toString().toStdString());
    for (const QVariant& line : map.value(QStringLiteral("buttonLines")).toList()) stops.button_lines.push_back(line.toInt());
    for (const QVariant& value : map.value(QStringLiteral("entries")).toList()) {
        const QVariantMap entry = value.toMap();
        // Made anew for each entry, so its lists start empty; one entry with two actions and two
        // lines gives one EntryStops holding two of each. It is moved into the result and not read
        // again.
        EntryStops shown;
        for (const QVariant& action : entry.value(QStringLiteral("actions")).toList())
            shown.actions.push_back(action.toString().toStdString());
        for (const QVariant& line : entry.value(QStringLiteral("lines")).toList()) shown.lines.push_back(line.toInt());
        stops.entries.push_back(std::move(shown));
    }
    return stops;
}

FieldShown field_of(const QVariantMap& map) {
    return {string_of(map, "value"), map.value(QStringLiteral("secret")).toBool()};
}

// The braces fill CardRowEntry by position. The first four members are all strings, so a swapped
// pair, such as placeholder and value, would still compile and show the wrong text. Keep this
// order in step with the struct and the keys in step with entry_map().
CardRowEntry entry_of(const QVariant& value) {
    const QVariantMap map = value.toMap();
    return {string_of(map, "id"),    string_of(map, "label"),
            string_of(map, "placeholder"), string_of(map, "value"),
            map.value(QStringLiteral("secret")).toBool(), map.value(QStringLiteral("main")).toBool()};
}

std::vector<CardRowEntry> entries_of(const QVariantList& list) {
    std::vector<CardRowEntry> rows;
    rows.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& value : list) rows.push_back(entry_of(value));
    return rows;
}

QVariantMap entry_map(const CardRowEntry& row) {
    return {{QStringLiteral("id"), QString::fromStdString(row.id)},
            {QStringLiteral("label"), QString::fromStdString(row.label)},
            {QStringLiteral("placeholder"), QString::fromStdString(row.placeholder)},
            {QStringLiteral("value"), QString::fromStdString(row.value)},
            {QStringLiteral("secret"), row.secret},
            {QStringLiteral("main"), row.main}};
}

// These names are the "op" values QML compares with, so renaming one changes what rowEdits() tells
// the page. A value outside the enum is reported as "change".
QString edit_name(CardEditKind kind) {
    switch (kind) {
    case CardEditKind::Remove: return QStringLiteral("remove");
    case CardEditKind::Move: return QStringLiteral("move");
    case CardEditKind::Insert: return QStringLiteral("insert");
    case CardEditKind::Change: return QStringLiteral("change");
    }
    return QStringLiteral("change");
}

// Each item gives exactly one number, and one that can't be read as a number becomes 0. Nothing is
// skipped, so widths and heights of the same button keep the same position in both vectors.
std::vector<double> lengths_of(const QVariantList& list) {
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& value : list) out.push_back(value.toDouble());
    return out;
}

} // namespace

ServiceCardRules* ServiceCardRules::instance() {
    // A function-local static is built once, on the first call, even if threads race for it. The
    // object is held by pointer and not deleted here, so it stays usable during shutdown.
    static ServiceCardRules* global = new ServiceCardRules();
    return global;
}

ServiceCardRules* ServiceCardRules::create(QQmlEngine*, QJSEngine*) {
    ServiceCardRules* global = instance();
    // An engine takes ownership of a singleton factory's result unless told otherwise; deleting it
    // would leave the static pointer in instance() dangling.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString ServiceCardRules::qrPictureLabel() const { return card_text(kSignInQrLabel); }
QString ServiceCardRules::openSignInLabel() const { return card_text(kOpenSignInLabel); }
QString ServiceCardRules::saveLabel() const { return card_text(kSaveLabel); }
QString ServiceCardRules::qrButtonLabel() const { return card_text(kQrButtonLabel); }
double ServiceCardRules::fieldBoxWidth() const { return kServiceFieldBoxWidth; }
double ServiceCardRules::qrSide() const { return kSignInQrSide; }

// The core sees the form fields and actions only as counts, so "fields" and "actions" must hold
// numbers, not the lists themselves. Except for the badge, a missing key counts as an empty text,
// false or 0.
QVariantMap ServiceCardRules::pieces(const QVariantMap& state) const {
    ServiceCardState input;
    input.title = string_of(state, "title");
    input.status = string_of(state, "status");
    input.description = string_of(state, "description");
    input.sign_in_address = string_of(state, "signInAddress");
    input.sign_in_code = string_of(state, "signInCode");
    input.qr_code = string_of(state, "qrCode");
    input.connected = state.value(QStringLiteral("connected")).toBool();
    // The one key that defaults to true: a caller that says nothing about a badge allows one, and
    // only an explicit false turns it off.
    input.badge = state.value(QStringLiteral("hasBadge"), true).toBool();
    input.fields = state.value(QStringLiteral("fields")).toInt();
    input.actions = state.value(QStringLiteral("actions")).toInt();
    const ServiceCardPieces p = service_card_pieces(input);
    return {{QStringLiteral("badge"), QString::fromStdString(p.badge)},
            {QStringLiteral("title"), p.title},
            {QStringLiteral("status"), p.status},
            {QStringLiteral("signIn"), p.sign_in},
            {QStringLiteral("qrPicture"), p.qr_picture},
            {QStringLiteral("actionRow"), p.action_row},
            {QStringLiteral("save"), p.save},
            {QStringLiteral("savePrimary"), p.save_primary},
            {QStringLiteral("qrButton"), p.qr_button},
            {QStringLiteral("help"), p.help}};
}


QString ServiceCardRules::instruction(const QString& address) const {
    return QString::fromStdString(sign_in_instruction(address.toStdString()));
}

QString ServiceCardRules::codeLabel(const QString& code) const {
    return QString::fromStdString(sign_in_code_label(code.toStdString()));
}

QString ServiceCardRules::phoneKey(const QString& title, const QString& fieldId) const {
    return QString::fromStdString(phone_field_key(title.toStdString(), fieldId.toStdString()));
}

bool ServiceCardRules::indexUsable(int index) const { return service_card_index_usable(index); }

double ServiceCardRules::headerHeight(double textColumnHeight) const { return service_header_height(textColumnHeight); }

double ServiceCardRules::signInPanelHeight(double instructionHeight) const {
    return sign_in_panel_height(instructionHeight);
}

bool ServiceCardRules::fieldStacked(double rowWidth) const { return service_field_stacked(rowWidth); }

double ServiceCardRules::fieldStackedHeight(double labelHeight) const {
    return service_field_stacked_height(labelHeight);
}

bool ServiceCardRules::signInRowStacked(double available, double codeWidth, double buttonWidth) const {
    return sign_in_row_stacked(available, codeWidth, buttonWidth);
}

double ServiceCardRules::cardHeight(double blocksHeight, bool help, double helpHeight) const {
    return service_card_height(blocksHeight, help, helpHeight);
}

// Widths and heights run in parallel, one pair for each button, in the same order. The places come
// back in the order the core gives them.
QVariantMap ServiceCardRules::buttonRowLayout(const QVariantList& widths, const QVariantList& heights,
                                              double available) const {
    const ButtonRowLayout layout = service_button_row_layout(lengths_of(widths), lengths_of(heights), available);
    QVariantList places;
    for (const ButtonPlace& place : layout.places)
        places.append(QVariantMap{{QStringLiteral("x"), place.x}, {QStringLiteral("y"), place.y},
                                  {QStringLiteral("line"), place.line}});
    return {{QStringLiteral("places"), places},
            {QStringLiteral("height"), layout.height},
            {QStringLiteral("rowHeight"), layout.row_height}};
}

// The core's nested button layout is flattened here: its places and height become "places" and
// "buttonsHeight" beside the entry's own values. Its row height is not passed on.
QVariantMap ServiceCardRules::entryLayout(const QVariantList& widths, const QVariantList& heights,
                                          double available) const {
    const EntryLayout layout = service_entry_layout(lengths_of(widths), lengths_of(heights), available);
    QVariantList places;
    for (const ButtonPlace& place : layout.buttons.places)
        places.append(QVariantMap{{QStringLiteral("x"), place.x}, {QStringLiteral("y"), place.y},
                                  {QStringLiteral("line"), place.line}});
    return {{QStringLiteral("beside"), layout.beside},
            {QStringLiteral("textWidth"), layout.text_width},
            {QStringLiteral("buttonsX"), layout.buttons_x},
            {QStringLiteral("places"), places},
            {QStringLiteral("buttonsHeight"), layout.buttons.height}};
}

// Second step after entryLayout(), once the height of the text is known at the width that call
// gave.
QVariantMap ServiceCardRules::entryPlaces(const QVariantMap& layout, double textHeight) const {
    EntryLayout shown;
    shown.beside = layout.value(QStringLiteral("beside")).toBool();
    // Only the number of places is restored, not their coordinates: a map with three places gives
    // three default ones. With "beside" and the buttons' height, that is all
    // service_entry_places() receives, so a core change that reads x, y, line or the text width
    // must fill them here too.
    shown.buttons.places.resize(static_cast<std::size_t>(layout.value(QStringLiteral("places")).toList().size()));
    shown.buttons.height = layout.value(QStringLiteral("buttonsHeight")).toDouble();
    const EntryPlaces places = service_entry_places(shown, textHeight);
    return {{QStringLiteral("textY"), places.text_y},
            {QStringLiteral("buttonsY"), places.buttons_y},
            {QStringLiteral("height"), places.height}};
}

// Gives the "none" stop without asking the core when the start has an unknown part or the key is
// not one of the four names. Names are compared exactly, so "Up" is not "up".
QVariantMap ServiceCardRules::keyTarget(const QVariantMap& stops, const QVariantMap& from, const QString& key) const {
    const std::optional<CardStop> start = stop_of(from);
    if (!start) return stop_map(std::nullopt);
    // This start value is never the one used by accident: each known key assigns its own, and an
    // unknown key returns before the core is called.
    CardKey card_key = CardKey::Up;
    if (key == QLatin1String("up")) card_key = CardKey::Up;
    else if (key == QLatin1String("down")) card_key = CardKey::Down;
    else if (key == QLatin1String("left")) card_key = CardKey::Left;
    else if (key == QLatin1String("right")) card_key = CardKey::Right;
    else return stop_map(std::nullopt);
    // The stops are unpacked only here, after both early returns, and the start can be
    // dereferenced because an empty one has already returned.
    return stop_map(service_card_key_target(stops_of(stops), *start, card_key));
}

QVariantMap ServiceCardRules::firstStop(const QVariantMap& stops) const {
    return stop_map(service_card_first_stop(stops_of(stops)));
}

QVariantMap ServiceCardRules::lastStop(const QVariantMap& stops) const {
    return stop_map(service_card_last_stop(stops_of(stops)));
}

QString ServiceCardRules::fieldStartText(const QString& value, bool secret) const {
    return QString::fromStdString(service_field_start_text({value.toStdString(), secret}));
}

// Compares the field's earlier value and secret flag with the fresh ones. `touched` comes from the
// caller, as nothing here tracks editing.
QVariantMap ServiceCardRules::fieldRefresh(const QVariantMap& before, const QVariantMap& fresh, bool touched) const {
    const FieldRefresh answer = service_field_refresh(field_of(before), field_of(fresh), touched);
    return {{QStringLiteral("take"), answer.take},
            {QStringLiteral("text"), QString::fromStdString(answer.text)},
            {QStringLiteral("report"), answer.report}};
}

QVariantList ServiceCardRules::phoneRows(const QVariantList& rows) const {
    std::vector<PhoneRow> input;
    input.reserve(static_cast<std::size_t>(rows.size()));
    for (const QVariant& value : rows) {
        const QVariantMap map = value.toMap();
        // Filled by position: id, label and value are all strings, so their order must match
        // PhoneRow.
        input.push_back({string_of(map, "id"), string_of(map, "label"), string_of(map, "value"),
                         map.value(QStringLiteral("secret")).toBool()});
    }
    QVariantList out;
    // The vector is handed over by move, so `input` must not be read after this call.
    for (const PhoneRow& row : service_phone_rows(std::move(input)))
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(row.id)},
                               {QStringLiteral("label"), QString::fromStdString(row.label)},
                               {QStringLiteral("value"), QString::fromStdString(row.value)},
                               {QStringLiteral("secret"), row.secret}});
    return out;
}

// The edits keep the core's order. Each one carries all four keys whatever its kind, so QML has to
// look at "op" first to know which of "at", "from" and "row" matter.
QVariantList ServiceCardRules::rowEdits(const QVariantList& shown, const QVariantList& fresh) const {
    QVariantList out;
    for (const CardRowEdit& edit : service_card_row_edits(entries_of(shown), entries_of(fresh)))
        out.append(QVariantMap{{QStringLiteral("op"), edit_name(edit.kind)},
                               {QStringLiteral("at"), edit.at},
                               {QStringLiteral("from"), edit.from},
                               {QStringLiteral("row"), entry_map(edit.row)}});
    return out;
}

} // namespace nortavine::desktop
