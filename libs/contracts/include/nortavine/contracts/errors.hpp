// The error value every service operation returns, and the outcome wrapper of lookups
// that may also be empty, signed out or served by nobody.
#pragma once

#include "nortavine/contracts/ids.hpp"

#include <cstdint>
#include <string>
#include <variant>

namespace nortavine {

enum class ServiceErrorKind : std::uint8_t {
    Unavailable = 0, // could not be reached, or answered with an error status other than 404
    TimedOut = 1,    // did not answer in time
    NotFound = 2,    // no such thing
    Invalid = 3,     // the answer or the request cannot be used as it is
    Failed = 4,      // failed inside the system or at the service (storage, credential store, ...)
};

struct ServiceError {
    std::string message; // for the user: a whole sentence, or a network error's text
    bool transient = false;
    ServiceErrorKind kind = ServiceErrorKind::Failed;

    friend bool operator==(const ServiceError&, const ServiceError&) = default;
};

// A request the user must change: not transient, kind Invalid.
ServiceError make_request_error(std::string message);
ServiceError make_service_error(ServiceErrorKind kind, std::string message);

// The typed lookup's error: nobody provides the key, or the provider has another interface.
struct MissingCapability {
    CapabilityKey key;
    friend bool operator==(const MissingCapability&, const MissingCapability&) = default;
};

// Outcome of a service operation that may legitimately have nothing to give.
template <class T>
class ServiceOutcome {
public:
    struct Empty {};
    struct SignedOut {};
    using State = std::variant<T, Empty, SignedOut, ServiceError, MissingCapability>;

    ServiceOutcome(T value) : state_(std::move(value)) {}
    ServiceOutcome(ServiceError error) : state_(std::move(error)) {}
    ServiceOutcome(MissingCapability missing) : state_(std::move(missing)) {}
    static ServiceOutcome empty() { return ServiceOutcome(Empty{}); }
    static ServiceOutcome signed_out() { return ServiceOutcome(SignedOut{}); }

    bool is_ready() const { return state_.index() == 0; }
    bool is_empty() const { return state_.index() == 1; }
    bool is_signed_out() const { return state_.index() == 2; }
    bool is_failed() const { return state_.index() == 3; }
    bool is_missing() const { return state_.index() == 4; }

    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const ServiceError& error() const { return std::get<3>(state_); }
    const MissingCapability& missing() const { return std::get<4>(state_); }
    const State& state() const { return state_; }

private:
    explicit ServiceOutcome(Empty e) : state_(e) {}
    explicit ServiceOutcome(SignedOut s) : state_(s) {}
    State state_;
};

} // namespace nortavine
