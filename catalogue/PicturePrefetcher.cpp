// The imaging headers come first: glib names a member "signals", which Qt defines as a macro.
#include <vips/vips.h>

#include "PicturePrefetcher.h"

#include "core/KeepAlive.h"

namespace brevant {

PicturePrefetcher::PicturePrefetcher(int workers, int qualityIndex, int maxArea)
    : PicturePrefetcher(workers, [qualityIndex, maxArea](const QString& file) {
          return preparePicture(file, qualityIndex, maxArea);
      }) {}

PicturePrefetcher::PicturePrefetcher(int workers, Prepare prepare) : m_prepare(std::move(prepare)) {
    if (workers <= 0) return;
    // One thread per picture inside the library: the parallelism comes from several
    // pictures at once, and more threads per picture would only compete for the cores.
    m_savedConcurrency = vips_concurrency_get();
    vips_concurrency_set(1);
    for (int i = 0; i < workers; ++i) m_threads.emplace_back([this] { workerLoop(); });
}

PicturePrefetcher::~PicturePrefetcher() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
    if (m_savedConcurrency > 0) vips_concurrency_set(m_savedConcurrency);
}

void PicturePrefetcher::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        PreparedPicture picture = m_prepare(job.file);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_known.find(job.seq);
            if (it != m_known.end() && it->second) m_done[job.seq] = std::move(picture);
            else m_known.erase(job.seq);
        }
        m_ready.notify_all();
    }
    // Threads the library did not create must hand back its per-thread buffers.
    vips_thread_shutdown();
}

void PicturePrefetcher::submit(int seq, const QString& file) {
    if (m_threads.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_known.count(seq)) return;
        m_known[seq] = true;
        m_queue.push_back({seq, file});
    }
    m_wake.notify_one();
}

PreparedPicture PicturePrefetcher::take(int seq, const QString& file) {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (auto known = m_known.find(seq); known != m_known.end()) {
            // Wanted after all, also when a drop let it go while a worker prepares it:
            // the worker now keeps what it prepares.
            known->second = true;
            // Still queued: it goes first, and the wait below keeps the window drawing.
            // Preparing it here instead would hold the window for as long as a photo
            // takes, and gain nothing while both workers keep the cores busy.
            for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
                if (it->seq == seq) {
                    if (it != m_queue.begin()) {
                        Job job = std::move(*it);
                        m_queue.erase(it);
                        m_queue.push_front(std::move(job));
                    }
                    break;
                }
            }
            // Until the picture is there, or nobody holds the job any more (then it is
            // prepared here): a wait for a result that no worker brings cannot happen.
            waitKeepingAlive(
                lock, m_ready, [&] { return m_done.count(seq) > 0 || m_known.count(seq) == 0; }, m_whileWaiting);
            if (auto done = m_done.find(seq); done != m_done.end()) {
                PreparedPicture picture = std::move(done->second);
                m_done.erase(done);
                m_known.erase(seq);
                return picture;
            }
        }
    }
    return m_prepare(file);
}

void PicturePrefetcher::drop(int seq) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_known.find(seq);
    if (it == m_known.end()) return;
    for (auto q = m_queue.begin(); q != m_queue.end(); ++q) {
        if (q->seq == seq) {
            m_queue.erase(q);
            m_known.erase(it);
            return;
        }
    }
    if (m_done.erase(seq)) m_known.erase(it);
    else it->second = false; // being prepared: the worker throws it away
}

int PicturePrefetcher::inFlight() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_known.size());
}

} // namespace brevant
