// velmora-gateway-sim: see README.md next to this file.
#include "SimOptions.h"
#include "SimServer.h"

#include <cstdio>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#else
#include <csignal>
#include <io.h>
#endif

// Volatile so that the pointer stays in memory even where nothing reads it back: the server lives
// until the process ends on purpose, and the leak checker sees it through this global.
static SimServer* volatile g_server = nullptr;

#ifdef _WIN32
static void OnSignal(int)
{
    if (g_server)
        g_server->Stop();
}
#endif

int main(int argc, char** argv)
{
#ifndef _WIN32
    // A client that hangs up must not kill the simulator with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGTERM and SIGINT are taken by one thread with sigwait, so no handler has to do more
    // than is safe in a signal; every thread started later inherits the blocked mask.
    // A shell starts background jobs with SIGINT ignored, and an ignored signal never reaches
    // sigwait; the simulator is meant to stop on it all the same.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
#endif

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    SimOptions options;
    QString message;
    if (!ParseSimOptions(arguments, &options, &message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 2;
    }

    // Never deleted: the signal and stdin threads may still be inside Stop when Run returns,
    // and nothing of the server needs tearing down at exit (records are flushed per line).
    SimServer& server = *new SimServer(options);
    const int port = server.Start(&message);
    if (port < 0) {
        std::fprintf(stderr, "velmora-gateway-sim: %s\n", qPrintable(message));
        // No thread has seen the server yet, so it can go.
        delete &server;
        return 1;
    }
    g_server = &server;

#ifndef _WIN32
    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    }).detach();
#else
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
#endif
    if (options.exitOnStdinEof) {
        // The demo keeps the write end of this pipe; when the program ends, so does the
        // simulator.
        std::thread([&server] {
            char buffer[256];
            while (read(0, buffer, sizeof buffer) > 0) {
            }
            server.Stop();
        }).detach();
    }

    std::printf("port %d\n", port);
    std::fflush(stdout);
    server.Run();
    return 0;
}
