#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace brevant {

/// An INI file with the semantics of the Windows private-profile routines: reading a
/// key finds its first occurrence in the first section of that name (both matched
/// without regard to case); writing a key updates that line in place, or appends the
/// key at the end of its section (creating the section at the end of the file when
/// missing); every other line stays byte for byte. Values are never split, unquoted
/// or reordered. The file is in the system's 8-bit encoding; new lines end in CR LF.
class IniFile {
public:
    /// Whether value() strips the blanks around a value, as the Windows routines do.
    enum class Trim { Yes, No };

    /// Loads the file; a missing file is an empty one. Returns false and sets error
    /// when the file exists but cannot be read (or is unreasonably large).
    bool load(const QString& path, QString* error);
    /// Text of key in section, or nullopt when absent.
    std::optional<QString> value(const QString& section, const QString& key,
                                 Trim trim = Trim::Yes) const;
    /// Sets key in section. Line breaks in value become blanks, so a value can never
    /// add lines of its own to the file.
    void setValue(const QString& section, const QString& key, const QString& value);
    /// Writes the file back (system encoding). Returns false and sets error on failure.
    bool save(QString* error) const;
    QString path() const { return m_path; }
    /// The whole file as it would be written (for tests and diagnostics).
    QByteArray contents() const;

    /// Larger files are refused by load(): a settings file of this size is damaged.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

private:
    struct Line {
        QByteArray text; ///< without its line end
        QByteArray eol;  ///< "\r\n", "\n" or empty for a last line without one
    };
    struct Range {
        std::size_t header; ///< index of the section's header line
        std::size_t end;    ///< one past its last line
    };
    std::optional<Range> findSection(const QString& section) const;
    std::optional<std::size_t> findKey(const Range& range, const QString& key) const;

    QString m_path;
    QByteArray m_bom; ///< a UTF-8 byte-order mark met at the start, kept as it was
    std::vector<Line> m_lines;
};

} // namespace brevant
