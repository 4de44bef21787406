// Running one piece of blocking work (a database operation) on the runtime's blocking pool.
#pragma once

#include "nortavine/host/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>

#include <expected>
#include <optional>
#include <string>
#include <type_traits>

namespace nortavine::search {

// Gives the work's result, or why it did not finish (it threw, or the runtime stopped).
//
// Same contract as RuntimeHandle::run_blocking, written so that no closure or braced record
// is created inside a co_await: g++ 12 gives such temporaries the wrong frame slot and
// destroys an object it never built, which corrupts captured strings.
template <class F>
Task<std::expected<std::invoke_result_t<F&>, std::string>> run_on_blocking_pool(RuntimeHandle runtime, F work) {
    using R = std::invoke_result_t<F&>;
    static_assert(!std::is_void_v<R>, "the work gives a value");
    if (!runtime.valid()) co_return std::unexpected(std::string("the runtime has stopped"));
    try {
        // The work travels as a parameter of the spawned coroutine, which keeps it in its frame.
        auto job = [](F inner) -> asio::awaitable<std::optional<R>> { co_return std::optional<R>(inner()); }(
            std::move(work));
        std::optional<R> value = co_await asio::co_spawn(runtime.blocking_executor(), std::move(job), asio::use_awaitable);
        if (!value) co_return std::unexpected(std::string("the task ended without a result"));
        co_return std::move(*value);
    } catch (...) {
        co_return std::unexpected(detail::describe_current_exception());
    }
}

} // namespace nortavine::search
