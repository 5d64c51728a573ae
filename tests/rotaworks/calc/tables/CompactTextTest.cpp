// Tests that compact texts, of eight bytes and of four, read back every text exactly and compare as
// their texts do.
#include "tables/CompactText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using rotaworks::CompactText;
using rotaworks::SmallText;

namespace {

// Texts of every form a row may hold, and their neighbours just outside each form.
const std::vector<QString>& samples() {
    static const std::vector<QString> texts = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("I"),
        QStringLiteral("ab"),
        QStringLiteral("ab\u00ff"), // three Latin-1 characters, the last with its top bit set
        QStringLiteral("abcd"),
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
        QStringLiteral("08:00"),
        QStringLiteral("123:00:00"),
        QStringLiteral(" 8:00:00"),
        QStringLiteral("2024-03-01 08:05 "),
        QStringLiteral("Business trip"),
    };
    return texts;
}

template <class Text> class CompactTexts : public testing::Test {};
using TextKinds = testing::Types<CompactText, SmallText>;
TYPED_TEST_SUITE(CompactTexts, TextKinds);

} // namespace

TYPED_TEST(CompactTexts, ReadBackEveryTextExactly) {
    for (const QString& text : samples()) {
        const TypeParam c(text);
        const QString back = c;
        EXPECT_EQ(back, text) << qPrintable(text);
        EXPECT_EQ(back.isNull(), text.isNull()) << qPrintable(text);
        EXPECT_EQ(c.isNull(), text.isNull()) << qPrintable(text);
        EXPECT_EQ(c.isEmpty(), text.isEmpty()) << qPrintable(text);
        EXPECT_TRUE(c == text) << qPrintable(text);
        typename TypeParam::Buffer buffer;
        EXPECT_EQ(c.view(buffer).toString(), text) << qPrintable(text);
    }
}

// Equality and order of any two texts are those of the QStrings, case ignored or not.
TYPED_TEST(CompactTexts, CompareAsTheirTexts) {
    std::vector<QString> texts = samples();
    texts.push_back(QStringLiteral("i"));
    texts.push_back(QStringLiteral(u"正常"));
    texts.push_back(QStringLiteral("BUSINESS TRIP"));
    for (const QString& a : texts)
        for (const QString& b : texts) {
            EXPECT_EQ(TypeParam(a) == TypeParam(b), a == b) << qPrintable(a) << " " << qPrintable(b);
            if (TypeParam(a) == TypeParam(b)) {
                EXPECT_EQ(qHash(TypeParam(a)), qHash(TypeParam(b))) << qPrintable(a) << " " << qPrintable(b);
            }
            for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                const int expected = a.compare(b, cs);
                const int got = TypeParam::compare(a, b, cs);
                EXPECT_EQ(got < 0, expected < 0) << qPrintable(a) << " " << qPrintable(b);
                EXPECT_EQ(got == 0, expected == 0) << qPrintable(a) << " " << qPrintable(b);
            }
        }
}

// A text read again from the same buffer reads what the buffer holds now: one changed in place (its
// only holder writes it), and raw data whose buffer holds another text at the same address.
TYPED_TEST(CompactTexts, ATextChangedInItsBufferReadsItsNewContent) {
    QString name = QStringLiteral("Employee A");
    name.detach();
    const TypeParam before(name);
    name[9] = u'B';
    EXPECT_EQ(TypeParam(name), QStringLiteral("Employee B"));
    EXPECT_EQ(before, QStringLiteral("Employee A"));

    QString time = QStringLiteral("2024-03-01 08:00");
    const TypeParam shaped(time);
    time[15] = u'5';
    EXPECT_EQ(TypeParam(time), QStringLiteral("2024-03-01 08:05"));
    EXPECT_EQ(shaped, QStringLiteral("2024-03-01 08:00"));

    char16_t buffer[] = u"Night shift";
    const qsizetype size = qsizetype(std::size(buffer)) - 1;
    const TypeParam night(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), size));
    buffer[0] = u'M';
    buffer[1] = u'o';
    EXPECT_EQ(TypeParam(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), size)),
              QStringLiteral("Moght shift"));
    EXPECT_EQ(night, QStringLiteral("Night shift"));
}

// The calculation makes its rows on a worker and the window reads them: texts of four bytes made
// on several threads at once, each many new ones, read back on another thread exactly, and one
// text has one form whichever thread made it.
TEST(SmallText, TextsMadeOnWorkersReadBackOnAnother) {
    constexpr int kThreads = 4;
    constexpr int kTexts = 20000;
    std::vector<std::vector<SmallText>> made(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&made, t] {
            for (int i = 0; i < kTexts; ++i)
                made[size_t(t)].emplace_back(QStringLiteral("Worker text %1").arg(i));
        });
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kTexts; i += 997) {
            const QString text = QStringLiteral("Worker text %1").arg(i);
            EXPECT_EQ(made[size_t(t)][size_t(i)].toString(), text);
            EXPECT_TRUE(made[size_t(t)][size_t(i)] == SmallText(text));
            EXPECT_TRUE(made[size_t(t)][size_t(i)] == made[0][size_t(i)]);
        }
}
