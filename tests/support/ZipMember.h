// Reads a member of a zip file, enough to look into the spreadsheets the exports write.
#pragma once

#include <QByteArray>
#include <QString>

// The text of one member of a zip file (stored or deflated), enough to look into a spreadsheet;
// empty when the file or the member is missing.
QByteArray ZipMember(const QString& path, const QByteArray& name);

// The number of rows in a worksheet (1 first) of an .xlsx file; 0 when there is no such sheet.
int XlsxRowCount(const QString& path, int sheet = 1);
