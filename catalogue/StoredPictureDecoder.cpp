/*
 * Requests wait in a deque guarded by m_mutex. request() appends at the back and drops the oldest
 * once more than m_maxWaiting wait. The worker thread, started in the constructor, always takes
 * the newest from the back. It reads the bytes from a file or from the catalogue, decodes them
 * into the requested box and calls the delivery on its own thread. The destructor sets m_stop and
 * empties the queue under the lock, then wakes and joins the worker.
 */
#include "StoredPictureDecoder.h"

#include "CatalogueDatabase.h"
#include "CatalogueReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace brevant {

QImage decodePictureInto(const QByteArray& bytes, const QSize& box, QSize* original) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (original) *original = size;
    // Scales only when the picture exceeds the box in width or height, so smaller pictures keep
    // their own size: 4000x3000 into 400x400 gives 400x300, while 10000x1 into 100x100 would give
    // 100x0 without expandedTo's 1x1 floor.
    if (size.isValid() && box.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

StoredPictureDecoder::StoredPictureDecoder(QString cataloguePath, Delivery delivery, int maxWaiting)
    : m_path(std::move(cataloguePath)), m_delivery(std::move(delivery)), m_maxWaiting(maxWaiting) {
    // Started last in the constructor body, after every member work() reads has been initialised.
    m_thread = std::thread([this] { work(); });
}

StoredPictureDecoder::~StoredPictureDecoder() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // A decode already under way still finishes, but the stop check after it skips its
        // delivery.
        m_waiting.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void StoredPictureDecoder::request(Request request) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.push_back(std::move(request));
        while (int(m_waiting.size()) > m_maxWaiting) m_waiting.pop_front();
    }
    m_wake.notify_one();
}

void StoredPictureDecoder::clearModels() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_waiting, [](const Request& r) { return r.source == Source::Model; });
}

void StoredPictureDecoder::work() {
    // Opened on the first request and closed when the thread ends: a view that shows no
    // picture never opens a second connection.
    CatalogueReader reader;
    for (;;) {
        Request next;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate covers spurious wakeups and requests posted before the worker began
            // waiting.
            m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
            if (m_stop) return;
            next = std::move(m_waiting.back());
            m_waiting.pop_back();
        }
        QByteArray bytes;
        if (next.source == Source::File) {
            QFile file(next.file);
            if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        } else {
            try {
                if (!reader.isOpen()) reader.open(m_path, nullptr);
                // When the reader stays closed the bytes stay empty, and a null image is
                // delivered.
                if (reader.isOpen()) bytes = next.source == Source::Logo ? reader.logo() : reader.picture(next.rowid);
            } catch (const SqlError&) {
                // A picture that cannot be read shows as none; the view goes on.
            }
        }
        QSize original;
        // Empty bytes (unreadable file, no row, failed read) skip the decoder and deliver a null
        // image with an invalid original size.
        const QImage image = bytes.isEmpty() ? QImage() : decodePictureInto(bytes, next.box, &original);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Checked again after the decode so that nothing is delivered once the destructor has
            // asked the thread to stop.
            if (m_stop) return;
        }
        m_delivery(next.key, image, original);
    }
}

} // namespace brevant
