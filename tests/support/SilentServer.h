#pragma once
// A server address behind a firewall that drops packets, made local for tests.
#include <atomic>
#include <chrono>
#include <thread>

namespace brevant::test {

/// Takes TCP connections on 127.0.0.1 (on a thread of its own, so it accepts however
/// busy the test's thread is) and never says a word. It keeps what it took for at
/// most `lifetime`, which bounds a test whose client would otherwise wait for ever.
class SilentServer {
public:
    explicit SilentServer(std::chrono::seconds lifetime);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    /// The port it listens on; 0 when it could not listen.
    int port() const { return m_port; }
    /// Connections taken so far.
    int connections() const { return m_connections; }
    /// Whether a client hung up before the server's lifetime ended (waits up to a few
    /// seconds for the server's thread to notice).
    bool clientHungUp() const;

private:
    void serve(std::chrono::seconds lifetime);

    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_hungUp{false};
};

} // namespace brevant::test
