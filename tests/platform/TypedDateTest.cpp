// Tests that whole dates typed over a field's selection are taken.
#include "TypedDates.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

// A whole date (or date and time) typed over the selected text of a field replaces it; typing
// into one section still edits that section only.
TEST(TypedDateTest, WholeDatesTypedOverTheSelectionAreTaken) {
    platform::AcceptTypedDates();
    const struct {
        const char* format;
        const char* typed;
        bool selectAll;
        QDateTime expected;
    } cases[] = {
        {"yyyy-MM-dd", "2014-01-01", true, {QDate(2014, 1, 1), QTime(0, 0)}},
        {"yyyy-MM-dd", "2014-1-9", true, {QDate(2014, 1, 9), QTime(0, 0)}},
        {"yyyy-MM-dd HH:mm", "2015-03-04 07:30", true, {QDate(2015, 3, 4), QTime(7, 30)}},
        {"yyyy-MM-dd", "2019", false, {QDate(2019, 12, 17), QTime(0, 0)}},
    };
    for (const auto& c : cases) {
        QDateTimeEdit edit;
        edit.setDisplayFormat(c.format);
        edit.setDateTime({QDate(2026, 12, 17), QTime(0, 0)});
        edit.show();
        edit.setFocus();
        if (c.selectAll)
            edit.selectAll();
        else
            edit.setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.dateTime(), c.expected) << c.typed << " -> " << edit.text().toStdString();
    }
}
