// Tests the header sort of a large work grid in the background: the same order as at once, the
// former order until it lands, and nothing stale landing after a refresh or another click.
#include "statistics/WorkGridModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using rotaworks::TWorkGridModel;
using namespace Qt::StringLiterals;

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

// The values are taken a part at a turn of the event loop, never all within the click: for parts
// of one row, of several and of the whole table, the order that lands is the order sorted at once.
// A table that shrinks while they are taken, then is refreshed, gets the refreshed rows sorted.
TEST(WorkGridSort, TheValuesAreTakenAPartAtATurn) {
    const Table t;
    TWorkGridModel atOnce;
    setUp(atOnce, t, 1000);
    atOnce.sort(0, Qt::DescendingOrder);
    for (const int part : {1, 7, 60}) {
        SCOPED_TRACE(part);
        TWorkGridModel m;
        setUp(m, t, 10);
        int taken = 0;
        m.setSource([&t] { return int(t.names.size()); },
                    [&t, &taken](int row, int) {
                        ++taken;
                        return QVariant(t.names[size_t(row)]);
                    });
        m.setValuesPerTurn(part);
        m.sort(0, Qt::DescendingOrder);
        EXPECT_EQ(taken, part);
        EXPECT_TRUE(m.sorting());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m.sorting(); }, 20000));
        EXPECT_EQ(taken, 60);
        EXPECT_EQ(rows(m), rows(atOnce));
    }

    Table shrinking;
    TWorkGridModel m;
    setUp(m, shrinking, 10);
    m.setValuesPerTurn(7);
    m.sort(0, Qt::AscendingOrder);
    shrinking.names.resize(20);
    shrinking.hours.resize(20);
    QTest::qWait(1);
    m.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.sorting(); }, 20000));
    TWorkGridModel expected;
    setUp(expected, shrinking, 1000);
    expected.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(rows(m), rows(expected));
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

// The grid that sorts on several columns: a header click orders by its column alone, a click with
// Ctrl held adds its column after those already in the order, and a second such click on it turns
// its direction; a plain click starts again.
TEST(WorkGridSort, CtrlClicksAddColumnsToTheOrder) {
    const Table t;
    TWorkGridModel m;
    setUp(m, t, 1000);
    m.setMultiSort(true);
    QTableView grid;
    grid.setModel(&m);
    grid.setSortingEnabled(true);
    grid.resize(400, 300);
    grid.show();
    QHeaderView* header = grid.horizontalHeader();
    const auto click = [header](int column, Qt::KeyboardModifiers modifiers) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    };
    // These rows ordered by these keys, ties keeping their order.
    const auto ordered = [&t](std::vector<int> rows,
                              std::initializer_list<std::pair<int, Qt::SortOrder>> keys) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            for (const auto& [column, order] : keys) {
                const int c = column == 0
                                  ? t.names[size_t(a)].compare(t.names[size_t(b)], Qt::CaseInsensitive)
                                  : (t.hours[size_t(a)] < t.hours[size_t(b)]   ? -1
                                     : t.hours[size_t(b)] < t.hours[size_t(a)] ? 1
                                                                               : 0);
                if (c != 0) return order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });
        return rows;
    };
    std::vector<int> before = rows(m);
    click(1, Qt::NoModifier);
    const Qt::SortOrder first = header->sortIndicatorOrder();
    EXPECT_EQ(rows(m), ordered(before, {{1, first}}));
    before = rows(m);
    click(0, Qt::ControlModifier);
    const Qt::SortOrder second = header->sortIndicatorOrder();
    ASSERT_EQ(m.sortKeys().size(), 2u);
    EXPECT_EQ(rows(m), ordered(before, {{1, first}, {0, second}}));
    before = rows(m);
    click(0, Qt::ControlModifier);
    EXPECT_NE(header->sortIndicatorOrder(), second);
    EXPECT_EQ(rows(m), ordered(before, {{1, first}, {0, header->sortIndicatorOrder()}}));
    before = rows(m);
    click(0, Qt::NoModifier);
    EXPECT_EQ(m.sortKeys().size(), 1u);
    EXPECT_EQ(rows(m), ordered(before, {{0, header->sortIndicatorOrder()}}));
}

// A column orders as the grids order it, at once and in the background alike: texts without regard
// to case, numbers, whole numbers and truths by value, a text against anything else as the other's
// text, an empty cell as nothing or zero; ties keep the table's order.
TEST(WorkGridSort, TextsWithoutCaseAndNumbersByValue) {
    const struct {
        const char* name;
        std::vector<QVariant> values;
        std::vector<int> ascending;
    } cases[] = {
        {"texts", {"b", "A", "a", "C", "", u"张三"_s}, {4, 1, 2, 0, 3, 5}},
        {"punch times", {"2024-03-02", "2024-03-01 08:00:01", "2024-03-01 23:59:59"}, {1, 2, 0}},
        {"numbers", {10.0, 9.0, 9.5, -1.0, 9.0}, {3, 1, 4, 2, 0}},
        {"whole numbers", {10, 9, 2, 10}, {2, 1, 0, 3}},
        {"truths", {true, false, true}, {1, 0, 2}},
        {"texts and numbers", {"10", 9, "9a", QVariant()}, {3, 0, 1, 2}},
    };
    for (const auto& c : cases)
        for (const int sortedAtOnce : {1000, 1}) {
            SCOPED_TRACE(std::string(c.name) + (sortedAtOnce == 1 ? " in the background" : " at once"));
            TWorkGridModel m;
            m.setColumns({{"Col1", "值", "Value"}});
            m.setSource([&c] { return int(c.values.size()); },
                        [&c](int row, int) { return c.values[size_t(row)]; });
            m.setSortedAtOnce(sortedAtOnce);
            m.sort(0, Qt::AscendingOrder);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m.sorting(); }, 20000));
            EXPECT_EQ(rows(m), c.ascending);
        }
}
