#pragma once
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brevant {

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
                  QString* error = nullptr);

    /// Whether an address may be downloaded at all: a valid https:// URL with a host.
    static bool isAllowedAddress(const QString& address);

private:
    int m_timeoutMs;
    std::optional<QSslConfiguration> m_tls;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace brevant
