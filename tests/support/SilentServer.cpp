/*
 * Runs a loopback TCP listener whose serving thread starts in the constructor and is joined in the
 * destructor, accepting clients and discarding whatever they send. The thread records accepted
 * connections and a client's hang-up in atomics that the test's thread reads without locking.
 */
#include "SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace brevant::test {

SilentServer::SilentServer(std::chrono::seconds lifetime) {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // sin_port stays 0, so the system picks a free port and getsockname reads it back; on any
    // failure no thread starts and port() stays 0.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this, lifetime] { serve(lifetime); });
}

SilentServer::~SilentServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_socket >= 0) ::close(m_socket);
}

bool SilentServer::clientHungUp() const {
    // Checks every 10 ms, at most 300 times (about three seconds), and returns as soon as the
    // serving thread flags a hang-up.
    for (int i = 0; i < 300 && !m_hungUp; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_hungUp;
}

void SilentServer::serve(std::chrono::seconds lifetime) {
    const auto end = std::chrono::steady_clock::now() + lifetime;
    std::vector<pollfd> fds{{m_socket, POLLIN, 0}};
    while (!m_stop && std::chrono::steady_clock::now() < end) {
        // The 20 ms poll timeout lets the loop recheck the stop flag and the deadline even when no
        // socket is ready.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept(m_socket, nullptr, nullptr);
            if (c >= 0) {
                fds.push_back({c, POLLIN, 0});
                ++m_connections;
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Whatever the client says goes unanswered; an end of data is its hang-up.
            char buffer[4096];
            if (::read(fds[i].fd, buffer, sizeof buffer) <= 0) {
                m_hungUp = true;
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].fd >= 0) ::close(fds[i].fd);
}

} // namespace brevant::test
