// Collects every log line ("[tag] text") written while it lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nortavine::testing_support {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace nortavine::testing_support
