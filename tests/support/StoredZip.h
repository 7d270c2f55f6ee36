#pragma once
// A zip archive written in memory with its entries stored as they are: the .xlsx and
// .ods files of the tests and fuzz targets, whose parts are what is under test, without
// a library's writer in the way. Deflated entries (a zip bomb) are made with libzip.
#include <QByteArray>
#include <QList>
#include <QPair>

#include <array>
#include <cstdint>

namespace brevant::test {

inline quint32 crc32Of(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : bytes) c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

/// The bytes of a zip archive holding the entries, in order, uncompressed.
inline QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray out, directory;
    const auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [](QByteArray& b, quint32 v) {
        for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    for (const auto& [name, data] : entries) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(data);
        u32(out, 0x04034b50);
        u16(out, 20); u16(out, 0x0800); u16(out, 0); u16(out, 0); u16(out, 0x21);
        u32(out, crc); u32(out, quint32(data.size())); u32(out, quint32(data.size()));
        u16(out, quint16(name.size())); u16(out, 0);
        out.append(name).append(data);
        u32(directory, 0x02014b50);
        u16(directory, 20); u16(directory, 20); u16(directory, 0x0800); u16(directory, 0); u16(directory, 0);
        u16(directory, 0x21);
        u32(directory, crc); u32(directory, quint32(data.size())); u32(directory, quint32(data.size()));
        u16(directory, quint16(name.size())); u16(directory, 0); u16(directory, 0); u16(directory, 0); u16(directory, 0);
        u32(directory, 0); u32(directory, offset);
        directory.append(name);
    }
    const quint32 start = quint32(out.size());
    out.append(directory);
    u32(out, 0x06054b50);
    u16(out, 0); u16(out, 0);
    u16(out, quint16(entries.size())); u16(out, quint16(entries.size()));
    u32(out, quint32(directory.size())); u32(out, start);
    u16(out, 0);
    return out;
}

/// The parts of a one-sheet .xlsx around the given sheet, shared strings and styles
/// (each left out when empty).
inline QByteArray xlsxWith(const QByteArray& sheet, const QByteArray& sharedStrings = {}, const QByteArray& styles = {}) {
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.isEmpty()) rels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"/xl/styles.xml\"/>";
    rels += "</Relationships>";
    QList<QPair<QByteArray, QByteArray>> parts{
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"" + rel + "\"><sheets><sheet name=\"Foglio1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    if (!sharedStrings.isEmpty()) parts.append({"xl/sharedStrings.xml", sharedStrings});
    if (!styles.isEmpty()) parts.append({"xl/styles.xml", styles});
    return storedZip(parts);
}

/// The parts of a one-sheet .ods around the given content and styles.
inline QByteArray odsWith(const QByteArray& content, const QByteArray& styles = {}) {
    QList<QPair<QByteArray, QByteArray>> parts{
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml", content},
    };
    if (!styles.isEmpty()) parts.append({"styles.xml", styles});
    return storedZip(parts);
}

} // namespace brevant::test
