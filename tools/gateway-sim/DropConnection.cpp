/*
 * Finds the socket of one loopback connection among this process's open descriptors by its local
 * and peer ports, then shuts it down both ways so the request gets no answer; on Windows it only
 * reports false.
 */
#include "DropConnection.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

bool DropConnection(int localPort, int remotePort)
{
    rlimit limit{};
    int maxFd = 4096;
    // The scan stops at the soft descriptor limit, capped at 65536; it stays 4096 when the query
    // fails or there is no limit.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        maxFd = int(std::min<rlim_t>(limit.rlim_cur, 65536));
    for (int fd = 3; fd < maxFd; ++fd) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0
            || local.sin_family != AF_INET || ntohs(local.sin_port) != localPort)
            continue;
        sockaddr_in peer{};
        length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0
            || ntohs(peer.sin_port) != remotePort)
            continue;
        // The library then fails to write its answer and closes the socket itself.
        shutdown(fd, SHUT_RDWR);
        return true;
    }
    return false;
}
#else
bool DropConnection(int, int)
{
    return false;
}
#endif
