/*
 * Reads a key from standard input and hands out the system credential store only once it has
 * answered a probe, with each refusal put into words.
 */
#include "tool_input.hpp"

#include <cstdlib>
#include <iostream>

namespace nortavine::tools {

std::string read_key_line() {
    std::string line;
    std::getline(std::cin, line);
    // getline() drops only the '\n', so "abc\r\n" would otherwise end in '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::unique_ptr<CredentialStore> system_store(std::string_view what, std::string& problem) {
    if (const char* choice = std::getenv("NORTAVINE_CREDENTIALS"); choice && std::string_view(choice) == "memory") {
        problem = "NORTAVINE_CREDENTIALS=memory keeps secrets in the application's memory only: unset it to keep " +
                  std::string(what) + " in the system credential store";
        return nullptr;
    }
    auto store = std::make_unique<SecretServiceStore>();
    // Probing here reports an unreachable store before the caller starts its work.
    if (auto answered = store->probe(); !answered) {
        problem = "no system credential store answered (" + answered.error().message + ")";
        return nullptr;
    }
    return store;
}

} // namespace nortavine::tools
