#include "screens/phone/core/phone_link.hpp"

#include <utility>

namespace nortavine::desktop {

PhoneLinkHandle::PhoneLinkHandle(std::string address, std::shared_ptr<PhoneLinkFlags> flags)
    : address_(std::move(address)), flags_(std::move(flags)) {}

PhoneLinkHandle& PhoneLinkHandle::operator=(PhoneLinkHandle&& other) noexcept {
    if (this != &other) {
        stop();
        address_ = std::move(other.address_);
        flags_ = std::move(other.flags_);
    }
    return *this;
}

PhoneLinkHandle::~PhoneLinkHandle() { stop(); }

void PhoneLinkHandle::linger() const {
    if (flags_) flags_->linger.store(true);
}

void PhoneLinkHandle::stop() const {
    if (flags_) flags_->stop.store(true);
}

bool PhoneLinkHandle::running() const { return flags_ && flags_->running.load(); }

Task<std::expected<PhoneLinkHandle, std::string>> start_phone_link(std::string title, std::vector<PhoneField> fields,
                                                                   std::function<void(PhoneMessage)> on_message,
                                                                   PhoneLinkOptions options) {
    (void)title;
    (void)fields;
    (void)on_message;
    (void)options;
    co_return std::unexpected(std::string("The phone link couldn't start: not built yet"));
}

Task<std::expected<PhoneLinkHandle, std::string>> start_phone_link(std::string title, std::vector<PhoneField> fields,
                                                                   std::function<void(PhoneMessage)> on_message) {
    return start_phone_link(std::move(title), std::move(fields), std::move(on_message), PhoneLinkOptions{});
}

std::optional<std::string> local_network_address() { return std::nullopt; }

std::string escape_html(std::string_view text) { return std::string(text); }

std::optional<std::map<std::string, std::string>> parse_phone_changes(std::string_view body,
                                                                      std::span<const PhoneField> fields) {
    (void)body;
    (void)fields;
    return std::nullopt;
}

std::string phone_page_html(std::string_view title, std::span<const PhoneField> fields, std::string_view token) {
    (void)title;
    (void)fields;
    (void)token;
    return {};
}

} // namespace nortavine::desktop
