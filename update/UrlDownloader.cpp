/*
 * Fetches one https address into a file by starting a request and then waiting in a local event
 * loop until the reply finishes. Data is written as it arrives, and progress is reported as it
 * comes. A silence limit is enforced by the request itself, and an overall deadline by a
 * single-shot timer that aborts the reply. The outcome sets siteAnswered and reachedDeadline,
 * which the caller reads after each download.
 */
#include "update/UrlDownloader.h"

#include "core/KeepAlive.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace brevant {

UrlDownloader::UrlDownloader(int transferTimeoutMs, std::optional<QSslConfiguration> tls)
    : m_timeoutMs(transferTimeoutMs), m_tls(std::move(tls)) {}

UrlDownloader::~UrlDownloader() = default;

bool UrlDownloader::isAllowedAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool UrlDownloader::download(const QString& address, const QString& file, const Progress& progress,
                             QString* error, const DownloadLimits& limits) {
    // Resets both flags first, so an early failure never leaves the previous download's values
    // behind.
    m_siteAnswered = false;
    m_reachedDeadline = false;
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!isAllowedAddress(address)) return fail(QStringLiteral("not an https address: ") + address);
    // A positive silenceMs from the limits overrides the configured transfer timeout.
    int silenceMs = limits.silenceMs > 0 ? limits.silenceMs : m_timeoutMs;
    qint64 leftMs = -1;
    if (!limits.deadline.isForever()) {
        leftMs = limits.deadline.remainingTime();
        if (leftMs <= 0) {
            m_reachedDeadline = true;
            return fail(QStringLiteral("no time left for ") + address);
        }
        // When the deadline comes first, it alone ends the download, so the caller
        // learns that its time is up.
        if (leftMs <= silenceMs) silenceMs = 0;
    }

    // QSaveFile writes to a temporary file. Without commit() the target file stays untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());

    // The network manager is created on the first download and reused by later ones.
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(address.trimmed(), QUrl::StrictMode));
    // Redirects are followed except ones from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Always fetches from the network, so a cached version file is never read.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Counts silence from the start, connection and handshake included, so a site
    // that never answers is given up while a slow but moving download goes on.
    if (silenceMs > 0) request.setTransferTimeout(silenceMs);
    if (m_tls) request.setSslConfiguration(*m_tls);

    QNetworkReply* reply = m_network->get(request);
    bool writeFailed = false;
    QObject waiting; // ends the connections below with the wait
    QObject::connect(reply, &QNetworkReply::readyRead, &waiting, [&] {
        const QByteArray chunk = reply->readAll();
        // After the first failed write, later chunks are dropped and the reply is aborted.
        if (!writeFailed && out.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &waiting, [&](qint64 received, qint64) {
        if (progress) progress(received);
    });
    // The silence limit restarts with every byte; the deadline does not.
    bool outOfTime = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &waiting, [&] {
        outOfTime = true;
        reply->abort();
    });
    // The timer takes an int, so a deadline further off than INT_MAX milliseconds is clamped to
    // it.
    if (leftMs > 0) deadline.start(int(std::min<qint64>(leftMs, std::numeric_limits<int>::max())));
    // Everything goes on meanwhile, the update window's input too.
    waitKeepingAlive([reply] { return reply->isFinished(); }, letEventsThrough(QEventLoop::AllEvents));
    deadline.stop();

    // Bytes that arrived after the last readyRead are picked up here.
    const QByteArray rest = reply->readAll();
    if (!writeFailed && !rest.isEmpty() && out.write(rest) != rest.size()) writeFailed = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError networkError = reply->error();
    const QString networkText = reply->errorString();
    delete reply;
    // Any HTTP status counts as an answer, so a 404 sets siteAnswered and then fails at the status
    // check. A timed-out reply never counts as an answer.
    m_siteAnswered = status != 0 && !outOfTime;
    m_reachedDeadline = outOfTime;

    // The order of checks decides the message: the deadline first, then a local write error, then
    // a network error, then a status outside 200–299.
    if (outOfTime) return fail(QStringLiteral("no answer in time from ") + address);
    if (writeFailed) return fail(QStringLiteral("cannot write ") + file + QStringLiteral(": ") + out.errorString());
    if (networkError != QNetworkReply::NoError) return fail(networkText);
    if (status < 200 || status > 299) return fail(QStringLiteral("HTTP status %1").arg(status));
    if (!out.commit()) return fail(out.errorString());
    return true;
}

} // namespace brevant
