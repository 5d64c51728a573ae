// Tests that compact texts read back every text exactly and compare as their texts do.
#include "tables/CompactText.h"

#include <gtest/gtest.h>

#include <vector>

using rotaworks::CompactText;

namespace {

// Texts of every form a row may hold, and their neighbours just outside each form.
const std::vector<QString>& samples() {
    static const std::vector<QString> texts = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("I"),
        QStringLiteral("1234567"),
        QStringLiteral("12345678"), // one past the short codes, no fixed shape
        QStringLiteral("a\u00e9b"), // Latin-1 beyond ASCII
        QStringLiteral(u"正常"),    // no Latin-1
        QStringLiteral("2024-03-01"),
        QStringLiteral("2024-13-45"), // the shape, not a valid date: still exact
        QStringLiteral("2024-03-01 08:05"),
        QStringLiteral("2024-03-01 08:05:09"),
        QStringLiteral("0000-00-00 00:00:00"),
        QStringLiteral("9999-99-99 99:99:99"),
        QStringLiteral("2024-03-01T08:05:09"), // another separator: stored as it is
        QStringLiteral("2024-03-01 08:05:09.123"),
        QStringLiteral("2024-3-1 8:05:09"),
        QStringLiteral("2024/03/01"),
        QStringLiteral("23:59:59"),
        QStringLiteral("123:00:00"),
        QStringLiteral(" 8:00:00"),
        QStringLiteral("2024-03-01 08:05 "),
        QStringLiteral("Business trip"),
    };
    return texts;
}

} // namespace

TEST(CompactText, ReadsBackEveryTextExactly) {
    for (const QString& text : samples()) {
        const CompactText c(text);
        const QString back = c;
        EXPECT_EQ(back, text) << qPrintable(text);
        EXPECT_EQ(back.isNull(), text.isNull()) << qPrintable(text);
        EXPECT_EQ(c.isNull(), text.isNull()) << qPrintable(text);
        EXPECT_EQ(c.isEmpty(), text.isEmpty()) << qPrintable(text);
        EXPECT_TRUE(c == text) << qPrintable(text);
        CompactText::Buffer buffer;
        EXPECT_EQ(c.view(buffer).toString(), text) << qPrintable(text);
    }
}

// Equality and order of any two texts are those of the QStrings, case ignored or not.
TEST(CompactText, ComparesAsItsTexts) {
    std::vector<QString> texts = samples();
    texts.push_back(QStringLiteral("i"));
    texts.push_back(QStringLiteral(u"正常"));
    texts.push_back(QStringLiteral("BUSINESS TRIP"));
    for (const QString& a : texts)
        for (const QString& b : texts) {
            EXPECT_EQ(CompactText(a) == CompactText(b), a == b) << qPrintable(a) << " " << qPrintable(b);
            for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                const int expected = a.compare(b, cs);
                const int got = CompactText::compare(a, b, cs);
                EXPECT_EQ(got < 0, expected < 0) << qPrintable(a) << " " << qPrintable(b);
                EXPECT_EQ(got == 0, expected == 0) << qPrintable(a) << " " << qPrintable(b);
            }
        }
}

// A text read again from the same buffer reads what the buffer holds now: one changed in place (its
// only holder writes it), and raw data whose buffer holds another text at the same address.
TEST(CompactText, ATextChangedInItsBufferReadsItsNewContent) {
    QString name = QStringLiteral("Employee A");
    name.detach();
    const CompactText before(name);
    name[9] = u'B';
    EXPECT_EQ(CompactText(name), QStringLiteral("Employee B"));
    EXPECT_EQ(before, QStringLiteral("Employee A"));

    QString time = QStringLiteral("2024-03-01 08:00");
    const CompactText shaped(time);
    time[15] = u'5';
    EXPECT_EQ(CompactText(time), QStringLiteral("2024-03-01 08:05"));
    EXPECT_EQ(shaped, QStringLiteral("2024-03-01 08:00"));

    char16_t buffer[] = u"Night shift";
    const qsizetype size = qsizetype(std::size(buffer)) - 1;
    const CompactText night(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), size));
    buffer[0] = u'M';
    buffer[1] = u'o';
    EXPECT_EQ(CompactText(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), size)),
              QStringLiteral("Moght shift"));
    EXPECT_EQ(night, QStringLiteral("Night shift"));
}
