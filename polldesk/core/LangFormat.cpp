/*
 * Copies the text and puts the next argument in place of each %s or %d, treating both alike.
 * Inserted arguments are not scanned again, so their percent signs stay.
 */
#include "LangFormat.h"

namespace polldesk {

QString FormatLangText(const QString& text, const QStringList& args) {
    QString out;
    out.reserve(text.size());
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() &&
            (text[i + 1] == QLatin1Char('s') || text[i + 1] == QLatin1Char('d'))) {
            if (next < args.size()) out += args[next];
            ++next;
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace polldesk
