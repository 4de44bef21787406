// A batch of cases whose cases all passed but some were skipped ends with the exit code that
// NORTAVINE_SKIPPED_EXIT_CODE names (CTest's batches set it, with the same code as the batch's
// SKIP_RETURN_CODE: cmake/GTestBatches.cmake), so CTest shows the batch as Skipped, as it shows
// one skipped case, instead of as Passed. A failure keeps the program's own exit code; a leak is
// found before this (leak_check_at_end.cpp) and ends the program on its own.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class SkippedExitCode final : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        if (!unit.Passed() || unit.skipped_test_count() == 0) {
            return;
        }
        const char* wanted = std::getenv("NORTAVINE_SKIPPED_EXIT_CODE");
        if (wanted == nullptr) {
            return;
        }
        int code = 0;
        const char* end = wanted + std::strlen(wanted);
        const auto [at, error] = std::from_chars(wanted, end, code);
        if (error != std::errc{} || at != end || code <= 0 || code > 255) {
            return;
        }
        std::printf("%d of %d cases skipped; the batch ends with exit code %d (skipped)\n", unit.skipped_test_count(),
                    unit.test_to_run_count(), code);
        std::fflush(stdout);
        std::exit(code);
    }
};

[[maybe_unused]] const bool kSkippedExitCode = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkippedExitCode);
    return true;
}();

} // namespace
