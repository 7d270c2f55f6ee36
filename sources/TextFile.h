#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace brevant {

/// How the bytes of a text file become text.
enum class TextDecoding {
    /// UTF-8; a UTF-8 byte-order mark is skipped. Without that mark, a line that is not
    /// valid UTF-8 is read in the 8-bit code page: Windows programs save CSV files in
    /// it, and such a file differs from UTF-8 only on its lines with accented letters.
    /// With the mark, invalid bytes become U+FFFD.
    Utf8,
    DetectBom,     ///< a UTF-8 or UTF-16 LE/BE byte-order mark decides; otherwise the 8-bit code page
};

/// The 8-bit code page that files without a byte-order mark are read in. Linux has no
/// ANSI code page; such files come from Windows exports, so they are read as Windows-1252.
QString ansiCodePageName();

/// Decodes bytes in the 8-bit code page (through ICU).
QString decodeAnsi(QByteArrayView bytes);

/// Decodes bytes as the decoding says. ansiLines, when given, receives the number of
/// lines that TextDecoding::Utf8 read in the 8-bit code page.
QString decodeText(const QByteArray& bytes, TextDecoding decoding, qsizetype* ansiLines = nullptr);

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
    /// Lines cut already: utf8 holds them, spans give the start and length in bytes of
    /// each one (a spreadsheet's rows, whose fields may hold line breaks).
    TextLines(QByteArray utf8, std::vector<std::pair<qsizetype, qsizetype>> spans);
    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool empty() const { return m_spans.empty(); }
    /// Line i (0 ≤ i < size()); the view is valid until the next call.
    QStringView line(qsizetype i) { return line(i, m_current); }
    /// The same, decoded where needed into scratch, so that several threads can read
    /// lines at once, each with a scratch of its own; valid until scratch changes.
    QStringView line(qsizetype i, QString& scratch) const;
    /// How many lines TextDecoding::Utf8 reads in the 8-bit code page, because they
    /// are not valid UTF-8.
    qsizetype ansiLineCount() const { return m_ansiLineCount; }

private:
    QByteArray m_bytes;
    QString m_text;    // the whole text, when it is not decoded by line
    bool m_byLine = false;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans; // start and length, in bytes or characters
    QString m_current;
    std::vector<bool> m_ansi;   // per line, when some line is read in the 8-bit code page
    qsizetype m_ansiLineCount = 0;
};

/// Reads a whole file as lines. Throws UserError naming the file when it cannot be
/// read (missing, a directory, no permission).
QStringList readTextLines(const QString& path, TextDecoding decoding);

/// Encodes text in the system's encoding for the files the program writes (.ini, .log, .tree).
QByteArray encodeSystem(const QString& text);

} // namespace brevant
