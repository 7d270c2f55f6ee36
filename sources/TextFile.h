#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace brevant {

/// How the bytes of a text file become text.
enum class TextDecoding {
    Utf8,          ///< UTF-8; a UTF-8 byte-order mark is skipped; invalid bytes become U+FFFD
    DetectBom,     ///< a UTF-8 or UTF-16 LE/BE byte-order mark decides; otherwise the 8-bit code page
};

/// The 8-bit code page that files without a byte-order mark are read in. Linux has no
/// ANSI code page; such files come from Windows exports, so they are read as Windows-1252.
QString ansiCodePageName();

/// Decodes bytes in the ANSI code page (through ICU): every byte gives one character.
QString decodeAnsi(const char* data, qsizetype size);

/// Decodes bytes as the decoding says (the 8-bit fallback goes through ICU).
QString decodeText(const QByteArray& bytes, TextDecoding decoding);

/// Splits text into lines at CR LF, LF or CR; a final line break adds no empty line.
QStringList splitLines(const QString& text);

/// The lines of a text as views into it (same rules as splitLines); the text must
/// outlive the views. Saves a string per line when a big file is read once.
std::vector<QStringView> lineViews(QStringView text);

/// Reads and decodes a whole file. Throws UserError naming the file when it cannot be
/// read (missing, a directory, no permission).
QString readTextFile(const QString& path, TextDecoding decoding);

/// Reads a whole file's bytes. Throws UserError naming the file when it cannot be read
/// (missing, a directory, no permission).
QByteArray readFileBytes(const QString& path);

/// The lines of a file's bytes: the same lines as lineViews(decodeText(bytes,
/// decoding)), but a UTF-8 file is decoded one line at a time, so a big file is not
/// held a second time, twice the size, as text.
class TextLines {
public:
    TextLines(QByteArray bytes, TextDecoding decoding);
    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool empty() const { return m_spans.empty(); }
    /// Line i (0 ≤ i < size()); the view is valid until the next call.
    QStringView line(qsizetype i);

private:
    QByteArray m_bytes;
    QString m_text;    // the whole text, when it is not decoded by line
    bool m_byLine = false;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans; // start and length, in bytes or characters
    QString m_current;
};

/// Reads a whole file as lines. Throws UserError naming the file when it cannot be
/// read (missing, a directory, no permission).
QStringList readTextLines(const QString& path, TextDecoding decoding);

/// Encodes text in the system's encoding for the files the program writes (.ini, .log, .tree).
QByteArray encodeSystem(const QString& text);
QString decodeSystem(const QByteArray& bytes);

} // namespace brevant
