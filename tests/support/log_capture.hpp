// Collects every log line ("[tag] text") written while it lives.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nortavine::testing_support {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;

    // Waits until `ready` holds for the lines collected so far, woken by each line as it is
    // written (no polling), for at most `limit`; false when it did not hold in time. `ready` runs
    // with the capture's lock held: it must not log or call back into this capture.
    bool wait_for(const std::function<bool(const std::vector<std::string>& lines)>& ready,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace nortavine::testing_support
