// The phone as a keyboard, on the TV's side. A form (or the on-screen keyboard's Phone key)
// raises `PhoneInput.openPhoneForm(title, fields)`: the link starts on the runtime, and once it
// is up the panel shows the page address and its QR code. Every message the phone sends is
// posted to the UI thread and applied: its values are kept for `hasValue`/`valueOf`,
// `submitCount` grows and the status reads "Received from your phone."; a link opened from the
// keyboard also types into it and confirms it with "Send to TV", but only for the text-entry
// request it was opened from (`phone_message_effect`). A secret field's value is handed over
// once: the fields take it as `submitCount` changes, and `PhoneInput` forgets it right after.
// "Send to TV" and `closePhone` hide the panel and close the link: the address, its QR code and
// every value go at once, no later message changes anything, and the link answers a page still
// open with "Gone" for 15 s from the closing before it stops. A new form replaces the link, and
// messages or a start of the one before are dropped. A link that cannot start shows its reason
// as a notice.
#pragma once

#include "app/screen.hpp"
#include "screens/phone/core/phone_link.hpp"

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace nortavine::desktop {

class PhoneScreen final : public Screen {
    Q_OBJECT

public:
    explicit PhoneScreen(Controller& app);
    ~PhoneScreen() override;

    void bind() override;

    // What the links it starts are started with (tests listen on 127.0.0.1).
    void set_link_options(PhoneLinkOptions options) { options_ = std::move(options); }
    // The running link, or null before the first start and while a new one starts.
    const PhoneLinkHandle* link() const { return state_.link ? &*state_.link : nullptr; }
    // The text-entry request the current link belongs to.
    std::optional<int> entry_owner() const { return state_.owner; }
    bool has_value(const QString& id) const;
    QString value_of(const QString& id) const;

public slots:
    void on_open_phone_form(const QString& title, const QVariantList& fields);
    void on_close_phone();

private:
    using StartResult = std::expected<PhoneLinkHandle, std::string>;
    void link_started(std::uint64_t generation, const QString& title, StartResult result);
    void apply_message(std::uint64_t generation, PhoneMessage message);
    void close_link();

    // Everything of one link; a new form replaces it whole.
    struct State {
        std::uint64_t generation = 0;
        std::optional<PhoneLinkHandle> link;
        std::map<std::string, std::string> values;
        std::set<std::string> secrets; // the ids of the form's secret fields
        std::optional<int> owner;
        PhoneFinish finish = PhoneFinish::OnTheTv;
        bool closed = false; // the panel was closed: the link's messages are dropped
        bool another_phone = false; // a second phone took the form over
    };
    State state_;
    std::uint64_t generations_ = 0;
    PhoneLinkOptions options_;
};

} // namespace nortavine::desktop
