#include "screens/phone/phone_screen.hpp"

#include "app/controller.hpp"
#include "app/queued_call.hpp"
#include "frame/globals.hpp"
#include "screens/phone/core/phone_input.hpp"
#include "kit/core/qr_code.hpp"
#include "kit/qr_image_provider.hpp"

#include <QVariantMap>

#include <limits>
#include <utility>
#include <vector>

namespace nortavine::desktop {

namespace {

const QString kPanelPicture = QStringLiteral("phone");

std::vector<PhoneField> fields_from_rows(const QVariantList& rows) {
    std::vector<PhoneField> fields;
    for (const QVariant& row : rows) {
        if (fields.size() == kMostPhoneFields) break;
        const QVariantMap map = row.toMap();
        fields.push_back(phone_field_from_row(map.value(QStringLiteral("id")).toString().toStdString(),
                                              map.value(QStringLiteral("label")).toString().toStdString(),
                                              map.value(QStringLiteral("value")).toString().toStdString(),
                                              map.value(QStringLiteral("secret")).toBool(),
                                              map.value(QStringLiteral("multiline")).toBool()));
    }
    return fields;
}

} // namespace

PhoneScreen::PhoneScreen(Controller& app) : Screen(app) {}

PhoneScreen::~PhoneScreen() {
    // The global outlives the screen: it answers false and "" again.
    if (auto* phone = qobject_cast<PhoneInput*>(app_.global("PhoneInput"))) phone->bind_value_handlers({}, {});
}

void PhoneScreen::bind() {
    auto* phone = qobject_cast<PhoneInput*>(app_.global("PhoneInput"));
    if (!phone) return;
    // The panel's and the forms' requests are the global's signals, not the root's.
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(openPhoneForm(QString, QVariantList)), SLOT(on_open_phone_form(QString, QVariantList))},
        {SIGNAL(closePhone()), SLOT(on_close_phone())},
    };
    for (const auto& binding : kBindings) QObject::connect(phone, binding.signal, this, binding.slot);
    QPointer<PhoneScreen> self(this);
    phone->bind_value_handlers([self](const QString& id) { return self && self->has_value(id); },
                               [self](const QString& id) { return self ? self->value_of(id) : QString(); });
}

bool PhoneScreen::has_value(const QString& id) const { return state_.values.contains(id.toStdString()); }

QString PhoneScreen::value_of(const QString& id) const {
    const auto found = state_.values.find(id.toStdString());
    return found == state_.values.end() ? QString() : QString::fromStdString(found->second);
}

void PhoneScreen::on_open_phone_form(const QString& title, const QVariantList& rows) {
    std::vector<PhoneField> fields = fields_from_rows(rows);
    if (!app_.ui_ready()) return;
    auto* entry = qobject_cast<TextEntry*>(app_.global("TextEntry"));
    const PhoneTextEntry shown_entry{entry && entry->open(), entry ? entry->request_id() : 0};

    // The link before, if any, stops now; whatever it still sends or answers is dropped.
    state_ = State{};
    state_.generation = ++generations_;
    state_.owner = phone_entry_owner(fields, TextEntryPhone::instance()->field_id().toStdString(), shown_entry);
    for (const PhoneField& field : fields) {
        if (field.secret) state_.secrets.insert(field.id);
    }
    const std::uint64_t generation = state_.generation;
    // The keyboard's own entry is entered by "Send to TV"; every other form waits for its button.
    PhoneLinkOptions options = options_;
    options.finish = state_.owner ? PhoneFinish::BySending : PhoneFinish::OnTheTv;
    state_.finish = options.finish;

    // Called on a runtime thread for each message: it only posts the message to the UI thread.
    QPointer<PhoneScreen> self(this);
    std::function<void(PhoneMessage)> on_message = [self, generation](PhoneMessage message) {
        auto step = [self, generation, message = std::move(message)]() mutable {
            if (self) self->apply_message(generation, std::move(message));
        };
        post_to_ui_thread(std::move(step));
    };
    app_.run_ui_task<StartResult>(start_phone_link(title.toStdString(), std::move(fields), std::move(on_message), options),
                                  [self, generation, title](StartResult result) {
                                      if (self) self->link_started(generation, title, std::move(result));
                                  });
}

void PhoneScreen::link_started(std::uint64_t generation, const QString& title, StartResult result) {
    // A newer form took over meanwhile, or the panel was closed before the link was up: this
    // link stops as its handle goes.
    if (generation != state_.generation || state_.closed) return;
    auto* phone = qobject_cast<PhoneInput*>(app_.global("PhoneInput"));
    if (!result) {
        app_.show_notice(QString::fromStdString(result.error()));
        // A panel still showing the link before would show an address that no longer answers.
        if (phone && app_.ui_ready()) phone->set_shown(false);
        return;
    }
    if (!app_.ui_ready() || !phone) {
        result->stop();
        return;
    }
    const std::string& address = result->address();
    const auto image = qr_code_image(address, kPhonePanelQrScale);
    const QUrl picture = app_.qr_images().put(kPanelPicture, image ? qr_picture(*image) : QImage());
    phone->set_qr_code(picture);
    phone->set_address(QString::fromStdString(address));
    phone->set_title(title);
    const std::string_view instructions = phone_panel_instructions(state_.finish);
    phone->set_instructions(QString::fromUtf8(instructions.data(), static_cast<qsizetype>(instructions.size())));
    phone->set_status(QString());
    phone->set_shown(true);
    state_.link.emplace(std::move(*result));
}

void PhoneScreen::apply_message(std::uint64_t generation, PhoneMessage message) {
    if (generation != state_.generation || state_.closed || !app_.ui_ready()) return;
    auto* phone = qobject_cast<PhoneInput*>(app_.global("PhoneInput"));
    auto* entry = qobject_cast<TextEntry*>(app_.global("TextEntry"));
    if (!phone) return;
    for (auto& [id, text] : message.changes) state_.values.insert_or_assign(id, text);

    const PhoneTextEntry shown_entry{entry && entry->open(), entry ? entry->request_id() : 0};
    const PhoneMessageEffect effect =
        phone_message_effect(message, TextEntryPhone::instance()->field_id().toStdString(), state_.owner, shown_entry);
    if (entry && effect.entry_text) entry->setText(QString::fromStdString(*effect.entry_text));

    // The fields take their values as the count changes; a secret is forgotten right after.
    const int count = phone->submit_count();
    phone->set_submit_count(count == std::numeric_limits<int>::max() ? count : count + 1);
    for (const std::string& secret : state_.secrets) state_.values.erase(secret);
    if (message.another_phone) state_.another_phone = true;
    phone->set_status(QString::fromLatin1(state_.another_phone ? kPhoneReceivedFromAnotherStatus : kPhoneReceivedStatus));

    if (entry && effect.finish_entry) entry->closeTextEntry(true);
    if (effect.close_panel) close_link();
}

void PhoneScreen::on_close_phone() { close_link(); }

void PhoneScreen::close_link() {
    // From now on nothing the link hears changes anything; it answers "Gone" until it stops.
    state_.closed = true;
    if (state_.link) state_.link->linger();
    state_.values.clear();
    if (!app_.ui_ready()) return;
    if (auto* phone = qobject_cast<PhoneInput*>(app_.global("PhoneInput"))) {
        phone->set_shown(false);
        // The address and its picture carry the token.
        phone->set_address(QString());
        phone->set_qr_code(QUrl());
        app_.qr_images().put(kPanelPicture, QImage());
    }
}

} // namespace nortavine::desktop
