/*
 * Copies a connection card into one row, walking its fields once so that the form rows and phone
 * rows stay in step.
 */
#include "screens/phone/core/service_row.hpp"

namespace nortavine::desktop {

ServiceRow service_card_to_ui(const ConnectionCard& card) {
    ServiceRow row;
    if (card.sign_in) {
        row.sign_in_address = card.sign_in->address;
        row.sign_in_code = card.sign_in->code;
        // If no image comes back, qr_code stays empty while the address and code set above remain
        // in the row.
        if (auto image = qr_code_image(card.sign_in->address, kServiceCardQrScale)) row.qr_code = std::move(*image);
    }
    row.title = card.title;
    row.description = card.description;
    row.status = card.status;
    row.section = "services";
    row.connected = card.connected;
    row.form_rows.reserve(card.fields.size());
    row.phone_rows.reserve(card.fields.size());
    for (const CardField& field : card.fields) {
        row.form_rows.push_back(ServiceFormRow{field.id, field.label, field.placeholder, field.value, field.secret});
        // Phone changes are matched by id alone, so the title keeps cards apart: "Mail" and "user"
        // give "Mail/user".
        row.phone_rows.push_back(PhoneField{card.title + "/" + field.id, field.label, field.secret ? std::string{} : field.value,
                                            field.secret});
    }
    row.action_rows.reserve(card.actions.size());
    for (const CardAction& action : card.actions)
        row.action_rows.push_back(ServiceActionRow{action.id, action.label, action.main});
    return row;
}

} // namespace nortavine::desktop
