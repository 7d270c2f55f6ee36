#include "LiteralModelRows.h"

#include "sources/ModelTable.h"

#include <QDateTime>
#include <QHash>

namespace brevant::test {

namespace {

// Quote state at each position, so that the rewrite below never touches a literal,
// even when the first WHERE itself lies inside one.
QString rewriteNullComparisons(const QString& sql) {
    static const QLatin1String eqNull("= null"), neNull("<> null");
    // Nothing to change without either comparison: the common case, found fast.
    if (!sql.contains(eqNull) && !sql.contains(neNull)) return sql;
    if (!sql.contains(QLatin1String("NULL"), Qt::CaseInsensitive)) return sql;
    const qsizetype where = sql.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
    if (where < 0) return sql;
    QString out;
    out.reserve(sql.size() + 16);
    bool inQuote = false;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote; // a doubled apostrophe toggles twice
            out += c;
            ++i;
            continue;
        }
        if (!inQuote && i >= where) {
            if (QStringView(sql).mid(i).startsWith(eqNull)) {
                out += QLatin1String("is null");
                i += eqNull.size();
                continue;
            }
            if (QStringView(sql).mid(i).startsWith(neNull)) {
                out += QLatin1String("is not null");
                i += neNull.size();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

/// Each column value as the parameter of its marker: texts quoted, numbers in their
/// format, timestamps as the ISO text sqlLiteral reads.
class LiteralColumns : public ModelColumnSink {
public:
    std::vector<SqlParam> params;

    void text(QStringView text) override { add(SqlParamKind::Text, text.toString()); }
    void null() override { add(SqlParamKind::Text, std::nullopt); }
    void number(const char* format, double value) override {
        add(SqlParamKind::Number, formatFloatDot(QLatin1String(format), value));
    }
    void integer(qint64 value) override { add(SqlParamKind::Number, QString::number(value)); }
    void timestamp(qint64 msecsSinceEpoch) override {
        add(SqlParamKind::Timestamp,
            QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    }

private:
    void add(SqlParamKind kind, std::optional<QString> value) {
        const Field field = modelColumns()[params.size()];
        params.push_back({QString::fromLatin1(fieldDef(field).name), kind, std::move(value)});
    }
};

} // namespace

QString expandSQLParams(const QString& templateText, const std::vector<SqlParam>& params) {
    QHash<QString, QString> literals; // first entry of each name wins
    for (const SqlParam& p : params)
        if (!literals.contains(p.name)) literals.insert(p.name, sqlLiteral(p));
    const CompiledTemplate compiled(templateText);
    const QString text = compiled.expand([&](const QString& name) -> const QString* {
        auto it = literals.constFind(name);
        return it == literals.constEnd() ? nullptr : &*it;
    });
    return rewriteNullComparisons(text);
}

std::vector<SqlParam> modelRowParams(const ModelRow& row, const PriceSwitches& prices, int& sortCounter) {
    LiteralColumns columns;
    columns.params.reserve(modelColumns().size());
    writeModelColumns(row, prices, sortCounter, columns);
    return std::move(columns.params);
}

QString buildModelRowSQL(const ModelRow& row, bool isUpdate, const PriceSwitches& prices, int& sortCounter) {
    // The duplicate key markers of the update template take the first entry's literal,
    // so the column parameters alone fill both templates.
    return expandSQLParams(isUpdate ? updateTemplateText() : insertTemplateText(),
                           modelRowParams(row, prices, sortCounter));
}

} // namespace brevant::test
