/*
 * Makes the screens and hands each one to the controller, which holds them from then on. Every
 * screen gets the same controller reference, the only way they reach one another.
 */
#include "app/screens.hpp"

#include "app/controller.hpp"
#include "screens/account-menu/account_menu_screen.hpp"
#include "screens/browse/browse_screen.hpp"
#include "screens/bug-report/bug_report_screen.hpp"
#include "screens/calendar/calendar_screen.hpp"
#include "screens/details/details_screen.hpp"
#include "screens/guide/guide_screen.hpp"
#include "screens/phone/phone_screen.hpp"
#include "screens/play/play_screen.hpp"
#include "screens/search/search_screen.hpp"
#include "screens/settings/settings_screen.hpp"
#include "screens/title-menu/title_menu_screen.hpp"

#include <memory>

namespace nortavine::desktop {

// The order of these lines is behaviour: BrowseScreen hears a route change or Back first and
// SearchScreen last, so moving a line changes who reacts before whom. A screen without a line here
// is not made by this function, and the asks only it would answer are dropped.
void add_screens(Controller& controller) {
    controller.add_screen(std::make_unique<BrowseScreen>(controller));
    controller.add_screen(std::make_unique<DetailsScreen>(controller));
    controller.add_screen(std::make_unique<TitleMenuScreen>(controller));
    controller.add_screen(std::make_unique<PlayScreen>(controller));
    controller.add_screen(std::make_unique<CalendarScreen>(controller));
    controller.add_screen(std::make_unique<GuideScreen>(controller));
    controller.add_screen(std::make_unique<AccountMenuScreen>(controller));
    controller.add_screen(std::make_unique<BugReportScreen>(controller));
    controller.add_screen(std::make_unique<PhoneScreen>(controller));
    controller.add_screen(std::make_unique<SettingsScreen>(controller));
    controller.add_screen(std::make_unique<SearchScreen>(controller));
}

} // namespace nortavine::desktop
