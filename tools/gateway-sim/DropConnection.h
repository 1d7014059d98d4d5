#pragma once

// Ends the connection of the request being handled without any answer. The HTTP library does
// not hand its socket to handlers, so the socket is found by its two loopback ports.
// Returns false where that is not possible.
bool DropConnection(int localPort, int remotePort);
