// The composition of the screens: every screen of the app, added to the controller in the order
// they hear what happens to the whole window. The application and the tests' scenes call it.
#pragma once

namespace nortavine::desktop {

class Controller;

void add_screens(Controller& controller);

} // namespace nortavine::desktop
