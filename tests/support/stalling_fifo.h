// A FIFO that nobody writes to, for tests of code that must never wait on one: it is made at the
// given path, and when the test has not let it go within a generous bound, a writer opens and
// closes it again and again until the test does (a blocked open returns, its reads end). A program
// that would wait for ever thus goes on, and the test fails on released() and on what it read.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qel::test {

class StallingFifo {
public:
    static constexpr std::chrono::seconds kBound{120};

    explicit StallingFifo(std::string path) : m_path(std::move(path)) {
        m_made = mkfifo(m_path.c_str(), 0600) == 0;
        if (m_made)
            m_watch = std::thread([this] { watch(); });
    }
    ~StallingFifo() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        if (m_watch.joinable())
            m_watch.join();
    }
    StallingFifo(const StallingFifo&) = delete;
    StallingFifo& operator=(const StallingFifo&) = delete;

    bool made() const { return m_made; }
    // Whether the bound ran out with the test still going: something waited on the FIFO.
    bool released() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_released;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_for(lock, kBound, [this] { return m_done; }))
            return;
        m_released = true;
        while (!m_done) {
            // Fails while no reader waits; a reader that came gets its open back and then the end.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            m_changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; });
        }
    }

    std::string m_path;
    bool m_made = false;
    bool m_done = false;
    bool m_released = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_watch;
};

} // namespace qel::test
