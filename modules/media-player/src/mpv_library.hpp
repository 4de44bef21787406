// libmpv, opened at run time. The declarations come from mpv's own headers; the functions are
// looked up in whichever library the household has, so a machine without libmpv still runs
// Nortavine, only without playback.
#pragma once

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace nortavine::media_player {

struct MpvLibrary {
    std::string path; // what was opened, for the log
#define NORTAVINE_MPV_FUNCTIONS(X)                                                                                    \
    X(mpv_client_api_version)                                                                                         \
    X(mpv_error_string)                                                                                               \
    X(mpv_free_node_contents)                                                                                         \
    X(mpv_create)                                                                                                     \
    X(mpv_initialize)                                                                                                 \
    X(mpv_terminate_destroy)                                                                                          \
    X(mpv_set_option_string)                                                                                          \
    X(mpv_set_property)                                                                                               \
    X(mpv_set_property_string)                                                                                        \
    X(mpv_set_property_async)                                                                                         \
    X(mpv_command)                                                                                                    \
    X(mpv_command_ret)                                                                                                \
    X(mpv_command_node)                                                                                               \
    X(mpv_get_property)                                                                                               \
    X(mpv_observe_property)                                                                                           \
    X(mpv_request_log_messages)                                                                                       \
    X(mpv_wait_event)                                                                                                 \
    X(mpv_set_wakeup_callback)                                                                                        \
    X(mpv_wakeup)                                                                                                     \
    X(mpv_get_time_us)                                                                                                \
    X(mpv_render_context_create)                                                                                      \
    X(mpv_render_context_free)                                                                                        \
    X(mpv_render_context_get_info)                                                                                    \
    X(mpv_render_context_render)                                                                                      \
    X(mpv_render_context_set_update_callback)
#define NORTAVINE_MPV_POINTER(name) decltype(&::name) name = nullptr;
    NORTAVINE_MPV_FUNCTIONS(NORTAVINE_MPV_POINTER)
#undef NORTAVINE_MPV_POINTER
};

// Where to look, in order: `explicit_path` when given; else the NORTAVINE_LIBMPV environment
// variable when set; else libmpv.so.2 beside the executable; else the system's libmpv.so.2.
// A path that was named explicitly (argument or variable) is the only one tried.
std::expected<std::shared_ptr<const MpvLibrary>, std::string>
load_mpv_library(const std::optional<std::filesystem::path>& explicit_path);

} // namespace nortavine::media_player
