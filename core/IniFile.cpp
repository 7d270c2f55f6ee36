#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace brevant {

namespace {

// The file's own byte-order mark is taken off when it is read. A U+FEFF at the start
// of a name or value is a character of it, which the plain conversion would drop: a
// value written back would then read differently from what was written.
QString decoded(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmed(const QByteArray& bytes) {
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && isBlank(bytes[from])) ++from;
    while (to > from && isBlank(bytes[to - 1])) --to;
    return bytes.mid(from, to - from);
}

QString trimmedText(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == QLatin1Char(' ') || text[from] == QLatin1Char('\t'))) ++from;
    while (to > from && (text[to - 1] == QLatin1Char(' ') || text[to - 1] == QLatin1Char('\t'))) --to;
    return text.mid(from, to - from);
}

/// The name in a "[name]" line, or nullopt when the line is no section header.
std::optional<QString> sectionHeader(const QByteArray& line) {
    const QByteArray t = trimmed(line);
    if (!t.startsWith('[')) return std::nullopt;
    qsizetype close = t.indexOf(']');
    if (close < 0) close = t.size();
    return decoded(trimmed(t.mid(1, close - 1)));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

} // namespace

bool IniFile::load(const QString& path, QString* error) {
    m_path = path;
    m_bom.clear();
    m_lines.clear();
    const QFileInfo info(path);
    if (!info.exists()) return true;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("Cannot read the configuration file \"%1\": %2")
                         .arg(path, info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        }
        return false;
    }
    if (file.size() > kMaxFileSize) {
        if (error) {
            *error = QStringLiteral("Cannot read the configuration file \"%1\": it is too large (%2 bytes)")
                         .arg(path)
                         .arg(file.size());
        }
        return false;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("Cannot read the configuration file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // A file saved by an editor as UTF-8 with a byte-order mark would otherwise hide
    // its first section header.
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = data.left(3);
        data.remove(0, 3);
    }
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0) {
            m_lines.push_back({data.mid(pos), QByteArray()});
            break;
        }
        qsizetype end = nl;
        if (end > pos && data[end - 1] == '\r') --end;
        m_lines.push_back({data.mid(pos, end - pos), data.mid(end, nl + 1 - end)});
        pos = nl + 1;
    }
    return true;
}

std::optional<IniFile::Range> IniFile::findSection(const QString& section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionHeader(m_lines[i].text);
        if (!name || !sameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && !sectionHeader(m_lines[end].text)) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::findKey(const Range& range, const QString& key) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const QByteArray& text = m_lines[i].text;
        const qsizetype eq = text.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray name = trimmed(text.left(eq));
        if (!name.isEmpty() && sameName(decoded(name), key)) return i;
    }
    return std::nullopt;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key, Trim trim) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    const auto line = findKey(*range, key);
    if (!line) return std::nullopt;
    const QByteArray& text = m_lines[*line].text;
    const QString raw = decoded(text.mid(text.indexOf('=') + 1));
    return trim == Trim::Yes ? trimmedText(raw) : raw;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A line break cannot be stored; the blank written in its place at either end would
    // read back as nothing, so it is not written at all: what is written is what is read.
    if (clean != value) clean = trimmedText(clean);
    const QByteArray encoded = clean.toLocal8Bit();

    const auto range = findSection(section);
    if (range) {
        if (const auto found = findKey(*range, key)) {
            QByteArray& text = m_lines[*found].text;
            const qsizetype eq = text.indexOf('=');
            // An unchanged value keeps its line exactly as the user wrote it. Blanks alone
            // are not kept for an empty value: a key read without trimming (the old
            // password) would still find them there.
            if (text.mid(eq + 1) == encoded
                || (!encoded.isEmpty() && trimmed(text.mid(eq + 1)) == encoded && trimmed(encoded) == encoded))
                return;
            // The value starts right after '=': blanks kept there would become part
            // of a value read without trimming.
            text = text.left(eq + 1) + encoded;
            return;
        }
        // After the section's last non-blank line, so blank lines that separate it
        // from the next section stay where they are.
        std::size_t at = range->end;
        while (at > range->header + 1 && trimmed(m_lines[at - 1].text).isEmpty()) --at;
        if (m_lines[at - 1].eol.isEmpty()) m_lines[at - 1].eol = kCrLf;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                       Line{key.toLocal8Bit() + '=' + encoded, kCrLf});
        return;
    }
    if (!m_lines.empty() && m_lines.back().eol.isEmpty()) m_lines.back().eol = kCrLf;
    m_lines.push_back({'[' + section.toLocal8Bit() + ']', kCrLf});
    m_lines.push_back({key.toLocal8Bit() + '=' + encoded, kCrLf});
}

QByteArray IniFile::contents() const {
    QByteArray out = m_bom;
    for (const Line& line : m_lines) out += line.text + line.eol;
    return out;
}

bool IniFile::save(QString* error) const {
    QSaveFile file(m_path);
    // A writable file in a folder the user cannot create files in is still saved.
    file.setDirectWriteFallback(true);
    const QByteArray data = contents();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error) *error = QStringLiteral("Cannot write the configuration file \"%1\": %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}

} // namespace brevant
