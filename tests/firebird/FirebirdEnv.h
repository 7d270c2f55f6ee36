#pragma once
// Where the test server of tests/firebird/service.sh is, read from the KEY=VALUE lines
// it printed (scripts/test.sh exports them).
#include "sources/PhotoCatalogueDatabase.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (int i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}

namespace brevant::test {

struct FirebirdEnv {
    static bool available() { return !qEnvironmentVariable("BREVANT_FB_DATABASE").isEmpty(); }
    static const char* skipReason() {
        return "BREVANT_FB_DATABASE is not set: start the server with tests/firebird/service.sh "
               "(scripts/test.sh does) and export its output";
    }
    static PhotoCatalogueLogin login() {
        return {qEnvironmentVariable("BREVANT_FB_DATABASE"), qEnvironmentVariable("BREVANT_FB_USER"),
                qEnvironmentVariable("BREVANT_FB_PASSWORD")};
    }
    /// Same schema, no rows.
    static QString emptyDatabase() { return qEnvironmentVariable("BREVANT_FB_EMPTY_DATABASE"); }
    /// A plain path (no server) to a copy of the fixture that the server never opens.
    static QString embeddedDatabase() { return qEnvironmentVariable("BREVANT_FB_EMBEDDED_DATABASE"); }
    /// Folder of the category pictures that the fixture's PATH_RELATIVA_1 columns name.
    static QString pictures() { return qEnvironmentVariable("BREVANT_FB_PICTURES"); }
};

} // namespace brevant::test
