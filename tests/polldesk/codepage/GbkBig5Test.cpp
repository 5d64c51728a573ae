// Tests the GBK and Big5 code tables and the string converters built on them.
#include "GbkBig5.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace polldesk;

namespace {

// Takes ints because values above 0x7F in braces would not convert to a signed char without a
// narrowing error.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b)
        out.append(static_cast<char>(v));
    return out;
}

// The Big5 codes of the standard set: symbols, frequent and less frequent hanzi, seven ETEN hanzi.
std::vector<int32_t> standardBig5Codes() {
    std::vector<int32_t> codes;
    for (int lead = 0xA1; lead <= 0xF9; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // Trail bytes have a gap between 0x7E and 0xA1, which leaves 63 + 94 = 157 codes for
            // each lead byte.
            if (trail > 0x7E && trail < 0xA1) continue;
            const int32_t c = lead * 256 + trail;
            // The three ranges hold 408, 5401 and 7659 codes, together the 13468 that the table
            // sizes are checked against. The loops produce them in ascending order, so the list
            // can be compared directly with the sorted keys.
            if ((c >= 0xA140 && c <= 0xA3BF) || (c >= 0xA440 && c <= 0xC67E) || (c >= 0xC940 && c <= 0xF9DC))
                codes.push_back(c);
        }
    }
    return codes;
}

// Collects the Big5 forms of one GBK code in table order, not sorted, because the order within a
// run decides which form a lookup returns.
std::vector<int32_t> runOf(int32_t gbk) {
    std::vector<int32_t> values;
    for (const CodePair& p : GbkToBig5Table())
        if (p.key == gbk) values.push_back(p.value);
    return values;
}

} // namespace

TEST(CodeTables, FormAndInverse) {
    InitCodeTables();
    const auto g2b = GbkToBig5Table();
    const auto b2g = Big5ToGbkTable();
    ASSERT_EQ(g2b.size(), 13468u);
    ASSERT_EQ(b2g.size(), 13468u);

    std::vector<int32_t> big5Keys;
    for (size_t i = 0; i < b2g.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(b2g[i - 1].key, b2g[i].key) << i; // unique and sorted
        }
        big5Keys.push_back(b2g[i].key);
    }
    // Comparing the whole list shows that the table has no gap and no extra code, which the size
    // alone would not.
    EXPECT_EQ(big5Keys, standardBig5Codes());

    std::set<std::pair<int32_t, int32_t>> forward;
    std::set<int32_t> values;
    for (size_t i = 0; i < g2b.size(); ++i) {
        if (i > 0) {
            // Equal neighbours are allowed here, unlike in the other table: several Big5 codes can
            // share one GBK code, and they form a run.
            EXPECT_LE(g2b[i - 1].key, g2b[i].key) << i;
        }
        // The pair is stored turned round, Big5 first, so that this set can be compared directly
        // with the one built from the Big5 table.
        forward.insert({g2b[i].value, g2b[i].key});
        values.insert(g2b[i].value);
    }
    EXPECT_EQ(values.size(), 13468u); // every Big5 form once
    std::set<std::pair<int32_t, int32_t>> inverse;
    for (const CodePair& p : b2g)
        inverse.insert({p.key, p.value});
    EXPECT_EQ(forward, inverse);
}

TEST(CodeTables, TellingRows) {
    struct Row {
        int32_t gbk;
        std::vector<int32_t> big5;
    };
    // The forms are listed in the order the table must hold them, which is not always ascending:
    // 0xB1D9 has 0xC550 before 0xB940.
    const Row rows[] = {
        {0x3F3F, {0xF9D6, 0xF9D7, 0xF9D8, 0xF9D9, 0xF9DA, 0xF9DB, 0xF9DC}},
        {0x8144, {0xC94D}},
        {0xB0E5, {0xAA4F, 0xC1F3}},
        {0xB1D4, {0xB7F4, 0xDECD}},
        {0xB1D9, {0xC550, 0xB940}},
        {0xBAF3, {0xABE1, 0xA65A}},
        {0xB8C9, {0xA47A, 0xB0AE, 0xB746, 0xBA6D}},
        {0xCCA8, {0xA578, 0xBB4F, 0xBBE4, 0xC269}},
        {0xFE41, {0xDDFC}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(runOf(r.gbk), r.big5) << std::hex << r.gbk;

    const auto g2b = GbkToBig5Table();
    // Seven Big5 codes without a GBK form share the key 0x3F3F, the bytes of two question marks.
    // It sorts below the GBK codes, so the hanzi start at index 7.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(g2b[i].key, 0x3F3F);
    EXPECT_EQ(g2b[7].key, 0x8144);
    EXPECT_EQ(g2b.back().key, 0xFE41);

    const auto b2g = Big5ToGbkTable();
    EXPECT_EQ(b2g.front().key, 0xA140);
    EXPECT_EQ(b2g.front().value, 0xA1A1);
    // The last seven keys are 0xF9D6 to 0xF9DC, the same codes that head the GBK table, seen from
    // the other side.
    for (size_t i = b2g.size() - 7; i < b2g.size(); ++i)
        EXPECT_EQ(b2g[i].value, 0x3F3F) << std::hex << b2g[i].key;
    EXPECT_EQ(Big5ToGbkChar(0xC1F3), bytes({0xB0, 0xE5}));
    EXPECT_EQ(Big5ToGbkChar(0xABE1), bytes({0xBA, 0xF3}));
    EXPECT_EQ(Big5ToGbkChar(0xA65A), bytes({0xBA, 0xF3}));
}

TEST(CodeTables, LookupTakesTheFirstFormOfARun) {
    EXPECT_EQ(GbkToBig5Char(0xB1D9), bytes({0xC5, 0x50})); // 辟 -> 闢, not the lower 0xB940
    EXPECT_EQ(GbkToBig5Char(0xBAF3), bytes({0xAB, 0xE1})); // 后 -> 後
    EXPECT_EQ(GbkToBig5Char(0xB8C9), bytes({0xA4, 0x7A})); // 干 -> 干
    EXPECT_EQ(GbkToBig5Char(0x8140), bytes({0x81, 0x40})); // not in the table: itself
    EXPECT_EQ(Big5ToGbkChar(0xFEFE), bytes({0xFE, 0xFE}));
}

TEST(CodeTables, StringConverters) {
    struct Case {
        const char* name;
        QByteArray in;
        QByteArray gbkToBig5;
        QByteArray big5ToGbk;
    };
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"ASCII unchanged", "Name 01\r\n", "Name 01\r\n", "Name 01\r\n"},
        {"pair outside the tables", bytes({0x81, 0x40}), bytes({0x81, 0x40}), bytes({0x81, 0x40})},
        {"lone final lead byte dropped", bytes({'A', 0xB0}), "A", "A"},
        {"lead byte with a line feed is a pair", bytes({0x81, 0x0A, 'x'}), bytes({0x81, 0x0A, 'x'}),
         bytes({0x81, 0x0A, 'x'})},
        {"question marks", "??", "??", "??"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbkToBig5(c.in), c.gbkToBig5) << c.name;
        EXPECT_EQ(Big5ToGbk(c.in), c.big5ToGbk) << c.name;
    }
    // The ETEN hanzi have no GBK form.
    EXPECT_EQ(Big5ToGbk(bytes({0xF9, 0xD6, 0xF9, 0xDC})), "????");
    // 后 台 in GBK become 後 台 in Big5; 板 and its traditional 闆 both come back as 板.
    EXPECT_EQ(GbkToBig5(bytes({0xBA, 0xF3, 0xCC, 0xA8})), bytes({0xAB, 0xE1, 0xA5, 0x78}));
    EXPECT_EQ(Big5ToGbk(bytes({0xAA, 0x4F, 0xC1, 0xF3})), bytes({0xB0, 0xE5, 0xB0, 0xE5}));
}

TEST(CodeTables, RoundTripIsLossy) {
    const QByteArray big5Hou = bytes({0xA6, 0x5A}); // 后
    const QByteArray gbk = Big5ToGbk(big5Hou);
    EXPECT_EQ(gbk, bytes({0xBA, 0xF3}));
    // The run of 0xBAF3 is 0xABE1, 0xA65A and the lookup takes the first, so the 0xA65A this began
    // with does not come back.
    EXPECT_EQ(GbkToBig5(gbk), bytes({0xAB, 0xE1})); // 後
}
