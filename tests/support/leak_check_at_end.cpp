// The leak check of a sanitizer build, run once every test of the program has ended, while the
// process is still whole, instead of at its exit.
//
// At exit the check runs last of all, from the sanitizer runtime's own destructor: by then every
// library's destructors have run, GLVND has unloaded Mesa (and LLVM with it), and threads that
// libmpv, Mesa or Qt started may be ending while the check stops the world. Its tracer then reads
// stacks and thread-local blocks that are going away and dies ("Tracer caught signal 11"), failing
// a program whose tests all passed. Here the programs' own objects are gone (each test tears down
// its players, hosts and windows), what libraries keep for the whole process is still reachable,
// and their threads sit idle. The check at exit then does not run a second time.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class LeakCheckAtEnd final : public ::testing::Environment {
public:
    void TearDown() override {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_do_leak_check();
#endif
    }
};

[[maybe_unused]] const auto* const kLeakCheckAtEnd = ::testing::AddGlobalTestEnvironment(new LeakCheckAtEnd);

} // namespace
