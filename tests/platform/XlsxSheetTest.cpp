// Tests the spreadsheet writer: sheets that go on when one is full, and writes the library refuses.
#include "XlsxSheet.h"
#include "ZipMember.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::XlsxSheetWriter;

namespace {

QByteArray sheetXml(const QString& path, int sheet) {
    return ZipMember(path, "xl/worksheets/sheet" + QByteArray::number(sheet) + ".xml");
}

} // namespace

// Seven rows into sheets of four rows: each sheet starts with the header, none loses a row.
TEST(XlsxSheetTest, AFullSheetGoesOnInANewOneWithTheHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.xlsx");
    XlsxSheetWriter writer(4);
    ASSERT_TRUE(writer.open(path, 2));
    ASSERT_TRUE(writer.addHeader({QVariant("编号"), QVariant("数值")}));
    for (int r = 1; r <= 7; ++r)
        ASSERT_TRUE(writer.addRow({QVariant(QStringLiteral("r%1").arg(r)), QVariant(r)}));
    QString error;
    ASSERT_TRUE(writer.finish(&error)) << error.toStdString();
    EXPECT_EQ(writer.sheets(), 3);
    EXPECT_EQ(XlsxRowCount(path, 1), 4);
    EXPECT_EQ(XlsxRowCount(path, 2), 4);
    EXPECT_EQ(XlsxRowCount(path, 3), 2);
    EXPECT_EQ(XlsxRowCount(path, 4), 0);
    for (int sheet = 1; sheet <= 3; ++sheet)
        EXPECT_TRUE(sheetXml(path, sheet).startsWith("<?xml") &&
                    sheetXml(path, sheet).contains("<t>编号</t>"))
            << sheet;
    EXPECT_TRUE(sheetXml(path, 1).contains("<t>r3</t>"));
    EXPECT_TRUE(sheetXml(path, 2).contains("<t>r4</t>") && sheetXml(path, 2).contains("<t>r6</t>"));
    EXPECT_TRUE(sheetXml(path, 3).contains("<t>r7</t>"));
}

// A cell longer than the format allows (32,767 characters) is refused by the library: the export
// fails with that reason and leaves no file, an existing one as it was.
TEST(XlsxSheetTest, ARefusedWriteFailsTheWorkbookAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    XlsxSheetWriter writer;
    ASSERT_TRUE(writer.open(path, 1));
    EXPECT_TRUE(writer.addRow({QVariant("short")}));
    EXPECT_FALSE(writer.addRow({QVariant(QString(40000, QLatin1Char('x')))}));
    EXPECT_FALSE(writer.addRow({QVariant("after")}));
    QString error;
    EXPECT_FALSE(writer.finish(&error));
    EXPECT_TRUE(error.contains("row 2")) << error.toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    EXPECT_FALSE(QFile::exists(path + ".part"));
}

// Whole numbers are number cells while a double holds them exactly; beyond 2^53 a number cell would
// show other digits, so such a number is written as its text, digit for digit.
TEST(XlsxSheetTest, AWholeNumberBeyondADoublesDigitsKeepsThemAsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("numbers.xlsx");
    XlsxSheetWriter writer;
    ASSERT_TRUE(writer.open(path, 4));
    ASSERT_TRUE(
        writer.addRow({QVariant(qint64(9007199254740992)), QVariant(qint64(9007199254740993)),
                       QVariant(quint64(12345678901234567890ULL)), QVariant(qint64(-110101199003077777))}));
    QString error;
    ASSERT_TRUE(writer.finish(&error)) << error.toStdString();
    const QByteArray sheet = sheetXml(path, 1);
    const QByteArray all = sheet + ZipMember(path, "xl/sharedStrings.xml");
    EXPECT_TRUE(sheet.contains("<c r=\"A1\"><v>9007199254740992</v></c>")) << sheet.toStdString();
    for (const char* digits : {"9007199254740993", "12345678901234567890", "-110101199003077777"})
        EXPECT_TRUE(all.contains(digits)) << digits;
    EXPECT_FALSE(sheet.contains("<c r=\"B1\"><v>")) << sheet.toStdString();
}
