#pragma once

#include "osc/OSCPacketDecoder.h"

#include <lo/lo.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace kvtest
{

/**
    A UDP peer on loopback for OSC tests: sends datagrams (liblo encodes them) from a
    source address of the test's choice and receives what is sent to its port.
*/
class OSCTestPeer
{
public:
    explicit OSCTestPeer (const char* sourceAddress = "127.0.0.1", int port = 0)
    {
        fd = socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) port);
        inet_pton (AF_INET, sourceAddress, &a.sin_addr);
        bound = bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a)) == 0;
        socklen_t length = sizeof (a);
        getsockname (fd, reinterpret_cast<sockaddr*> (&a), &length);
        boundPort = ntohs (a.sin_port);
    }

    ~OSCTestPeer()   { close (fd); }

    bool isBound() const noexcept   { return bound; }
    int getPort() const noexcept    { return boundPort; }

    /** Sends raw bytes to 127.0.0.1:port. */
    bool sendBytes (int port, const void* data, size_t size)
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons ((uint16_t) port);
        inet_pton (AF_INET, "127.0.0.1", &to.sin_addr);
        return sendto (fd, data, size, 0, reinterpret_cast<sockaddr*> (&to), sizeof (to)) == (ssize_t) size;
    }

    /** Encodes a liblo message (the peer takes it and frees it) and sends it. */
    bool send (int port, const char* path, lo_message m)
    {
        const auto bytes = serialise (path, m);
        lo_message_free (m);
        return sendBytes (port, bytes.data(), bytes.size());
    }

    static std::vector<char> serialise (const char* path, lo_message m)
    {
        size_t size = 0;
        void* data = lo_message_serialise (m, path, nullptr, &size);
        std::vector<char> bytes (static_cast<char*> (data), static_cast<char*> (data) + size);
        free (data);
        return bytes;
    }

    /** The messages of the next datagram within the time, or none. */
    std::vector<juce::OSCMessage> receive (int timeoutMs = 2000)
    {
        std::vector<juce::OSCMessage> messages;
        pollfd p { fd, POLLIN, 0 };
        if (poll (&p, 1, timeoutMs) <= 0)
            return messages;
        char buffer[65536];
        const auto n = recv (fd, buffer, sizeof (buffer), 0);
        if (n > 0)
            OSCPacketDecoder::decode (buffer, (size_t) n, messages);
        return messages;
    }

    /** Every message received until nothing came for quietMs. */
    std::vector<juce::OSCMessage> receiveAll (int quietMs = 300)
    {
        std::vector<juce::OSCMessage> all;
        for (;;)
        {
            auto next = receive (quietMs);
            if (next.empty())
                return all;
            all.insert (all.end(), next.begin(), next.end());
        }
    }

private:
    int fd = -1;
    bool bound = false;
    int boundPort = 0;
};

} // namespace kvtest
