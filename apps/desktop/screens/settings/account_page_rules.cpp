/*
 * Turns the page state that QML sends as a map into one typed input, asks the core functions about
 * it and converts their answers back. The title, description, pieces and the key rule read the
 * same map through input_of, so they agree as long as QML passes the same state to each. The
 * height and sign-in methods take plain numbers instead, and no call depends on an earlier one.
 */
#include "screens/settings/account_page_rules.hpp"

#include "screens/settings/core/account_page.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {
namespace {

AccountPageInput input_of(const QVariantMap& map) {
    // A key absent from the map reads as false, 0 or an empty name, so a misspelt key raises no
    // error.
    AccountPageInput input;
    input.accounts_available = map.value(QStringLiteral("accountsAvailable")).toBool();
    input.signed_in = map.value(QStringLiteral("signedIn")).toBool();
    input.master_exists = map.value(QStringLiteral("masterExists")).toBool();
    input.is_master = map.value(QStringLiteral("isMaster")).toBool();
    input.lock_open = map.value(QStringLiteral("lockOpen")).toBool();
    input.account_name = map.value(QStringLiteral("accountName")).toString().toStdString();
    input.account_count = map.value(QStringLiteral("accountCount")).toInt();
    // Only an absent key gives -1. A value that is present but does not convert to a number reads
    // as 0, and 0 is an index.
    input.chosen_index = map.value(QStringLiteral("chosenIndex"), -1).toInt();
    input.chosen_has_password = map.value(QStringLiteral("chosenHasPassword")).toBool();
    return input;
}

} // namespace

AccountPageRules* AccountPageRules::instance() {
    static AccountPageRules* global = new AccountPageRules();
    return global;
}

AccountPageRules* AccountPageRules::create(QQmlEngine*, QJSEngine*) {
    AccountPageRules* global = instance();
    // Keeps the engine from deleting the object on shutdown; instance() would go on returning the
    // same pointer afterwards.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString AccountPageRules::title(const QVariantMap& state) const {
    return QString::fromStdString(account_title(input_of(state)));
}

QString AccountPageRules::description(const QVariantMap& state) const {
    // The input is a temporary that is gone after this line, so the returned view must not point
    // into it. The next line copies the text.
    const std::string_view text = account_description(input_of(state));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariantMap AccountPageRules::pieces(const QVariantMap& state) const {
    const AccountPagePieces p = account_page_pieces(input_of(state));
    return {{QStringLiteral("title"), p.title},
            {QStringLiteral("description"), p.description},
            {QStringLiteral("signOut"), p.sign_out},
            {QStringLiteral("chooser"), p.chooser},
            {QStringLiteral("signIn"), p.sign_in},
            {QStringLiteral("masterForm"), p.master_form},
            {QStringLiteral("lockForm"), p.lock_form},
            {QStringLiteral("accountsOnDevice"), p.accounts_on_device}};
}

// Derives the pieces again from the state instead of taking them from QML, so the answer rests on
// the same pieces that pieces() reports for that state.
bool AccountPageRules::signOutDownToDeviceList(const QVariantMap& state) const {
    return account_sign_out_down_to_device_list(account_page_pieces(input_of(state)));
}

double AccountPageRules::headerHeight(double textHeight, bool signOut) const {
    return account_header_height(textHeight, signOut);
}

double AccountPageRules::formHeight(double headerHeight, double rowHeight) const {
    return account_form_height(headerHeight, rowHeight);
}

QVariantMap AccountPageRules::signInRequest(int chosenIndex, int accountCount) const {
    const SignInRequest request = account_sign_in_request(chosenIndex, accountCount);
    return {{QStringLiteral("send"), request.send}, {QStringLiteral("row"), request.row}};
}

} // namespace nortavine::desktop
