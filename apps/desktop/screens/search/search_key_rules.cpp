/*
 * Exposes the key tables and sizes to QML through one shared object, which both C++ and the QML
 * engine get from the same accessor. The tables are converted to Qt lists anew on each read, while
 * the sizes are passed through unchanged.
 */
#include "screens/search/search_key_rules.hpp"

#include "screens/search/core/search_keys.hpp"

#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace nortavine::desktop {

namespace {

QString search_key_text(std::string_view text) {
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

SearchKeyRules* SearchKeyRules::instance() {
    // Created on the first call and kept for the life of the process.
    static SearchKeyRules* global = new SearchKeyRules();
    return global;
}

SearchKeyRules* SearchKeyRules::create(QQmlEngine*, QJSEngine*) {
    SearchKeyRules* global = instance();
    // Keeps the QML engine from deleting the object, which instance() goes on handing out.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QVariantList SearchKeyRules::action_keys() const {
    QVariantList keys;
    for (const SearchActionKey& key : search_action_keys())
        keys.append(QVariantMap{{QStringLiteral("id"), search_key_text(key.id)},
                                {QStringLiteral("label"), search_key_text(key.label)}});
    return keys;
}

QVariantList SearchKeyRules::letter_rows() const {
    QVariantList rows;
    for (const SearchLetterRow& row : search_letter_rows()) {
        QVariantList keys;
        for (std::string_view key : row) keys.append(search_key_text(key));
        // The QVariant wrapper adds the row as one nested element; appending the bare list would
        // join its six keys onto the outer list.
        rows.append(QVariant(keys));
    }
    return rows;
}

double SearchKeyRules::key_height() const { return kSearchKeyHeight; }
double SearchKeyRules::key_spacing() const { return kSearchKeySpacing; }
double SearchKeyRules::area_height() const { return search_key_area_height(); }

double SearchKeyRules::actionKeyWidth(double keyboardWidth) const { return search_action_key_width(keyboardWidth); }
double SearchKeyRules::letterKeyWidth(double keyboardWidth) const { return search_letter_key_width(keyboardWidth); }

} // namespace nortavine::desktop
