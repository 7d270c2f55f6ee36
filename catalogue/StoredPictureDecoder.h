#pragma once
// The pictures of a catalogue decoded for a view, on a thread of its own with a
// read-only connection of its own, so that scrolling through 100,000 models never
// waits for a JPEG. The newest request goes first: what the user looks at now matters,
// what scrolled away may be dropped.
#include <QImage>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace brevant {

/// Decodes a picture's bytes at most box large, its proportions kept (a JPEG is
/// decoded at a reduced scale where it can be). A null image for bytes that are no
/// picture. original receives the picture's own size.
QImage decodePictureInto(const QByteArray& bytes, const QSize& box, QSize* original = nullptr);

class StoredPictureDecoder {
public:
    enum class Source {
        Model, ///< IMMAGINE_BLOB of the model with rowid
        Logo,  ///< LOGO_BLOB of the general settings
        File,  ///< a picture file (the splash screens beside the catalogue)
    };
    struct Request {
        qint64 key = 0; ///< handed back with the picture
        Source source = Source::Model;
        qint64 rowid = 0;
        QString file;
        QSize box;
    };
    /// A decoded picture (null when there is none or it cannot be read), called on the
    /// decoder's thread.
    using Delivery = std::function<void(qint64 key, const QImage& image, QSize original)>;

    /// maxWaiting: requests beyond it drop the oldest waiting one.
    StoredPictureDecoder(QString cataloguePath, Delivery delivery, int maxWaiting = 64);
    /// Stops the thread, which closes its connection.
    ~StoredPictureDecoder();
    StoredPictureDecoder(const StoredPictureDecoder&) = delete;
    StoredPictureDecoder& operator=(const StoredPictureDecoder&) = delete;

    void request(Request request);
    /// Forgets the models' pictures not yet started (another category was chosen).
    void clearModels();

private:
    void work();

    const QString m_path;
    const Delivery m_delivery;
    const int m_maxWaiting;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_waiting; ///< the newest at the back
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace brevant
