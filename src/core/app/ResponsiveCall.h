#pragma once

#include <functional>

// Network calls made from a window run on a worker thread while the window's thread keeps
// handling its events (repaint, dragging, an exit button), so a slow or dead server never
// freezes the window. The caller's own controls decide what may be clicked meanwhile.
//
// stop, when given, is asked every few milliseconds; once it answers true the caller stops
// waiting. The abandoned work still runs to its end on its own thread (a gateway call cannot be
// interrupted, but it is bounded by the HTTP time limits), so it must own everything it
// touches: capture by value or through a shared pointer, never references to the caller's
// locals.
using StopCheck = std::function<bool()>;

// Runs work on a pooled thread and returns when it has finished (true) or when stop answered
// true first (false). Without a running event loop of its own the caller still gets its events
// handled: a call that ends within a few milliseconds is simply awaited, yielding first and then
// sleeping (the thread's pending events are then handled every few calls); a longer one spins
// a local loop here.
bool RunOffThread(std::function<void()> work, const StopCheck& stop = {});

// Waits ms milliseconds while the calling thread's events keep being handled. Returns false
// when stop ended the wait early.
bool WaitResponsive(int ms, const StopCheck& stop = {});
