// What the seeding tools share: the key read from standard input (so that it shows in no list of
// processes) and the system credential store the application reads keys from.
#pragma once

#include "nortavine/system/credential_store.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace nortavine::tools {

// The first line of standard input, without its line end.
std::string read_key_line();

// The system's credential store, or none with `problem` saying why: a memory store would forget
// the key when the tool ends, so its absence is an error here rather than a fallback. `what` names
// the key for the message ("the TMDB key").
std::unique_ptr<CredentialStore> system_store(std::string_view what, std::string& problem);

} // namespace nortavine::tools
