// A private X server for one test program, and the X tools that drive it as a person's keyboard
// or remote would: Xvfb with its stock keyboard map (none is loaded), on a display number it picks
// itself, started before the program's Qt application so that Qt opens its windows there.
//
// The keys are sent by xdotool (XTest), each call ended before the next step, so the X server has
// queued the key events for the window by the time the test waits for what they do. A keyboard
// map loaded with xkbcomp is in force for every key event after it: the server tells its clients
// of the new map ahead of them.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace nortavine::desktop::x11_support {

// True when `program` is found on the PATH.
bool on_path(const std::string& program);

// Runs `arguments` (the program first, looked up on the PATH) to its end; its exit code, or the
// reason it could not run.
std::expected<int, std::string> run_tool(const std::vector<std::string>& arguments);

class XServer {
public:
    // Starts Xvfb with one screen of `screen` ("1920x1080x24"), its log in `folder`, and sets
    // DISPLAY to it; the reason when Xvfb is not installed or did not start. The server ends with
    // this object, or once its last client has gone: the program's Qt application, made right
    // after this, holds it for as long as the program runs, however the program ends.
    static std::expected<XServer, std::string> start(const std::string& screen, const std::filesystem::path& folder);
    XServer(XServer&& other) noexcept;
    XServer& operator=(XServer&&) = delete;
    ~XServer();

    const std::string& display() const { return display_; }

private:
    XServer(int pid, std::string display) : pid_(pid), display_(std::move(display)) {}
    int pid_ = -1;
    std::string display_;
};

// The two keyboard maps a test switches between: the server's stock one, dumped once at start,
// and the same with the key codes 191 ... 202 named F13 ... F24, as a key remapper's map would.
class Keymaps {
public:
    // Dumps the server's map into `folder` and writes the F13 ... F24 one beside it.
    static std::expected<Keymaps, std::string> make(const std::string& display, const std::filesystem::path& folder);

    std::expected<void, std::string> load_stock() const { return load(stock_); }
    std::expected<void, std::string> load_named() const { return load(named_); }

private:
    Keymaps(std::string display, std::filesystem::path stock, std::filesystem::path named)
        : display_(std::move(display)), stock_(std::move(stock)), named_(std::move(named)) {}
    std::expected<void, std::string> load(const std::filesystem::path& map) const;

    std::string display_;
    std::filesystem::path stock_;
    std::filesystem::path named_;
};

// The map `dumped` (an xkbcomp dump of a whole keymap) with the keys <FK13> ... <FK24> named F13
// ... F24 in its symbols: their old lines are dropped and new ones close the section.
std::expected<std::string, std::string> keymap_naming_f13_to_f24(const std::string& dumped);

} // namespace nortavine::desktop::x11_support
