#pragma once
// The zip container of .xlsx and .ods files: its entries read from memory, XML streamed
// through QXmlStreamReader as it is inflated, every byte counted against one bound.
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

struct zip;
struct zip_file;

namespace brevant {

class SpreadsheetZip {
public:
    /// Opens the archive held in bytes, which must outlive it. Throws SpreadsheetError
    /// when it is not a readable zip archive.
    SpreadsheetZip(const QByteArray& bytes, qint64 maxXmlBytes);
    /// The archive in a file, read as its entries are (the file is not held in memory).
    SpreadsheetZip(const QString& path, qint64 maxXmlBytes);
    ~SpreadsheetZip();
    SpreadsheetZip(const SpreadsheetZip&) = delete;
    SpreadsheetZip& operator=(const SpreadsheetZip&) = delete;

    /// Whether an entry of that name is there (letter case aside, as part names go).
    bool has(const QString& name) const;
    /// A small entry whole, at most maxBytes of it; a null array when there is no such
    /// entry. Throws SpreadsheetError when the entry is damaged or locked.
    QByteArray read(const QString& name, qint64 maxBytes);

    /// Counts bytes inflated, or characters of XML text, against the bound of the file
    /// (maxXmlBytes); throws SpreadsheetError past it.
    void count(qint64 amount);

private:
    friend class ZipXmlReader;
    zip_file* open(const QString& name);
    qint64 readSome(zip_file* file, char* to, qint64 size, const QString& name);

    zip* m_zip = nullptr;
    qint64 m_max;
    qint64 m_counted = 0;
};

/// An XML entry of the archive, token by token, inflated as the reader needs it.
class ZipXmlReader {
public:
    /// Throws SpreadsheetError naming missing when the entry is not there.
    ZipXmlReader(SpreadsheetZip& zip, const QString& name, const QString& missing);
    ~ZipXmlReader();

    /// The next token; never Invalid: XML that is not well-formed (an entity that
    /// expands past the reader's limit included), a damaged entry or one past the
    /// bound throws SpreadsheetError.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader& xml() { return m_xml; }
    bool atEnd() const { return m_xml.atEnd(); }
    /// The text inside the current element, up to its end tag (nested markup skipped,
    /// its text kept); the reader stands on that end tag afterwards.
    QString elementText();
    void appendElementText(QString& text);
    /// Moves past the end tag of the current element.
    void skipElement();
    /// Moves to the start tag of the next child of the element the reader is in;
    /// false on that element's end tag. A child the caller handles must be read up to
    /// its own end tag (skipElement, elementText) before the next call.
    bool nextChildElement();

private:
    SpreadsheetZip& m_zip;
    QString m_name;
    zip_file* m_file = nullptr;
    QXmlStreamReader m_xml;
    QByteArray m_buffer;
    bool m_eof = false;
    qint64 m_fedWithoutToken = 0;
};

} // namespace brevant
