// The error every network operation returns, and its conversion to the ServiceError services
// return. Include this (not http.hpp) where a file only reports or converts network errors.
#pragma once

#include "nortavine/contracts/errors.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace nortavine {

struct NetworkError {
    struct Connect {
        std::string text;
        friend bool operator==(const Connect&, const Connect&) = default;
    };
    struct Timeout {
        friend bool operator==(const Timeout&, const Timeout&) = default;
    };
    struct Status {
        std::uint16_t code = 0;
        friend bool operator==(const Status&, const Status&) = default;
    };
    struct Unexpected {
        std::string text;
        friend bool operator==(const Unexpected&, const Unexpected&) = default;
    };

    std::variant<Connect, Timeout, Status, Unexpected> value;

    static NetworkError connect(std::string text) { return {Connect{std::move(text)}}; }
    static NetworkError timeout() { return {Timeout{}}; }
    static NetworkError status(std::uint16_t code) { return {Status{code}}; }
    static NetworkError unexpected(std::string text) { return {Unexpected{std::move(text)}}; }

    bool is_connect() const { return std::holds_alternative<Connect>(value); }
    bool is_timeout() const { return std::holds_alternative<Timeout>(value); }
    bool is_unexpected() const { return std::holds_alternative<Unexpected>(value); }
    // The HTTP status of a Status error.
    std::optional<std::uint16_t> status_code() const {
        if (const auto* s = std::get_if<Status>(&value)) return s->code;
        return std::nullopt;
    }

    friend bool operator==(const NetworkError&, const NetworkError&) = default;
};

// "could not connect: " + text, "the server took too long to respond",
// "the server answered with error " + code, "unexpected response: " + text.
std::string fmt_network_error(const NetworkError& error);

// The ServiceError a service returns for a network failure; its message is the display text.
ServiceError service_error_from_network(NetworkError error);

} // namespace nortavine
