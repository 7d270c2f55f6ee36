#pragma once
// Prepares the pictures of the next models on worker threads while the run writes the
// current model, so both cores work: decoding a large JPEG runs on one thread whatever
// the imaging library is told. The run still stores every picture itself, in model
// order, so statements and log lines come out as in a plain one-by-one run.
#include "Pictures.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace brevant {

class PicturePrefetcher {
public:
    using Prepare = std::function<PreparedPicture(const QString& file)>;

    /// workers threads (0: everything is prepared in take()); quality and area as for
    /// preparePicture.
    PicturePrefetcher(int workers, int qualityIndex, int maxArea);
    /// The same with the preparation given (a test can hold a worker in it).
    PicturePrefetcher(int workers, Prepare prepare);
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher&) = delete;
    PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

    /// Queues the picture of model position seq. Each seq at most once.
    void submit(int seq, const QString& file);
    /// The prepared picture of seq: waits for a queued one or one being prepared (also
    /// after a drop), prepares it here when no worker holds it.
    PreparedPicture take(int seq, const QString& file);
    /// Called every few tens of milliseconds while take() waits for a worker (a large
    /// photo takes longer than the window may go without repainting).
    void setWhileWaiting(std::function<void()> pulse) { m_whileWaiting = std::move(pulse); }
    /// Forgets a queued picture that turned out not to be needed; one being prepared is
    /// thrown away when it is done, unless take() asks for it first.
    void drop(int seq);
    /// Pictures queued or prepared and not yet taken or dropped.
    int inFlight() const;

private:
    struct Job {
        int seq;
        QString file;
    };
    void workerLoop();

    std::function<void()> m_whileWaiting;
    const Prepare m_prepare;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // workers: a job or the end
    std::condition_variable m_ready; // run: a result
    std::deque<Job> m_queue;
    std::map<int, PreparedPicture> m_done;
    std::map<int, bool> m_known; // seq → still wanted
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    int m_savedConcurrency = 0;
};

} // namespace brevant
