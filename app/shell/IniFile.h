#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace brevant {

/// An INI file with the semantics of the Windows private-profile routines: reading a
/// key finds its first occurrence in the section; writing a key updates that line in
/// place, or appends the key at the end of its section (creating the section at the
/// end of the file when missing); every other line stays byte for byte. Values are
/// never split, unquoted or reordered.
class IniFile {
public:
    /// Loads the file; a missing file is an empty one. Returns false and sets error
    /// when the file exists but cannot be read.
    bool load(const QString& path, QString* error);
    /// Text of key in section, or nullopt when absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    /// Writes the file back (system encoding). Returns false and sets error on failure.
    bool save(QString* error) const;
    QString path() const { return m_path; }

private:
    QString m_path;
    std::vector<QByteArray> m_lines; // without line ends
    QByteArray m_eol = "\r\n";
    bool m_endsWithEol = true;
};

} // namespace brevant
