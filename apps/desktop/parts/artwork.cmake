# Pictures: the address rules, sizes, keys, cache index and load order (core), the loader over
# the shared HTTP client and the runtime's pools, and the image provider behind
# image://artwork/<key> (Qt).
list(APPEND desktop_core_sources core/artwork.hpp core/artwork.cpp)
list(APPEND desktop_core_tests tests/core/artwork_test.cpp)
