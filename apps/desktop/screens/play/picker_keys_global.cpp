/*
 * Translates between QML's plain values and the picker's cursor rules. Keys become key text, the
 * downloads argument becomes one flag per row, and the outcomes go back as maps or short words. No
 * cursor is kept here: QML passes row and column with each call and has to store the ones that
 * pressed returns. The same rows and downloads should go to pressed, columnCount and focusCell, or
 * their answers describe different grids.
 */
#include "screens/play/picker_keys_global.hpp"

#include "input/core/keys.hpp"
#include "input/key_input.hpp"
#include "screens/play/core/picker_cursor.hpp"

#include <QJSValue>
#include <QQmlEngine>
#include <QVariantList>

#include <algorithm>

#include <string>

namespace nortavine::desktop {
namespace {

// These words are what focusCell hands to QML, so changing one means changing the QML that
// compares it.
QString cell_name(PickerCell cell) {
    switch (cell) {
    case PickerCell::Source: return QStringLiteral("source");
    case PickerCell::Download: return QStringLiteral("download");
    case PickerCell::LinkField: return QStringLiteral("link-field");
    case PickerCell::PlayLink: return QStringLiteral("play-link");
    case PickerCell::OpenFile: return QStringLiteral("open-file");
    }
    return {};
}

// One flag per row from QML's list, or the one flag for all `rows` rows.
PickerDownloads picker_downloads(const QVariant& given, int rows) {
    // A JavaScript array can arrive wrapped in a QJSValue; it is unwrapped first so that the list
    // test below sees a list.
    const QVariant downloads =
        given.metaType() == QMetaType::fromType<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
    // A single flag is repeated for each row: true with 3 rows gives three true flags. A value
    // that is no list goes the same way, and an undefined one reads as false. Negative rows are
    // held at 0, since the cast to size_t would otherwise ask for an enormous vector.
    if (downloads.metaType().id() == QMetaType::Bool || !downloads.canConvert<QVariantList>())
        return PickerDownloads(static_cast<std::size_t>(std::max(rows, 0)), downloads.toBool());
    // The length follows the list as given and is not matched to rows.
    PickerDownloads flags;
    for (const QVariant& flag : downloads.toList()) flags.push_back(flag.toBool());
    return flags;
}

} // namespace

PickerKeys* PickerKeys::instance() {
    static PickerKeys* global = new PickerKeys();
    return global;
}

PickerKeys* PickerKeys::create(QQmlEngine*, QJSEngine*) {
    PickerKeys* global = instance();
    // The engine must not take ownership: it would delete an object that instance() still hands
    // out.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QVariantMap PickerKeys::pressed(int key, int modifiers, int row, int column, int rows, const QVariant& downloads) const {
    const auto named = key_from_qt(key, Qt::KeyboardModifiers(modifiers));
    // Keys without a name of ours (letters, digits) are none of the cursor's business.
    const std::u32string text = named ? std::u32string(1, text_of(*named)) : std::u32string();
    // Asked even when the text is empty, so QML gets a complete map with a cursor for any key.
    const PickerKeyOutcome out = picker_key_pressed({row, column}, text, rows, picker_downloads(downloads, rows));
    return {{QStringLiteral("row"), out.cursor.row},
            {QStringLiteral("column"), out.cursor.column},
            {QStringLiteral("accepted"), out.accepted},
            {QStringLiteral("close"), out.close},
            {QStringLiteral("focusLinkField"), out.focus_link_field}};
}

int PickerKeys::columnCount(int row, int rows, const QVariant& downloads) const {
    return picker_column_count(row, rows, picker_downloads(downloads, rows));
}

QVariantMap PickerKeys::focusCell(int row, int column, int rows, const QVariant& downloads, bool keyboardActive,
                                  bool keyboardOpen, bool linkTyping) const {
    // The three context flags are matched by position; as they are all bools, swapping two would
    // still compile.
    const auto at = picker_focus_cell({row, column}, rows, picker_downloads(downloads, rows),
                                      {keyboardActive, keyboardOpen, linkTyping});
    // No cell may take the focus: the name is empty and the row is -1, which must not be used as
    // an index.
    if (!at) return {{QStringLiteral("cell"), QString()}, {QStringLiteral("row"), -1}};
    return {{QStringLiteral("cell"), cell_name(at->cell)}, {QStringLiteral("row"), at->row}};
}

bool PickerKeys::focusFree(bool keyboardActive, bool keyboardOpen, bool linkTyping) const {
    // The action row of a picker without rows always names a cell: only the context decides.
    return picker_focus_cell({0, 0}, 0, false, {keyboardActive, keyboardOpen, linkTyping}).has_value();
}

double PickerKeys::scrollOffset(double offset, double top, double height, double listTop, double listHeight,
                                double contentHeight) const {
    return picker_scroll(offset, top, height, listTop, listHeight, contentHeight);
}

QString PickerKeys::linkAnswer(int linkRequest, int latestRequest, bool accepted) const {
    switch (link_field_answer(linkRequest, latestRequest, accepted)) {
    case LinkAnswer::Refocus: return QStringLiteral("refocus");
    case LinkAnswer::Play: return QStringLiteral("play");
    // Shares the return below with any value the cases do not name.
    case LinkAnswer::Ignore: break;
    }
    return QStringLiteral("ignore");
}

QString PickerKeys::countLine(bool loading, int rows) const {
    // Loading wins over the count, so rows already present are not counted yet. Once loaded, 0
    // rows reads "0 sources".
    if (loading) return QStringLiteral("Looking for sources…");
    if (rows == 1) return QStringLiteral("1 source");
    return QString::number(rows) + QStringLiteral(" sources");
}

} // namespace nortavine::desktop
