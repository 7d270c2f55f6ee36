#include "TextFile.h"

#include "app/shell/Feedback.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <unicode/ucnv.h>

namespace brevant {

QString ansiCodePageName() { return QStringLiteral("windows-1252"); }

static QString decodeAnsi(const char* data, qsizetype size) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status)) return QString::fromLatin1(data, size);
    QString out(size, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    data, int32_t(size), &status);
    ucnv_close(conv);
    if (U_FAILURE(status)) return QString::fromLatin1(data, size);
    out.truncate(n);
    return out;
}

QString decodeText(const QByteArray& bytes, TextDecoding decoding) {
    const auto starts = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < qsizetype(bom.size())) return false;
        qsizetype i = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(bytes[i++]) != b) return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (decoding == TextDecoding::Utf8) return QString::fromUtf8(bytes);
    if (starts({0xFF, 0xFE})) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (starts({0xFE, 0xFF})) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    return decodeAnsi(bytes.constData(), bytes.size());
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

QStringList readTextLines(const QString& path, TextDecoding decoding) {
    QFileInfo info(path);
    if (info.isDir()) throw UserError(QStringLiteral("Cannot open file \"%1\". Is a directory").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw UserError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()));
    return splitLines(decodeText(bytes, decoding));
}

QByteArray encodeSystem(const QString& text) {
    QStringEncoder e(QStringConverter::System);
    return e(text);
}

QString decodeSystem(const QByteArray& bytes) {
    QStringDecoder d(QStringConverter::System);
    return d(bytes);
}

} // namespace brevant
