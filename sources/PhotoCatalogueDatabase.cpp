/*
 * Connects to the photo-catalogue database through an ordered list of client choices and runs
 * parameterised reads on it. connectDatabase tries each client in turn: it loads one of the
 * client's library names, then attaches, and keeps the first attachment that succeeds. Load and
 * attach failures go to the feedback log. query needs a live attachment; it turns ":NAME"
 * parameters into positional ones and binds values to them by name.
 */
#include "PhotoCatalogueDatabase.h"

#include "core/Feedback.h"
#include "core/KeepAlive.h"
#include "sources/FirebirdClient.h"

#include <QCoreApplication>

namespace brevant {

// Each entry lists library names tried until one loads, plus the embedded flag given to the
// attach. connectDatabase goes through the entries in this order.
std::vector<PhotoCatalogueClient> defaultPhotoCatalogueClients() {
    // InterBase's Linux client has been called libgds.so since the Borland days; a
    // Firebird client installed under that name (a common compatibility link) works
    // here too. Firebird's own client follows, then the engine in-process.
    return {
        {{QStringLiteral("libgds.so"), QStringLiteral("libgds.so.0")}, false},
        {{QStringLiteral("libfbclient.so.2")}, false},
        {{QStringLiteral("libfbclient.so.2")}, true},
    };
}

PhotoCatalogueDatabase::PhotoCatalogueDatabase(std::vector<PhotoCatalogueClient> clients)
    : m_clients(std::move(clients)) {}

PhotoCatalogueDatabase::~PhotoCatalogueDatabase() = default;

// m_connectedClient -1 means no client is attached.
void PhotoCatalogueDatabase::disconnect() {
    m_attachment.reset();
    m_connectedClient = -1;
}

bool PhotoCatalogueDatabase::isConnected() const { return m_attachment && m_attachment->isAttached(); }

bool PhotoCatalogueDatabase::connectDatabase(const PhotoCatalogueLogin& login, Feedback& feedback) {
    // Any earlier attachment is dropped first, so a failed connect leaves the object disconnected.
    disconnect();
    for (int attempt = 0; attempt < int(m_clients.size()); ++attempt) {
        feedback.setStatusText(QCoreApplication::translate("brevant::PhotoCatalogueLoader", "Connection to Orvex' Interbase database"));
        const PhotoCatalogueClient& client = m_clients[size_t(attempt)];

        FirebirdClientLibrary* library = nullptr;
        QStringList loadErrors;
        for (const QString& name : client.libraryNames) {
            QString error;
            library = FirebirdClientLibrary::load(name, &error);
            if (library) break;
            loadErrors << error;
        }
        // When none of a client's names loads, all its load errors are logged, one per line, and
        // the next client is tried.
        if (!library) {
            feedback.logLine(loadErrors.join(QLatin1Char('\n')));
            continue;
        }

        FirebirdAttachOptions options;
        options.database = login.database;
        options.user = login.userName;
        options.password = login.password;
        options.embedded = client.embedded;
        options.connectTimeoutSeconds = m_connectTimeoutSeconds;
        QString error;
        std::unique_ptr<FirebirdAttachment> attachment;
        // The attach may wait on the network for seconds. The window is drawn meanwhile
        // but takes no input, so no second action can start.
        runKeepingAlive([&] { attachment = FirebirdAttachment::attach(*library, options, &error); },
                        letEventsThrough(QEventLoop::ExcludeUserInputEvents));
        // Assigned even when the attach gave null, so after a failed attempt isConnected is false.
        m_attachment = std::move(attachment);
        if (m_attachment) {
            // The index of the client that attached, within m_clients.
            m_connectedClient = attempt;
            return true;
        }
        feedback.logLine(error);
    }
    return false;
}

QueryRows PhotoCatalogueDatabase::query(const QString& sql,
                                        const std::vector<std::pair<QString, QVariant>>& params) {
    if (!isConnected()) throw SourceError(QStringLiteral("Database not connected"));
    const PositionalStatement statement = translateNamedParameters(sql);
    std::vector<QVariant> values;
    values.reserve(size_t(statement.names.size()));
    // For each positional name in order, the first parameter whose key matches, with or without a
    // leading colon and ignoring case, is taken. With names ID, LCID and params {":lcid", 2},
    // {"id", 5}, values become [5, 2].
    for (const QString& name : statement.names) {
        const QVariant* found = nullptr;
        for (const auto& [key, value] : params) {
            const QStringView bare = key.startsWith(QLatin1Char(':')) ? QStringView(key).mid(1) : QStringView(key);
            if (bare.compare(name, Qt::CaseInsensitive) == 0) {
                found = &value;
                break;
            }
        }
        // A missing value throws before the statement runs; parameters that no name uses are
        // ignored.
        if (!found) throw SourceError(QStringLiteral("No value for parameter :%1").arg(name));
        values.push_back(*found);
    }
    return m_attachment->select(statement.sql, values);
}

} // namespace brevant
