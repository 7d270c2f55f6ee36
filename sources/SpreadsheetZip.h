#pragma once
// The zip container of .xlsx and .ods files: its entries read from memory, XML streamed
// as it is inflated, every byte counted against one bound. Small parts and the .ods
// content go through QXmlStreamReader (ZipXmlReader); a workbook's sheet and shared
// strings, tens of MB of XML in a large catalogue, through XmlScanner (ZipXmlStream),
// which reads them several times faster.
#include "sources/XmlScanner.h"

#include <QByteArray>
#include <QByteArrayView>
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
    /// The size an entry says it unpacks to (which a damaged or hostile file may not
    /// keep to); -1 when there is no such entry.
    qint64 claimedSize(const QString& name) const;
    /// A small entry whole, at most maxBytes of it; a null array when there is no such
    /// entry. Throws SpreadsheetError when the entry is damaged or locked.
    QByteArray read(const QString& name, qint64 maxBytes);

    /// Counts bytes inflated, or characters of XML text, against the bound of the file
    /// (maxXmlBytes); throws SpreadsheetError past it.
    void count(qint64 amount);

private:
    friend class ZipXmlReader;
    friend class ZipXmlStream;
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
    int m_depth = 0;
};

/// An XML entry of the archive read by XmlScanner while a thread of its own inflates the
/// next chunks, so that the two share the machine's cores. A UTF-16 entry is read as
/// well, converted as it comes.
class ZipXmlStream {
public:
    /// Throws SpreadsheetError naming missing when the entry is not there.
    ZipXmlStream(SpreadsheetZip& zip, const QString& name, const QString& missing);
    ~ZipXmlStream();
    ZipXmlStream(const ZipXmlStream&) = delete;
    ZipXmlStream& operator=(const ZipXmlStream&) = delete;

    /// Gives the entry's elements and texts to events, up to its end or to stop().
    /// Throws SpreadsheetError when XmlScanner cannot read the XML, when the entry is
    /// damaged or past the bound.
    void parse(XmlEvents& events);
    /// From a handler: the rest of the entry is not needed (and is not checked).
    void stop();

private:
    SpreadsheetZip& m_zip;
    QString m_name;
    zip_file* m_file = nullptr;
    XmlScanner* m_scanner = nullptr;   // while parse() runs
};

} // namespace brevant
