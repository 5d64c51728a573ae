// Converts text to and from Windows code pages through iconv, unmappable characters becoming '?'.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Conversions between text and the byte encodings of Windows code pages (936 GBK, 950 Big5,
// 65001 UTF-8, 125x …), done by iconv. Characters that have no form in the target code page
// become '?', as Windows' conversion does.

// The iconv name of a Windows code-page number ("CP936" …); 65001 is "UTF-8".
QByteArray codePageName(int codePage);

QString decodeCodePage(const QByteArray& bytes, int codePage);
QByteArray encodeCodePage(const QString& text, int codePage);

// Decodes with the named encoding and fails (returns false) on any invalid sequence.
bool decodeStrict(const QByteArray& bytes, const char* encoding, QString* out);

// The PC's ANSI code page: the one Windows tools write 8-bit text in. 936 until set; both programs
// set it from their settings file at start-up (LoadSharedSettings). Any thread may read it.
int AnsiCodePage();
void SetAnsiCodePage(int codePage);

} // namespace platform
