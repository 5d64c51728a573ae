// The save dialog of the exports, with a seam that lets tests give the answer.
#include "widgets/SaveDialog.h"

#include "FileDialog.h"

namespace polldesk {

namespace {
SaveDialogHandler handler;
}

QString RunSaveDialog(QWidget* parent, const QString& filter) {
    if (handler) return handler(filter);
    // "text|pattern" pairs become Qt's "text (pattern)" filters; the text already names its pattern.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].trimmed() + (parts[i].contains(QLatin1Char('('))
                                             ? QString()
                                             : QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    return platform::GetSaveFileName(parent, QString(), QString(), filters.join(QStringLiteral(";;")));
}

void SetSaveDialogHandler(SaveDialogHandler h) {
    handler = std::move(h);
}

} // namespace polldesk
