// Tests the header sort of a large work grid in the background: the same order as at once, the
// former order until it lands, and nothing stale landing after a refresh or another click.
#include "statistics/WorkGridModel.h"

#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using rotaworks::TWorkGridModel;

namespace {

// Texts that tie and differ only in case, numbers that tie, in a table of 60 rows.
struct Table {
    std::vector<QString> names;
    std::vector<double> hours;
    Table() {
        for (int i = 0; i < 60; ++i) {
            names.push_back(QStringList{"b", "A", "a", "C", "B"}[i % 5] + QString::number(i % 3));
            hours.push_back((i * 7) % 11 / 2.0);
        }
    }
};

void setUp(TWorkGridModel& m, const Table& t, int sortedAtOnce) {
    m.setColumns({{"Col1", "姓名", "Uname"}, {"Col2", "时长", "Hours"}});
    m.setSource([&t] { return int(t.names.size()); },
                [&t](int row, int column) {
                    return column == 0 ? QVariant(t.names[size_t(row)]) : QVariant(t.hours[size_t(row)]);
                });
    m.setSortedAtOnce(sortedAtOnce);
}

std::vector<int> rows(const TWorkGridModel& m) {
    std::vector<int> shown;
    for (int r = 0; r < m.rowCount(); ++r)
        shown.push_back(m.tableRow(r));
    return shown;
}

} // namespace

// For each column and direction the order from the worker is the order sorted at once; until it
// lands the grid keeps the former order.
TEST(WorkGridSort, ALargeGridSortsInTheBackgroundAsItWouldAtOnce) {
    const Table t;
    for (const int column : {0, 1})
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(column * 2 + int(order));
            TWorkGridModel atOnce;
            setUp(atOnce, t, 1000);
            atOnce.sort(column, order);
            EXPECT_FALSE(atOnce.sorting());

            TWorkGridModel later;
            setUp(later, t, 10);
            const std::vector<int> before = rows(later);
            later.sort(column, order);
            EXPECT_TRUE(later.sorting());
            EXPECT_EQ(rows(later), before);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !later.sorting(); }, 20000));
            EXPECT_EQ(rows(later), rows(atOnce));
            EXPECT_NE(rows(later), before);
        }
}

// A second click while the first sort runs: only the second order lands. A refresh while a sort
// runs shows the new rows in table order and sorts them in the worker too; the sort that ran over
// the former rows never lands.
TEST(WorkGridSort, NothingStaleLands) {
    const Table t;
    TWorkGridModel expected;
    setUp(expected, t, 1000);
    expected.sort(1, Qt::DescendingOrder);

    TWorkGridModel m;
    setUp(m, t, 10);
    m.sort(0, Qt::AscendingOrder);
    m.sort(1, Qt::DescendingOrder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.sorting(); }, 20000));
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(1);
    EXPECT_EQ(rows(m), rows(expected));

    m.sort(0, Qt::AscendingOrder);
    expected.sort(0, Qt::AscendingOrder);
    expected.setFilter([](int row) { return row % 2 == 0; });
    m.setFilter([](int row) { return row % 2 == 0; });
    EXPECT_TRUE(m.sorting());
    std::vector<int> tableOrder;
    for (int row = 0; row < 60; row += 2)
        tableOrder.push_back(row);
    EXPECT_EQ(rows(m), tableOrder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.sorting(); }, 20000));
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(1);
    EXPECT_EQ(rows(m), rows(expected));
    EXPECT_EQ(m.rowCount(), 30);
}

// A small table is sorted again within the refresh itself.
TEST(WorkGridSort, ASmallTableIsSortedWithinTheRefresh) {
    const Table t;
    TWorkGridModel expected;
    setUp(expected, t, 1000);
    expected.setFilter([](int row) { return row % 3 != 0; });
    expected.sort(1, Qt::AscendingOrder);

    TWorkGridModel m;
    setUp(m, t, 1000);
    m.sort(1, Qt::AscendingOrder);
    m.setFilter([](int row) { return row % 3 != 0; });
    EXPECT_FALSE(m.sorting());
    EXPECT_EQ(rows(m), rows(expected));
}
