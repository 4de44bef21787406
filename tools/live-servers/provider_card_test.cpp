// The Live TV card used on a data folder as scripts/try-live uses it: the provider lands in the
// credential store under the signed-in account's entry, where a later host over the same folder
// finds it; a playlist the card cannot read, or a folder nobody is signed in to, stores nothing.
#include "provider_card.hpp"
#include "local_server.hpp"
#include "temp_dir.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"

#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::testing_support;
using ::testing::HasSubstr;

namespace {

// A folder with a master account and "Family" signed in last, as seed_library leaves it.
AccountId household(const std::filesystem::path& folder) {
    if (!prepare_data_folder(folder)) throw std::runtime_error("no data folder");
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    // The host ends with this function, so the tests open the folder with a host of their own and
    // depend on the sign-in kept in it.
    auto host = ModuleHost::start(composition(), std::move(modules), folder);
    if (!host) throw std::runtime_error(host.error());
    auto accounts = require_service(*(*host)->capabilities(), capability_accounts());
    if (!accounts) throw std::runtime_error("no accounts");
    const RuntimeHandle runtime = (*host)->runtime();
    auto master = wait_for_task(runtime, (*accounts)->create_account("Parents", std::string("nortavine")));
    if (!master || !wait_for_task(runtime, (*accounts)->sign_in_account(master->id, std::string("nortavine"))))
        throw std::runtime_error("no master");
    auto family = wait_for_task(runtime, (*accounts)->create_account("Family", std::nullopt));
    if (!family) throw std::runtime_error("no family");
    // Signed in after the master, so Family is the account a later host restores.
    if (!wait_for_task(runtime, (*accounts)->sign_in_account(family->id, std::nullopt)))
        throw std::runtime_error("family not signed in");
    return family->id;
}

std::optional<std::string> kept(CredentialStore& store, AccountId account) {
    auto value = store.read("live-tv:" + fmt_account_id(account));
    // Nothing stored and a failed read both give nullopt.
    return value ? *value : std::nullopt;
}

// A provider's playlist of two channels (no guide) at /tv.m3u; anything else is 404.
void serve_playlist(LocalServer& server) {
    // The handler keeps a reference to the server and asks for its address on each request,
    // because the port is known only after start(). The server must therefore outlive its
    // requests.
    server.server().Get("/tv.m3u", [&server](const httplib::Request&, httplib::Response& response) {
        response.set_content("#EXTM3U\n"
                             "#EXTINF:-1 tvg-id=\"one.us\" group-title=\"News\",One\n" +
                                 server.url("/live/1.mkv") + "\n"
                                 "#EXTINF:-1 tvg-id=\"two.us\" group-title=\"Kids\",Two\n" +
                                 server.url("/live/2.mkv") + "\n",
                             "audio/x-mpegurl");
    });
    // Started after the route is registered, so no request can arrive before /tv.m3u is known.
    server.start();
}

} // namespace

TEST(LiveTvProviderOnAFolder, KeepsTheProviderForTheSignedInAccount) {
    TempDir temp("nortavine-live-card-");
    const auto folder = temp.path() / "data";
    const AccountId family = household(folder);
    // Shared by both calls below, so what the first host stored is there for the second.
    auto store = std::make_shared<MemoryCredentialStore>();
    LocalServer server;
    serve_playlist(server);

    auto added = tools::add_playlist_provider({folder, server.url("/tv.m3u"), store});
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->account, "Family");
    // The count comes from the two #EXTINF entries that serve_playlist() sends, so changing that
    // playlist changes this text.
    EXPECT_EQ(added->notice, "Live TV connected: 2 channels.");
    EXPECT_THAT(added->status, HasSubstr("Connected: "));
    // Read straight from the store under the account's id, which shows that the provider was kept
    // for Family and not for the master account.
    const auto entry = kept(*store, family);
    ASSERT_TRUE(entry);
    EXPECT_THAT(*entry, HasSubstr(server.url("/tv.m3u")));

    // A second one through another host over the folder: the first is still there.
    auto again = tools::add_playlist_provider({folder, server.url("/tv.m3u"), store});
    ASSERT_TRUE(again) << again.error();
    // The address is the same as before, yet it counts as another provider: the card adds an entry
    // rather than merging the two.
    EXPECT_THAT(again->notice, HasSubstr("(2 providers)"));
}

TEST(LiveTvProviderOnAFolder, RefusesWhatItCannotKeepAndStoresNothing) {
    TempDir temp("nortavine-live-card-");
    const auto folder = temp.path() / "data";
    const AccountId family = household(folder);
    const auto nobody = temp.path() / "nobody";
    // Prepared but without accounts, so this folder passes the folder check and fails only at the
    // sign-in, after signed_in() has waited its full time.
    ASSERT_TRUE(prepare_data_folder(nobody));
    LocalServer server;
    serve_playlist(server);

    struct Case {
        const char* what;
        std::filesystem::path folder;
        std::string playlist;
        // False passes a null credential store to the call.
        bool store;
        // A fragment of the expected error; it shows which step refused, so a case cannot pass by
        // failing somewhere else.
        const char* error;
    };
    // Each case has one thing wrong and the rest valid. Only the missing playlist and the folder
    // with nobody signed in get as far as starting a host; the other three are refused by the
    // checks before it. The address of two spaces is not empty, so it needs the check for blanks.
    const Case cases[] = {
        {"a playlist that is not there", folder, server.url("/missing.m3u"), true, "the Live TV card: "},
        {"no address", folder, "  ", true, "the playlist: no address was given"},
        {"nobody signed in", nobody, server.url("/tv.m3u"), true, "nobody is signed in there"},
        {"no folder", temp.path() / "absent", server.url("/tv.m3u"), true, "it is not a folder"},
        {"no credential store", folder, server.url("/tv.m3u"), false, "there is no credential store"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, since all the cases share the same assertions.
        SCOPED_TRACE(c.what);
        // A new store for each case, so nothing kept by one case can show up in the next.
        auto store = std::make_shared<MemoryCredentialStore>();
        auto added = tools::add_playlist_provider({c.folder, c.playlist, c.store ? store : nullptr});
        // Ends the whole test when a call succeeds, because error() may only be read on a failed
        // result.
        ASSERT_FALSE(added);
        EXPECT_THAT(added.error(), HasSubstr(c.error));
        // Looks under Family in every case, including the one whose folder has nobody signed in.
        EXPECT_EQ(kept(*store, family), std::nullopt);
    }
}
