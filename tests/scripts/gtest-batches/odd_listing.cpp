#include <cstdio>
#include <cstring>

// Lists one case before any suite's line, then a suite of one case; runs nothing.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--gtest_list_tests") == 0) {
        std::printf("  Orphan\nSuite.\n  Case\n");
    }
    return 0;
}
