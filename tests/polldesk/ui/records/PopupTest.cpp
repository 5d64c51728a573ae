// The popup notifier: where its windows go, how they slide and when they close.
#include "QtPrinters.h"
#include "records/PopupGeometry.h"
#include "records/Unt_Popup.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {
const QRect kScreen(0, 0, 1280, 800);
const QSize kSize(250, 150);
const QPoint kStart(0, 0);

struct EdgeCase {
    QRect work;
    int edge;
};
} // namespace

TEST(PopupGeometryTest, TaskbarEdgeFromTheWorkArea) {
    // Each work area is the screen less a strip on one side. A height of 770 starting at y 0
    // leaves 30 pixels at the bottom; the same height starting at y 30 leaves them at the top.
    const EdgeCase cases[] = {
        {QRect(0, 0, 1280, 770), EdgeBottom},
        {QRect(0, 30, 1280, 770), EdgeTop},
        {QRect(60, 0, 1220, 800), EdgeLeft},
        {QRect(0, 0, 1220, 800), EdgeRight},
        {kScreen, EdgeBottom}, // no task bar: from the bottom
    };
    for (const EdgeCase& c : cases)
        EXPECT_EQ(TaskbarEdgeOf(kScreen, c.work), c.edge) << c.edge;
}

TEST(PopupGeometryTest, WindowsStackFromTheEdgeUntilTheWorkAreaIsFull) {
    const QRect bottom(0, 0, 1280, 770);
    int offset = 0;
    QList<QPoint> positions;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PopupFits(EdgeBottom, offset, kSize, kStart, bottom));
        positions << PopupPosition(EdgeBottom, offset, kSize, kStart, bottom);
        // The offset grows by the height plus the gap of 2: 0, 152, 304. The top of a window is
        // 770 - 150 - offset, which gives 620, 468 and 316, and x stays at 1280 - 250 = 1030.
        offset = NextCascadeOffset(offset, kSize.height(), 2, true);
    }
    EXPECT_EQ(positions, (QList<QPoint>{{1030, 620}, {1030, 468}, {1030, 316}}));
    // 5 windows of 152 pixels fill 760 of the 770; a sixth would leave the work area.
    EXPECT_TRUE(PopupFits(EdgeBottom, 4 * 152, kSize, kStart, bottom));
    // The offset is the room already taken: 760 + 150 = 910 exceeds 770, while 608 + 150 = 758
    // still fits.
    EXPECT_FALSE(PopupFits(EdgeBottom, 5 * 152, kSize, kStart, bottom));

    // Under a top task bar they stack downward from its edge.
    const QRect top(0, 30, 1280, 770);
    // The offset is added to the edge here instead of being taken from it: 30 + 152 = 182.
    EXPECT_EQ(PopupPosition(EdgeTop, 152, kSize, kStart, top), QPoint(1030, 182));
    EXPECT_TRUE(PopupFits(EdgeTop, 4 * 152, kSize, kStart, top));
    EXPECT_FALSE(PopupFits(EdgeTop, 5 * 152, kSize, kStart, top));
    // Side task bars: placed and checked as for the bottom, on their side.
    const QRect left(60, 0, 1220, 800);
    // The start point moves the window away from the corner: x is 60 + 5 = 65, and y is 800 - 150
    // - 5 = 645.
    EXPECT_EQ(PopupPosition(EdgeLeft, 0, kSize, QPoint(5, 5), left), QPoint(65, 645));
    EXPECT_FALSE(PopupFits(EdgeLeft, 5 * 152, kSize, kStart, left));
    EXPECT_FALSE(PopupFits(EdgeRight, 5 * 152, kSize, kStart, QRect(0, 0, 1220, 800)));
    // Without cascading every window takes the base position.
    EXPECT_EQ(NextCascadeOffset(304, 150, 2, false), 0);
}

TEST(PopupGeometryTest, SlidingInAndOutByScrollSpeed) {
    const QRect full(1030, 620, 250, 150);
    // Collapsed means a strip one pixel thick at the task bar's edge, so y is 620 + 150 - 1 = 769.
    QRect r = CollapsedGeometry(EdgeBottom, full);
    EXPECT_EQ(r, QRect(1030, 769, 250, 1));
    QList<int> heights{r.height()};
    int ticks = 0;
    for (bool done = false; !done; ++ticks) {
        // The step functions keep no state: the caller passes the last geometry back in. Each step
        // adds 20 and stops at the full height, so 141 goes to 150 and not to 161.
        const SlideStep step = SlideInStep(EdgeBottom, r, full, 20);
        r = step.geometry;
        done = step.done;
        heights << r.height();
        // The side at the task bar must not move while the window grows, so y falls by as much as
        // the height rises.
        EXPECT_EQ(r.y() + r.height(), 770);
    }
    EXPECT_EQ(heights, (QList<int>{1, 21, 41, 61, 81, 101, 121, 141, 150}));
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(r, full);

    heights.clear();
    ticks = 0;
    for (bool closed = false; !closed; ++ticks) {
        const SlideStep step = SlideOutStep(EdgeBottom, r, 20);
        closed = step.done;
        // Seven steps lead from 150 to 10. The eighth has no height left to show and just reports
        // the end, so its geometry is not compared.
        if (!closed) heights << step.geometry.height();
        r = step.geometry;
    }
    EXPECT_EQ(heights, (QList<int>{130, 110, 90, 70, 50, 30, 10}));
    EXPECT_EQ(ticks, 8);

    // A right task bar: the left edge moves while the right one stays.
    const QRect side(970, 650, 250, 150);
    // Collapsed, the strip lies at x 1219 with a width of 1. One step makes it 21 wide and moves x
    // to 1199, so the right side stays at 1220.
    const SlideStep step = SlideInStep(EdgeRight, CollapsedGeometry(EdgeRight, side), side, 20);
    EXPECT_EQ(step.geometry, QRect(1199, 650, 21, 150));
}

TEST(PopupGeometryTest, GradientBlendsEachChannel) {
    const QColor c1(0x99, 0xCC, 0xFF);
    const QColor c2(0xFF, 0xFF, 0xFF);
    EXPECT_EQ(BlendColor(c1, c2, 0, 150), c1);
    EXPECT_EQ(BlendColor(c1, c2, 150, 150), c2);
    // Halfway, red goes from 153 to 204, and green from 204 to 229.5, which is rounded up to 230.
    // Blue is the same in both colours and stays.
    EXPECT_EQ(BlendColor(c1, c2, 75, 150), QColor(0xCC, 0xE6, 0xFF));
}

// Uses a fixed screen and work area, so the positions do not depend on the machine's desktop. The
// popups are children of owner, which lets windows() find them in the order they were made. owner
// is declared before popup and therefore exists when its address is passed and outlives it.
class PopupTest : public ::testing::Test {
protected:
    PopupTest() : popup(&owner) {
        popup.SetScreenAreas(kScreen, QRect(0, 0, 1280, 770));
        popup.Width = 250;
        popup.Height = 150;
    }
    QList<TfrmPopUp*> windows() { return owner.findChildren<TfrmPopUp*>(); }
    QWidget owner;
    TPopUp popup;
};

TEST_F(PopupTest, ShownWindowsStackAndTheCountRestartsWhenTheTaskbarMoves) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(popup.ShowPopUp());
    EXPECT_EQ(popup.PopupCount(), 3);
    const auto shown = windows();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2]->FullGeometry().topLeft(), QPoint(1030, 316));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(popup.ShowPopUp());
    // A sixth window does not fit into the 770 pixels. The call is refused and the count stays at
    // five.
    EXPECT_FALSE(popup.ShowPopUp());
    EXPECT_EQ(popup.PopupCount(), 5);

    // The strip moves from the bottom to the top. The next window starts a new stack at the base
    // position with a count of 1, although the five earlier ones have not been closed by the test.
    popup.SetScreenAreas(kScreen, QRect(0, 30, 1280, 770));
    ASSERT_TRUE(popup.ShowPopUp());
    EXPECT_EQ(popup.PopupCount(), 1);
    EXPECT_EQ(popup.TaskbarEdge(), EdgeTop);
    EXPECT_EQ(windows().last()->FullGeometry().topLeft(), QPoint(1030, 30));
}

TEST_F(PopupTest, WindowSlidesInStaysOneAndAHalfSecondsAndCloses) {
    popup.TimeOut = 30; // not read: the display time is fixed
    ASSERT_TRUE(popup.ShowPopUp());
    TfrmPopUp* window = windows().first();
    EXPECT_EQ(window->geometry().height(), 1);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // These macros run the event loop while they wait, which the timers need. The number is an
    // upper limit, not a fixed delay.
    QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), window->FullGeometry(), 2000);
    auto* exit = window->findChild<QTimer*>("tmrExit");
    EXPECT_EQ(exit->interval(), 1500);
    // The count falls before the window object is gone, so the two are waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(popup.PopupCount(), 0, 4000);
    QTRY_VERIFY_WITH_TIMEOUT(windows().isEmpty(), 1000);
}

TEST_F(PopupTest, ClickOnTheTextCallsTheHandlerAndClosesOnce) {
    QStringList calls;
    // The sender is the popup itself. Its own closing follows the handler's, and the count may
    // still fall by just one, from 2 to 1.
    popup.OnURLClick = [&](QObject* sender, const QString& url) {
        calls << url;
        // A handler that closes the window only hides it.
        static_cast<TfrmPopUp*>(sender)->close();
    };
    ASSERT_TRUE(popup.ShowPopUp());
    ASSERT_TRUE(popup.ShowPopUp());
    TfrmPopUp* window = windows().first();
    auto* text = window->findChild<QLabel*>("lblText");
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(calls, QStringList{""}); // no built-in address
    EXPECT_EQ(popup.PopupCount(), 1);
    // The pointer is still used after the click, so closing must not delete the window on the
    // spot.
    EXPECT_FALSE(window->isVisible());

    // Without a URL handler the click handler gets the window.
    int clicks = 0;
    // The URL handler comes first when both are set, so it has to be cleared for the click handler
    // to be called.
    popup.OnURLClick = nullptr;
    popup.OnClick = [&](QObject*) { ++clicks; };
    TfrmPopUp* second = windows().last();
    QTest::mouseClick(second->findChild<QLabel*>("lblText"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popup.PopupCount(), 0);
}
