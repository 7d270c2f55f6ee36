#pragma once
#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brevant {

/// How long one download may take, when it must be shorter than usual.
struct DownloadLimits {
    /// Silence after which the site is given up; 0 means the transfer timeout.
    int silenceMs = 0;
    /// A hard end, however much the site sends; an end already passed fails at once.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
};

/// Downloads one https:// address into a file, blocking in a local event loop and
/// reporting the bytes received so far. Anything else than https (http:// included)
/// fails without a connection being made; certificates are checked by the platform's
/// rules (or the trust given in tls); a redirect to a less safe scheme is refused.
class UrlDownloader {
public:
    using Progress = std::function<void(qint64 bytesReceived)>;

    UrlDownloader(int transferTimeoutMs, std::optional<QSslConfiguration> tls);
    ~UrlDownloader();

    /// True when the server answered with success and the whole body is in file. On
    /// failure the file is left as it was (the body is written to a temporary file that
    /// replaces it only at the end) and *error says why.
    bool download(const QString& address, const QString& file, const Progress& progress,
                  QString* error = nullptr, const DownloadLimits& limits = {});

    /// Whether the site of the last download gave any HTTP answer (a 404 is one); false
    /// when it could not be reached, never answered or was given up for time.
    bool siteAnswered() const { return m_siteAnswered; }
    /// Whether the last download was ended by its deadline.
    bool reachedDeadline() const { return m_reachedDeadline; }

    /// Whether an address may be downloaded at all: a valid https:// URL with a host.
    static bool isAllowedAddress(const QString& address);

private:
    int m_timeoutMs;
    bool m_siteAnswered = false;
    bool m_reachedDeadline = false;
    std::optional<QSslConfiguration> m_tls;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace brevant
