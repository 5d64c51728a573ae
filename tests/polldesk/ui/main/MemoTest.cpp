// The main window's information memo keeps its last lines only.
#include "MainWindowFixture.h"

#include <QPlainTextEdit>
#include <QTextBlock>

using namespace polldesk;

namespace {
class MemoTest : public MainWindowTest {};
} // namespace

// A flood of lines (a peer registering again and again, a file of refused lines) leaves the memo
// and the lines the core keeps at their bound, the newest kept.
TEST_F(MemoTest, TheMemoKeepsItsLastLines) {
    constexpr int kExtra = 7;
    window->ClearInfo();
    for (int i = 0; i < CoreHost::kMemoLines + kExtra; ++i)
        window->AppendInfo(QStringLiteral("line %1").arg(i));
    const QString first = QStringLiteral("line %1").arg(kExtra);
    const QString last = QStringLiteral("line %1").arg(CoreHost::kMemoLines + kExtra - 1);
    ASSERT_EQ(window->infoLines.size(), CoreHost::kMemoLines);
    EXPECT_EQ(window->infoLines.first(), first);
    EXPECT_EQ(window->infoLines.last(), last);
    const auto* memo = window->findChild<QPlainTextEdit*>("cx_info");
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->document()->blockCount(), CoreHost::kMemoLines);
    EXPECT_EQ(memo->document()->firstBlock().text(), first);
    EXPECT_EQ(memo->document()->lastBlock().text(), last);
}
