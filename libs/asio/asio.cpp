// Asio's own functions (its schedulers, reactors, error categories, executors), compiled once
// for the whole program. Every other file sees only their declarations (ASIO_SEPARATE_COMPILATION),
// so it no longer compiles its own copy of them.
//
// A standard header comes first, as in every other file (their precompiled header starts with
// the standard library): Asio picks its allocation functions by what the standard library has
// declared by then (aligned_alloc), and its inline aligned_new and aligned_delete must be the
// same pair here as everywhere else.
#include <cstddef>

#include <asio/impl/src.hpp>
