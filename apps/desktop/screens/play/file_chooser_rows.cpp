/*
 * Gives the list model its two roles for a chooser entry, each a name with a function that reads
 * the value from a row.
 */
#include "screens/play/file_chooser_rows.hpp"

#include <QString>
#include <QVariant>

namespace nortavine::desktop {

template <>
const std::vector<RecordFields<ChooserEntry>::Field>& RecordFields<ChooserEntry>::fields() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<Field> table{
        {"name", [](const ChooserEntry& row) { return QVariant(QString::fromStdString(row.name)); }},
        {"folder", [](const ChooserEntry& row) { return QVariant(row.folder); }},
    };
    return table;
}

template <>
void RecordFields<ChooserEntry>::carry_pictures(const std::vector<ChooserEntry>&, std::vector<ChooserEntry>&) {}

} // namespace nortavine::desktop
