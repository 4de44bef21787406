// Marks for ThreadSanitizer where Qt hands our work or our objects from one thread to another.
//
// Qt is not built with ThreadSanitizer: its own locks and atomics (the event queue, a signal's
// list of connections, the render loop holding the UI thread while the render thread reads the
// items, a thread's wait) are invisible to it, so what we write on one side and read on the
// other looks like a race. The marks say where Qt orders the two sides: a release where one
// side is done, an acquire where the other begins, on the same address. They are there only in
// the ThreadSanitizer build (the compiler defines __SANITIZE_THREAD__ with -fsanitize=thread);
// in every other build they are nothing and a marked function is the function itself.
//
// A mark states what Qt guarantees; it never stands in for a lock of ours: data that two of our
// threads share is guarded by our own mutexes and atomics, which ThreadSanitizer sees.
#pragma once

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// In ThreadSanitizer's runtime, not declared by its header in this compiler.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace nortavine::desktop::thread_marks {

// This side is done with what `token` stands for; the next acquire of `token` sees all of it.
inline void release([[maybe_unused]] const void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#endif
}

// This side begins after every release of `token` so far.
inline void acquire([[maybe_unused]] const void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// One side's turn with an object Qt hands back and forth (an item the render thread reads while
// the UI thread waits): an acquire now and a release when the scope ends.
class Turn {
public:
    explicit Turn(const void* token) : token_(token) { acquire(token_); }
    ~Turn() { release(token_); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    const void* token_;
};

// The span in which this thread's reads and writes are not recorded: for the objects Qt itself
// allocates and fills to hand something over, which are read and freed inside Qt.
class LookAway {
public:
#if defined(__SANITIZE_THREAD__)
    LookAway() { __tsan_ignore_thread_begin(); }
    ~LookAway() { __tsan_ignore_thread_end(); }
#else
    LookAway() {}
    ~LookAway() {}
#endif
    LookAway(const LookAway&) = delete;
    LookAway& operator=(const LookAway&) = delete;
};

#if defined(__SANITIZE_THREAD__)
// A function (no arguments) that Qt keeps and calls on another thread: a queued call, or a slot
// connected directly to a signal another thread emits. Qt moves it into the object it keeps; each
// constructor ends with a release on the function's own address, so the last one, into Qt's
// object, covers all the making thread did before. Where it is called its address is known
// without reading it: the acquire comes before the first read of what it holds, and a release
// after the call lets the thread that destroys it (its destructor acquires) see the call's reads.
template <class Function>
class Marked {
public:
    explicit Marked(Function function) : function_(std::move(function)) { release(this); }
    Marked(Marked&& other) noexcept(std::is_nothrow_move_constructible_v<Function>)
        : function_(std::move(other.function_)) {
        release(this);
    }
    Marked(const Marked&) = delete;
    Marked& operator=(const Marked&) = delete;
    Marked& operator=(Marked&&) = delete;
    ~Marked() { acquire(this); }

    void operator()() {
        const Turn turn(this);
        function_();
    }

private:
    Function function_;
};

template <class Function>
Marked<Function> marked(Function function) {
    return Marked<Function>(std::move(function));
}
#else
template <class Function>
Function marked(Function function) {
    return function;
}
#endif

} // namespace nortavine::desktop::thread_marks
