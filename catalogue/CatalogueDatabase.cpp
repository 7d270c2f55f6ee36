#include "CatalogueDatabase.h"

namespace brevant {

CatalogueDatabase::CatalogueDatabase(Feedback& feedback) : CatalogueConnection(feedback), m_file(feedback) {}

CatalogueDatabase::~CatalogueDatabase() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; close() reports its own problems. A copy the disk
        // did not take whole is not left behind.
        discard();
    }
}

void CatalogueDatabase::openStaged(const QString& path, const QString& seedFile) {
    closeConnection();
    const QString work = m_file.stage(path, seedFile);
    open(work);
    applyRunSettings();
}

void CatalogueDatabase::close() {
    closeConnection();
    m_file.unlock();
}

void CatalogueDatabase::closeConnection() {
    if (!isOpen()) return;
    CatalogueConnection::close();
    m_file.publish();
}

void CatalogueDatabase::discard() {
    CatalogueConnection::discard();
    m_file.discard();
    m_file.unlock();
}

void CatalogueDatabase::closeBeforeHalt() {
    if (m_file.isStaged()) discard();
    else close();
}

bool CatalogueDatabase::vacuumWorkCopy(SqlMode mode) {
    if (!isWorkCopy()) throw SqlError(QStringLiteral("Database is not open"));
    if (!vacuumInto(m_file.freshReplacement(), mode)) return false;
    CatalogueConnection::close();
    m_file.replaceWorkCopy();
    // The reopened copy is still the work copy: only publishing or discarding ends it.
    open(m_file.workCopy());
    applyRunSettings();
    return true;
}

} // namespace brevant
