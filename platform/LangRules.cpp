// The language-text rules both programs share: line breaks in values and numbered placeholders.
#include "LangRules.h"

namespace platform {

QString LangTextValue(const QString& value, const QString& def) {
    static const QString escapedBreak = QStringLiteral("\\r\\n");
    QString result;
    for (const QString& piece : value.split(escapedBreak)) {
        // The break depends on text already collected, so breaks at the start add nothing, while a
        // doubled one between A and B yields an empty piece and thus two line breaks.
        if (!result.isEmpty()) result += QStringLiteral("\r\n");
        result += piece;
    }
    return result.isEmpty() ? def : result;
}

QString FillText(const QString& text, const QStringList& args, UnfilledMark unfilled) {
    QString out;
    out.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('%') || i + 1 >= text.size()) {
            out += ch;
            continue;
        }
        const QChar kind = text[i + 1];
        if (kind == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
            if (next < args.size()) {
                // The argument goes straight to the output and is not scanned, so a "%s" inside it
                // stays as it is.
                out += args[next++];
                ++i;
            } else if (unfilled == UnfilledMark::Empty) {
                ++i;
            } else {
                // Only the percent sign is copied; the next round copies the letter, which keeps
                // the whole mark.
                out += ch;
            }
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace platform
