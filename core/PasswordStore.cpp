#include "PasswordStore.h"

#include "KeepAlive.h"

#include <QDir>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

namespace brevant {

namespace {

/// Runs a keyring job to its end or to the time limit. A job that outlives the limit
/// deletes itself whenever it finishes.
PasswordStore::Result runJob(QKeychain::Job* job, int timeoutMs, bool reading) {
    PasswordStore::Result result;
    result.error = QStringLiteral("the system keyring did not answer within %1 seconds").arg(timeoutMs / 1000.0);
    bool finished = false;
    QObject waiting; // ends the connection below when the wait is over, answered or not
    job->setAutoDelete(false);
    // Never fall back to keeping the password in a plain settings file.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    QObject::connect(job, &QKeychain::Job::finished, &waiting, [&](QKeychain::Job* j) {
        finished = true;
        switch (j->error()) {
        case QKeychain::NoError:
            result.status = PasswordStore::Status::Ok;
            result.error.clear();
            if (reading) result.password = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
            break;
        case QKeychain::EntryNotFound:
            // Removing an entry that is not there leaves the store as wanted.
            result.status = reading ? PasswordStore::Status::NotFound : PasswordStore::Status::Ok;
            result.error.clear();
            break;
        default:
            result.status = PasswordStore::Status::Failed;
            result.error = j->errorString().isEmpty() ? QStringLiteral("keyring error %1").arg(int(j->error()))
                                                      : j->errorString();
            break;
        }
    });
    const QDeadlineTimer deadline(timeoutMs);
    job->start();
    waitKeepingAlive([&] { return finished; }, letEventsThrough(QEventLoop::ExcludeUserInputEvents), deadline);
    return result;
}

} // namespace

KeyringPasswordStore::KeyringPasswordStore(const QString& configurationPath, int timeoutMs)
    : m_key(entryName(configurationPath)), m_timeoutMs(timeoutMs) {}

QString KeyringPasswordStore::service() { return QStringLiteral("Brevant Quarzel Data Import Utility"); }

QString KeyringPasswordStore::entryName(const QString& configurationPath) {
    return QDir::cleanPath(QFileInfo(configurationPath).absoluteFilePath());
}

PasswordStore::Result KeyringPasswordStore::read() {
    auto* job = new QKeychain::ReadPasswordJob(service());
    job->setKey(m_key);
    return runJob(job, m_timeoutMs, true);
}

PasswordStore::Result KeyringPasswordStore::write(const QString& password) {
    if (password.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(service());
        job->setKey(m_key);
        return runJob(job, m_timeoutMs, false);
    }
    auto* job = new QKeychain::WritePasswordJob(service());
    job->setKey(m_key);
    job->setTextData(password);
    return runJob(job, m_timeoutMs, false);
}

} // namespace brevant
