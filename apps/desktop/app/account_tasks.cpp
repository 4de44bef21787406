#include "app/account_tasks.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "kit/core/failure_texts.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/log/log.hpp"

#include <QPointer>

#include <memory>
#include <utility>

namespace nortavine::desktop {

namespace {

constexpr log::Logger kAccountLog("accounts");

// An account's failure as the household reads it; the service's own words go to the log.
QString account_failure(std::string_view doing, const ServiceError& error) {
    return QString::fromStdString(shown_failure_text(kAccountLog, doing, error, FailureSource::Service));
}

std::shared_ptr<AccountsService> accounts_of(Controller& app) {
    auto found = require_service(*app.host().capabilities(), capability_accounts());
    return found ? std::move(*found) : nullptr;
}

std::optional<std::string> password_or_none(std::string password) {
    if (password.empty()) return std::nullopt;
    return password;
}

Task<ServiceResult<void>> sign_in(std::shared_ptr<AccountsService> accounts, AccountId id,
                                  std::optional<std::string> password) {
    co_return co_await accounts->sign_in_account(id, std::move(password));
}

// The account made and, for the master, the failure of its automatic sign-in (if any).
struct Creation {
    ServiceResult<AccountSummary> created;
    std::optional<ServiceError> sign_in_failed;
};

// The account made, signed in at once when it is the master.
Task<Creation> create(std::shared_ptr<AccountsService> accounts, std::string name, std::optional<std::string> password) {
    auto created = co_await accounts->create_account(std::move(name), password);
    Creation creation{std::move(created), std::nullopt};
    if (!creation.created || !creation.created->master) co_return creation;
    const AccountId id = creation.created->id;
    auto signed_in = co_await accounts->sign_in_account(id, std::move(password));
    if (!signed_in) creation.sign_in_failed = signed_in.error();
    co_return creation;
}

} // namespace

void sign_in_task(Controller& app, AccountSummary account, std::string password, std::string_view notice_owner) {
    std::shared_ptr<AccountsService> accounts = accounts_of(app);
    if (!accounts) {
        app.show_notice(QString::fromLatin1(kAccountsMissingText));
        return;
    }
    QPointer<Controller> owner(&app);
    app.run_ui_task<ServiceResult<void>>(
        sign_in(std::move(accounts), account.id, password_or_none(std::move(password))),
        [owner, name = std::move(account.name), form = std::string(notice_owner)](ServiceResult<void> done) {
            if (!owner) return;
            if (!done) owner->show_form_error(account_failure("signing in failed", done.error()), form);
            else owner->show_notice(QStringLiteral("Signed in as ") + QString::fromStdString(name));
        });
}

void create_account_task(Controller& app, std::string name, std::optional<std::string> password,
                         std::function<void()> added, std::function<void(bool refused)> ended,
                         std::string_view notice_owner) {
    std::shared_ptr<AccountsService> accounts = accounts_of(app);
    if (!accounts) {
        app.show_notice(QString::fromLatin1(kAccountsMissingText));
        if (ended) ended(false);
        return;
    }
    if (password && password->empty()) password.reset();
    QPointer<Controller> owner(&app);
    app.run_ui_task<Creation>(
        create(std::move(accounts), std::move(name), std::move(password)),
        [owner, added = std::move(added), ended = std::move(ended), form = std::string(notice_owner)](Creation done) {
            if (!owner) return;
            const bool refused = !done.created;
            if (refused) {
                owner->show_form_error(account_failure("the account could not be created", done.created.error()), form);
            } else if (done.sign_in_failed) {
                // The master exists although nobody is signed in to it: the views show it.
                owner->show_notice(account_failure("signing in failed", *done.sign_in_failed));
                if (added) added();
            } else if (done.created->master) {
                const QString made = QString::fromStdString(done.created->name);
                owner->show_notice(QStringLiteral("Welcome, ") + made + QStringLiteral("! This is the master account."));
            } else {
                const QString made = QString::fromStdString(done.created->name);
                owner->show_notice(QStringLiteral("Added the user account ") + made + QStringLiteral("."));
                if (added) added();
            }
            if (ended) ended(refused);
        });
}

} // namespace nortavine::desktop
