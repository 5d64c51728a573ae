// Tests that view rows keep their content while the pool grows, reuses and releases its chunks.
#include "run/ViewMemory.h"

#include <gtest/gtest.h>

#include <array>

using rotaworks::ViewRows;

namespace {

// A row the size of an evaluated slot, and one larger than the pool's blocks.
template <std::size_t Size> struct Row {
    explicit Row(int i) { fill.fill(i); }
    std::array<int, Size / sizeof(int)> fill;
};
using Slot = Row<288>;
using Large = Row<5000>;

template <class T> void Fill(ViewRows<T>& rows, int first, int count) {
    for (int i = 0; i < count; ++i)
        rows.emplace_back(first + i);
}

// Every row still holds its own number in every word: no block went to two rows.
template <class T> bool Holds(const ViewRows<T>& rows, int first) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (const int v : rows[i].fill)
            if (v != first + int(i)) return false;
    return true;
}

} // namespace

// Views growing side by side over several chunks, one emptied and refilled while the other keeps its
// rows, then all emptied (the chunks go back) and filled again.
TEST(ViewMemory, RowsKeepTheirContentThroughGrowthReuseAndRelease) {
    ViewRows<Slot> a, b;
    ViewRows<Large> large;
    for (int round = 0; round < 4; ++round) {
        Fill(a, round * 5000, 5000);
        Fill(b, 100000 + round * 5000, 5000);
        Fill(large, 200000 + round * 50, 50);
    }
    EXPECT_TRUE(Holds(a, 0));
    EXPECT_TRUE(Holds(b, 100000));
    EXPECT_TRUE(Holds(large, 200000));

    a.clear();
    Fill(a, 300000, 15000);
    EXPECT_TRUE(Holds(a, 300000));
    EXPECT_TRUE(Holds(b, 100000));

    a.clear();
    b.clear();
    large.clear();
    Fill(b, 400000, 12000);
    Fill(large, 500000, 30);
    EXPECT_TRUE(Holds(b, 400000));
    EXPECT_TRUE(Holds(large, 500000));

    ViewRows<Slot> moved = std::move(b);
    Fill(moved, 400000 + 12000, 1000);
    EXPECT_TRUE(Holds(moved, 400000));
}

// A view that keeps a few rows (an empty one keeps a block too) does not keep the chunks that
// another view emptied: all but a few go back to the system.
TEST(ViewMemory, EmptiedChunksGoBackWhileOtherViewsKeepRows) {
    ViewRows<Slot> kept;
    Fill(kept, 0, 10);
    const std::size_t before = rotaworks::ViewMemoryMapped();
    {
        ViewRows<Slot> run;
        Fill(run, 0, 100000);
        EXPECT_GT(rotaworks::ViewMemoryMapped(), before + (std::size_t(20) << 20));
    }
    EXPECT_LE(rotaworks::ViewMemoryMapped(), before + (std::size_t(10) << 20));
    EXPECT_TRUE(Holds(kept, 0));
}
