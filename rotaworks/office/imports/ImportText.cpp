// Reads import text files up to a bound, decodes them and splits their lines into fields.
#include "imports/ImportText.h"

#include "TextCodec.h"
#include "app/OfficeSettings.h"

#include <QFile>

namespace rotaworks {

QStringList ImportLines(const QByteArray& bytes, int codePage) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
    QString text;
    if (!platform::decodeStrict(body, "UTF-8", &text)) text = platform::decodeCodePage(body, codePage);
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        if (end == start) break; // the first empty line ends the contents
        lines << text.mid(start, end - start);
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

bool ReadImportFile(const QString& path, int codePage, QStringList* lines, QString* error) {
    lines->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.read(kMaxImportFileBytes + 1);
    if (bytes.size() > kMaxImportFileBytes) {
        if (error) *error = QStringLiteral("%1: file too large").arg(path);
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    *lines = ImportLines(bytes, codePage);
    return true;
}

int AnsiCodePage() {
    return MainSettings.SystemCodePage > 0 ? MainSettings.SystemCodePage : 936;
}

QStringList SplitTabFields(const QString& line, int count) {
    QStringList fields;
    QString rest = line;
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            fields << QStringLiteral(""); // empty, not null: it is stored as an empty text
            continue;
        }
        fields << rest.left(tab);
        rest.remove(0, tab + 1);
    }
    fields << rest;
    return fields;
}

} // namespace rotaworks
