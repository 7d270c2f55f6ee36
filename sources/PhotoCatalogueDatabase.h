#pragma once
// The connection to the photo-catalogue database (import type 0): three clients tried
// in turn, then read statements with named parameters for the loader, the category
// tree and the generation run.
#include "sources/PhotoCatalogue.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace brevant {

class Feedback;
class FirebirdAttachment;

/// One way of reaching the database: a client library (the first of the names that
/// loads) and whether it runs the database engine inside this process.
struct PhotoCatalogueClient {
    QStringList libraryNames;
    bool embedded = false;
};

/// The three clients, in the order they are tried: an InterBase-compatible client
/// ("libgds.so"), the Firebird client ("libfbclient.so.2") and the embedded Firebird
/// engine (the same library, forced to its in-process provider).
std::vector<PhotoCatalogueClient> defaultPhotoCatalogueClients();

/// What page 2 gives for the connection.
struct PhotoCatalogueLogin {
    QString database;   // "server_name:path_to_database", passed on unchanged
    QString userName;
    QString password;
};

/// The window's one connection to the photo-catalogue database. It stays connected
/// after a load, for the category tree and the generation run, until the next
/// connectDatabase or disconnect().
class PhotoCatalogueDatabase : public PhotoCatalogueConnection {
public:
    explicit PhotoCatalogueDatabase(std::vector<PhotoCatalogueClient> clients = defaultPhotoCatalogueClients());
    ~PhotoCatalogueDatabase() override;

    /// Disconnects, then tries each client in turn; before each attempt the status
    /// line shows "Connection to Orvex' Interbase database", and a failed attempt
    /// writes the client's error text (or the library loader's) to the run log.
    /// True as soon as one attempt connects; false after every attempt failed. Shows
    /// nothing itself: the caller tells the user.
    ///
    /// A server that takes the connection and never answers is given up after the
    /// connect timeout. Meanwhile the attachment is made on a thread of its own and
    /// this thread keeps processing paint and timer events (never user input, so
    /// nothing else can be started), so the window stays drawn.
    bool connectDatabase(const PhotoCatalogueLogin& login, Feedback& feedback);
    void disconnect();

    /// Seconds each attempt gives a server to answer (15 unless set).
    void setConnectTimeout(int seconds) { m_connectTimeoutSeconds = seconds; }
    int connectTimeout() const { return m_connectTimeoutSeconds; }

    bool isConnected() const override;
    /// Position in the client list of the client that connected; -1 when not connected.
    int connectedClient() const { return m_connectedClient; }

    /// Runs a read statement; ":NAME" placeholders (outside literals and comments) are
    /// bound from params by name without regard to case, with or without the colon.
    /// Throws SourceError when not connected, when a placeholder has no value, or
    /// with the client's error text.
    QueryRows query(const QString& sql,
                    const std::vector<std::pair<QString, QVariant>>& params = {}) override;

private:
    std::vector<PhotoCatalogueClient> m_clients;
    std::unique_ptr<FirebirdAttachment> m_attachment;
    int m_connectedClient = -1;
    int m_connectTimeoutSeconds = 15;
};

} // namespace brevant
