// Where the punch notifications appear on the screen's edge and how they slide in and out.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace polldesk {

// Where the notification windows of `TPopUp` appear and how they slide, as pure functions of the
// screen's work area. The edge is the side of the screen that the task bar takes.
enum PopupEdge { EdgeLeft = 0, EdgeTop = 1, EdgeRight = 2, EdgeBottom = 3 };

// The task bar's edge: the side on which the work area (`availableGeometry`) leaves part of the
// screen (`geometry`); the bottom when it leaves none.
int TaskbarEdgeOf(const QRect& screen, const QRect& workArea);

// Whether one more window of `size`, `cascadeOffset` pixels from the base position, still fits in
// the work area: windows stack downward under a top task bar and upward otherwise.
bool PopupFits(int edge, int cascadeOffset, const QSize& size, const QPoint& start, const QRect& workArea);

// The full-size position of a window: at the right end of the edge (left end for a left task bar),
// `start` pixels in from the work area's edges, `cascadeOffset` further along the stack.
QPoint PopupPosition(int edge, int cascadeOffset, const QSize& size, const QPoint& start,
                     const QRect& workArea);

// The offset of the next stacked window.
int NextCascadeOffset(int cascadeOffset, int height, int marge, bool cascade);

// The window reduced to one pixel on the side it slides out of, before it slides in.
QRect CollapsedGeometry(int edge, const QRect& full);

// One 25 ms step: sliding in by `speed` pixels toward `full` (done once it has its full size), or
// sliding out (done when the window is to close).
struct SlideStep {
    QRect geometry;
    bool done = false;
};
SlideStep SlideInStep(int edge, const QRect& current, const QRect& full, int speed);
SlideStep SlideOutStep(int edge, const QRect& current, int speed);

// One step of the background gradient: c1 + i·(c2 − c1)/n per channel.
QColor BlendColor(const QColor& c1, const QColor& c2, int i, int n);

} // namespace polldesk
