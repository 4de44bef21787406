// Starts one module under a composition entry of the test's making, to see what the host makes
// of a module whose declared capabilities do not match what it registers. Light on purpose:
// module test headers include it without the host's headers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {
class Module;
struct CompositionEntry;
} // namespace nortavine

namespace nortavine::testing_support {

struct StartFailure {
    std::string reason;             // why it did not start; "" when it did
    bool anything_provided = false; // whether any of `probes` ("Name@1") reached the registry
};
StartFailure start_with_only(const CompositionEntry& entry, std::unique_ptr<Module> module,
                             const std::vector<std::string_view>& probes);

} // namespace nortavine::testing_support
