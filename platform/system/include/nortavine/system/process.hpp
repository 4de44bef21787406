// Runs a helper program for its standard output, bounded in time and size.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <span>
#include <stop_token>
#include <string>

namespace nortavine {

struct ProcessLimits {
    std::chrono::milliseconds timeout{20'000};
    std::size_t max_output_bytes = 1 << 20;
};

struct ProcessOutput {
    int exit_code = 0;
    std::string out; // standard output, whole
};

// Runs argv[0] (searched on PATH when it has no '/') with the arguments exactly as given: no
// shell, standard input from /dev/null, standard error discarded, the child in a process group of
// its own. When the child exits, whatever it left running in its group is killed. A non-zero exit
// code is an answer, not an error; the error texts (for logs, written to follow the program's
// name) are "could not be started: <reason>", "took too long", "was stopped", "gave too much
// output" and "was killed by signal N". On time-out, stop or too much output the whole group is
// killed with SIGKILL. The child is always reaped and no descriptor of ours leaks into it.
// Safe to call from several threads at once; blocks the calling thread.
std::expected<ProcessOutput, std::string> run_process(std::span<const std::string> argv, ProcessLimits limits = {},
                                                      std::stop_token stop = {});

} // namespace nortavine
