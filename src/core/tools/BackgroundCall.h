#pragma once

#include <functional>

class QObject;

// Runs a blocking gateway call on a thread of its own and hands its result to done on the
// thread of context (the user-interface thread for a window), so the window keeps repainting
// while the gateway answers.
//
// work must not touch the window or AppState: give it copies (a GatewayClient made with
// GatewayServer::Current(), the account values). When context is destroyed before the call
// ends, done is not called; the thread still ends on its own and releases itself.
void RunInBackground(QObject* context, std::function<int()> work,
                     std::function<void(int)> done);
