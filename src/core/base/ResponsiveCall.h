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
// true first (false). It never reports work finished that has not: once the program is
// quitting, local loops end at once, and the wait then simply blocks until the work ends. Without a running event loop of its own the caller still gets its events
// handled: a call that ends within a few milliseconds is simply awaited, yielding first and then
// sleeping (the thread's pending events are then handled every few calls); a longer one spins
// a local loop here.
bool RunOffThread(std::function<void()> work, const StopCheck& stop = {});

// Runs work on a pooled thread without waiting for it (work must own what it touches).
void StartOffThread(std::function<void()> work);

// Waits, the way RunOffThread does, for work that already runs on a thread of its own: done
// tells whether it has finished (cheap, called often), block waits for it to finish and is run
// on a worker thread while the calling thread keeps handling its events. False when stop ended
// the wait before the work finished.
bool AwaitResponsive(const std::function<bool()>& done, std::function<void()> block,
                     const StopCheck& stop = {});

// Waits ms milliseconds while the calling thread's events keep being handled. Returns false
// when stop ended the wait early.
bool WaitResponsive(int ms, const StopCheck& stop = {});

class QObject;

// Runs a blocking call on a thread of its own and hands its result to done on the thread of
// context (the user-interface thread for a window), so the window keeps repainting meanwhile
// without waiting in place.
//
// work must not touch the window or AppState: give it copies (a GatewayClient made with
// GatewayServer::Current(), the account values). When context is destroyed before the call
// ends, done is not called; the thread still ends on its own and releases itself.
void RunInBackground(QObject* context, std::function<int()> work,
                     std::function<void(int)> done);
