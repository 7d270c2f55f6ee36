#pragma once
#include "sources/QueryRows.h"

#include <QString>
#include <QVariant>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brevant {

/// An error of the photo-catalogue database; its message is the client's error text.
struct SourceError : std::runtime_error {
    explicit SourceError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// The read-only connection to the photo-catalogue database (import type 0), as the
/// category tree and the generation run see it. Text arrives as Unicode.
class PhotoCatalogueConnection {
public:
    virtual ~PhotoCatalogueConnection() = default;
    virtual bool isConnected() const = 0;
    /// Runs a read statement with named parameters (":NAME") bound. Throws SourceError.
    virtual QueryRows query(const QString& sql,
                            const std::vector<std::pair<QString, QVariant>>& params = {}) = 0;
};

} // namespace brevant
