// The widths of the text columns of the one schema.
#include "TextWidth.h"

#include "Schema.h"

#include <QHash>
#include <QRegularExpression>

namespace tallydb {

namespace {

// "table.column" in lower case → width, read once from the schema file.
const QHash<QString, int>& widths() {
    // The schema is parsed on the first call and the result kept while the program runs; a local
    // static is set up once even when several threads ask together.
    static const QHash<QString, int> table = [] {
        QHash<QString, int> out;
        static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(\w+)\s*\()"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Takes CHAR, VARCHAR and NVARCHAR with a width in brackets, where the column begins its
        // own line: NVARCHAR(50) gives 50. A column of another form gets no entry, so its width
        // reads as 0.
        static const QRegularExpression column(QStringLiteral(R"(^\s*(\w+)\s+(?:N?VAR)?CHAR\s*\((\d+)\))"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::MultilineOption);
        for (const QString& statement : tallydb::SchemaStatements()) {
            const QRegularExpressionMatch m = create.match(statement);
            if (!m.hasMatch()) continue;
            const QString name = m.captured(1).toLower();
            for (auto it = column.globalMatch(statement, m.capturedEnd()); it.hasNext();) {
                const QRegularExpressionMatch c = it.next();
                out.insert(name + QLatin1Char('.') + c.captured(1).toLower(), c.captured(2).toInt());
            }
        }
        return out;
    }();
    return table;
}

} // namespace

int TextColumnWidth(const QString& table, const QString& column) {
    return widths().value(table.toLower() + QLatin1Char('.') + column.toLower(), 0);
}

bool FindTooLongText(const QString& table, const QList<QPair<QString, QVariant>>& values, QString* column,
                     int* width) {
    for (const auto& [name, value] : values) {
        const int w = TextColumnWidth(table, name);
        // Counts code points, not UTF-16 units: a character outside the basic plane takes two
        // units in a QString but counts as one here. Values that are no text and columns of width
        // 0 pass unmeasured; a null text has length 0.
        if (w > 0 && value.typeId() == QMetaType::QString && value.toString().toUcs4().size() > w) {
            if (column) *column = name;
            if (width) *width = w;
            return true;
        }
    }
    return false;
}

} // namespace tallydb
