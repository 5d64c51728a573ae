// Tests that an edit's typing limit binds the user's typing only: a value the program shows stays
// whole, can be shortened and not lengthened, and the limit holds again once the value fits it.
#include "TypingLimit.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using platform::LimitTyping;

namespace {

struct Typing {
    const char* shown; // the value the program sets
    const char* keys;  // what the user types at the end of it, after `backspaces`
    int backspaces;
    const char* result;
};

TEST(TypingLimit, ShowsStoredValuesWholeAndLimitsTyping) {
    const Typing cases[] = {
        {"1234567", "", 0, "1234567"},  // a longer stored value shows whole
        {"1234567", "8", 0, "1234567"}, // and cannot grow
        {"1234567", "9", 1, "123456"},  // shortened to the limit, it cannot grow again
        {"1234567", "89", 2, "123458"}, // shortened below it, typing fills up to the limit
        {"", "1234567", 0, "123456"},   // typing stops at the limit
        {"12", "a3", 0, "123"},         // only text of the pattern is typed
        {"12a", "", 0, "12a"},          // a stored value that matches not shows as it is
    };
    for (const Typing& c : cases) {
        QLineEdit edit;
        LimitTyping(&edit, 6, QStringLiteral("[0-9]*"));
        edit.setText(QString::fromLatin1(c.shown));
        edit.setFocus();
        edit.end(false);
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.result)) << c.shown << " + " << c.keys;
    }
}

TEST(TypingLimit, EditingInsideALongValueKeepsItsLengthAndTheCursor) {
    QLineEdit edit;
    LimitTyping(&edit, 6);
    edit.setText(QStringLiteral("abcdefgh"));
    edit.setSelection(2, 1);
    QTest::keyClicks(&edit, QStringLiteral("X"));
    EXPECT_EQ(edit.text(), QStringLiteral("abXdefgh"));
    EXPECT_EQ(edit.cursorPosition(), 3);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QStringLiteral("YZ"));
    EXPECT_EQ(edit.text(), QStringLiteral("abXfgh"));
    EXPECT_EQ(edit.cursorPosition(), 3);
}

} // namespace
