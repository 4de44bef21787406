// How work done on another thread (a runtime worker, the player's thread, the game-controller or
// screen-awake thread, an event-bus publisher) reaches a Qt object's thread: a queued call, run
// by that thread's event loop and dropped unrun when the object goes first. Every post across
// threads to the UI thread goes through here.
//
// In the ThreadSanitizer build the call is marked (app/thread_marks.hpp), since Qt's queue
// orders the two threads out of its sight: what the call holds, written on the posting thread,
// is seen as written before it runs. The object Qt allocates for the post, and the call moved
// into it, are filled while ThreadSanitizer looks away: they are read and freed inside Qt's event
// loop, and nothing of ours runs in that span but the moves. In every other build the call is
// Qt's own.
#pragma once

#include "app/thread_marks.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <utility>

namespace nortavine::desktop {

// Queues `step` (no arguments) to run on `receiver`'s thread, from any thread; it is dropped
// unrun when `receiver` is deleted first. False when it could not be queued (no receiver).
template <class Step>
bool post_queued(QObject* receiver, Step step) {
    if (!receiver) return false;
    auto marked = thread_marks::marked(std::move(step));
    const thread_marks::LookAway look_away;
    return QMetaObject::invokeMethod(receiver, std::move(marked), Qt::QueuedConnection);
}

// Queues `step` to run on the UI thread (the application's); false when the application is gone.
template <class Step>
bool post_to_ui_thread(Step step) {
    return post_queued(QCoreApplication::instance(), std::move(step));
}

} // namespace nortavine::desktop
