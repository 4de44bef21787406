// Running independent tasks at once and collecting their results in their own order.
//
//   std::vector<Task<Reply>> asks;
//   for (const auto& addon : addons) asks.push_back(fetch(addon));
//   std::vector<Reply> replies = co_await gather(std::move(asks)); // replies[i] answers asks[i]
//
// Every task runs to its end before gather returns, whatever the others do; then the results
// come back in the order the tasks were given, so the caller reads them exactly as it would
// have read them one after another. When tasks throw, the first of them in that order is
// rethrown. Cancelling the caller cancels every task still running.
#pragma once

#include "nortavine/contracts/service.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace nortavine {

namespace detail {

// Runs every task at once, each on a strand of its own over the caller's executor, and
// resumes the caller once all have ended.
Task<void> run_all(std::vector<Task<void>> tasks);

template <class T>
Task<void> fill_slot(Task<T> task, std::shared_ptr<std::vector<std::optional<T>>> filled, std::size_t index) {
    (*filled)[index].emplace(co_await std::move(task));
}

template <class T>
Task<void> fill_one(Task<T> task, std::shared_ptr<std::optional<T>> slot) {
    slot->emplace(co_await std::move(task));
}

} // namespace detail

template <class T>
Task<std::vector<T>> gather(std::vector<Task<T>> tasks) {
    auto filled = std::make_shared<std::vector<std::optional<T>>>(tasks.size());
    std::vector<Task<void>> wrapped;
    wrapped.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) wrapped.push_back(detail::fill_slot<T>(std::move(tasks[i]), filled, i));
    co_await detail::run_all(std::move(wrapped));
    std::vector<T> results;
    results.reserve(filled->size());
    for (auto& slot : *filled) results.push_back(std::move(*slot));
    co_return results;
}

inline Task<void> gather(std::vector<Task<void>> tasks) { co_await detail::run_all(std::move(tasks)); }

// Two or more tasks of different types at once: gather_all(a(), b()) gives {a's, b's}.
template <class... T>
    requires(sizeof...(T) >= 2)
Task<std::tuple<T...>> gather_all(Task<T>... tasks) {
    auto filled = std::make_tuple(std::make_shared<std::optional<T>>()...);
    std::vector<Task<void>> wrapped;
    wrapped.reserve(sizeof...(T));
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (wrapped.push_back(detail::fill_one<T>(std::move(tasks), std::get<I>(filled))), ...);
    }(std::index_sequence_for<T...>{});
    co_await detail::run_all(std::move(wrapped));
    co_return std::apply([](auto&... slot) { return std::tuple<T...>(std::move(**slot)...); }, filled);
}

} // namespace nortavine
