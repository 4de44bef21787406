# What the app's tests share: the offscreen Qt application, the scene with the real root window
# and a module host, the door a fake answer waits behind, the Qt Quick test runner, the runner on
# a virtual X server, and the core tests' helpers (focus-move texts, a timeline of key events).
# The test programs that several rooms fill are made in the folder's CMakeLists.txt.
