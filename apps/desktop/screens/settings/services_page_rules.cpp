/*
 * Answers QML's questions about lists of connection cards, mainly how to bring the shown cards up
 * to date without rebuilding them. edits() unpacks both lists, lets the core reduce the full list
 * to one page's slots, and returns the steps between the two as maps. The shown cards are passed
 * in on each call, as nothing is kept here between calls.
 */
#include "screens/settings/services_page_rules.hpp"

#include "screens/settings/core/services_page.hpp"

#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

std::string services_text(const QVariant& value) { return value.toString().toStdString(); }

QVariantMap services_slot_map(const ServiceListSlot& slot) {
    return {{QStringLiteral("service"), QString::fromStdString(slot.service)},
            {QStringLiteral("cardIndex"), slot.card_index},
            {QStringLiteral("content"), QString::fromStdString(slot.content)}};
}

// The names come from the core rather than from a switch here, and are read as Latin-1.
QString services_edit_name(ListEditKind kind) { return QString::fromLatin1(list_edit_name(kind)); }

} // namespace

ServicesPageRules* ServicesPageRules::instance() {
    static ServicesPageRules* global = new ServicesPageRules();
    return global;
}

ServicesPageRules* ServicesPageRules::create(QQmlEngine*, QJSEngine*) {
    ServicesPageRules* global = instance();
    // Keeps the engine from deleting the object that instance() goes on handing out.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString ServicesPageRules::empty_text() const {
    return QString::fromUtf8(kServicesPageEmptyText.data(), static_cast<qsizetype>(kServicesPageEmptyText.size()));
}

bool ServicesPageRules::onPage(const QString& cardSection, const QString& pageSection) const {
    return service_card_on_page(cardSection.toStdString(), pageSection.toStdString());
}

double ServicesPageRules::cardSpacing(const QString& pageSection) const {
    return service_card_spacing(pageSection.toStdString());
}

QVariantList ServicesPageRules::edits(const QVariantList& shown, const QVariantList& rows,
                                      const QString& pageSection) const {
    std::vector<ServiceListSlot> shown_cards;
    shown_cards.reserve(static_cast<std::size_t>(shown.size()));
    for (const QVariant& item : shown) {
        const QVariantMap map = item.toMap();
        bool ok = false;
        // toInt() alone gives 0 both for a real 0 and for a missing or unreadable value, so `ok`
        // tells them apart: cardIndex 0 stays 0, while a map without the key gets -1 and is not
        // taken for index 0.
        const int index = map.value(QStringLiteral("cardIndex")).toInt(&ok);
        shown_cards.push_back({services_text(map.value(QStringLiteral("service"))), ok ? index : -1,
                         services_text(map.value(QStringLiteral("content")))});
    }
    std::vector<ServiceListRow> entries;
    entries.reserve(static_cast<std::size_t>(rows.size()));
    for (const QVariant& item : rows) {
        const QVariantMap map = item.toMap();
        // Service, section and content are all strings filled by position, so a swapped pair would
        // compile and sort cards by the wrong text.
        entries.push_back({services_text(map.value(QStringLiteral("service"))),
                           services_text(map.value(QStringLiteral("section"))),
                           services_text(map.value(QStringLiteral("content")))});
    }
    QVariantList out;
    // The full list is first cut down to the slots of this page, and only then compared with the
    // shown cards. That is why rows need a section and shown cards don't. The edits are passed on
    // in the core's order.
    for (const ServiceListEdit& edit : service_card_edits(shown_cards, service_card_slots(entries, pageSection.toStdString())))
        out.append(QVariantMap{{QStringLiteral("op"), services_edit_name(edit.kind)},
                               {QStringLiteral("at"), edit.at},
                               {QStringLiteral("from"), edit.from},
                               {QStringLiteral("slot"), services_slot_map(edit.row)}});
    return out;
}

// The answer holds places in `services`, not names, so it fits only the list it was asked for; ask
// again once the cards have changed.
QVariantList ServicesPageRules::focusOrder(const QStringList& services, const QString& lostService, int lostPlace) const {
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(services.size()));
    for (const QString& service : services) keys.push_back(service.toStdString());
    QVariantList out;
    for (const int place : service_card_focus_order(keys, lostService.toStdString(), lostPlace)) out.append(place);
    return out;
}

} // namespace nortavine::desktop
