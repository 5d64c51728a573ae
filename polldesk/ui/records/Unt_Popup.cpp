// The sliding notification that announces each punch the real-time monitor reads.
#include "records/Unt_Popup.h"

#include "records/PopupGeometry.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace polldesk {

namespace {
// The speed is in pixels per tick, so this interval sets the pace with it: 121 pixels at 20 a tick
// take about seven ticks, under 0.2 s.
constexpr int kScrollIntervalMs = 25;
// Counted from the moment the window is fully out, so the time spent sliding in is not part of it.
constexpr int kShownMs = 1500;
// Both the text and the picture depend on this column: LayoutText starts the text here, and
// paintBackground shrinks the icon to end before it.
constexpr int kTextLeft = 120;
constexpr int kTextTop = 20;
} // namespace

TMouseLabel::TMouseLabel(QWidget* parent) : QLabel(parent) {}

void TMouseLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit MouseEnter(this);
}

void TMouseLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    emit MouseLeave(this);
}

// Accepting the press keeps it from passing on to the window and makes the release come back to
// this label.
void TMouseLabel::mousePressEvent(QMouseEvent* event) {
    pressedLeft_ = event->button() == Qt::LeftButton;
    event->accept();
}

// A left button pressed and released over the label is a LeftClick; every other release is a
// MouseUp. A left press dragged off the label thus ends as MouseUp, which lblText ignores and
// lblTitle takes as a click. Accepting the event keeps the window's own mouseReleaseEvent from
// notifying a second time.
void TMouseLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && pressedLeft_ && rect().contains(event->position().toPoint())) {
        pressedLeft_ = false;
        emit LeftClick();
        return;
    }
    pressedLeft_ = false;
    emit MouseUp(event->button());
}

TPopUp::TPopUp(QWidget* owner) : QObject(owner), owner_(owner) {
    HoverFont.setUnderline(true);
    TitleFont.setBold(true);
}

// Open windows are children of the owner, not of the notifier, so they can outlive it. That is why
// they hold it in a QPointer and test it in their click and close handlers.
TPopUp::~TPopUp() = default;

// An invalid rectangle, such as a default QRect, brings back the primary screen for that area.
void TPopUp::SetScreenAreas(const QRect& screen, const QRect& workArea) {
    screen_ = screen;
    workArea_ = workArea;
}

QRect TPopUp::ScreenArea() const {
    if (screen_.isValid()) return screen_;
    const QScreen* s = QGuiApplication::primaryScreen();
    // The fixed size serves only when there is no screen at all.
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QRect TPopUp::WorkArea() const {
    if (workArea_.isValid()) return workArea_;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Stacks a window after those still open. The offset returns to 0 only when the count has fallen
// to 0: if three windows are open and the first closes, the next one still goes beyond the third.
// A refusal leaves the count and the offset as they were.
bool TPopUp::ShowPopUp() {
    const int edge = TaskbarEdgeOf(ScreenArea(), WorkArea());
    // When the task bar has moved to another edge, offsets measured from the old edge mean
    // nothing, so the stack starts again.
    if (edge != taskbarEdge_) {
        taskbarEdge_ = edge;
        popupCount_ = 0;
    }
    if (popupCount_ < 1)
        cascadeOffset_ = 0;
    else if (!PopupFits(edge, cascadeOffset_, QSize(Width, Height), QPoint(PopupStartX, PopupStartY),
                        WorkArea()))
        return false;
    ++popupCount_;
    // No pointer is kept: the window belongs to the owner and frees itself in DoClose.
    // ShowAnimated reads the offset settled above and then moves it on for the next window.
    auto* window = new TfrmPopUp(*this, owner_);
    window->ShowAnimated();
    return true;
}

void TPopUp::windowClosed() {
    // After a change of edge the count restarts at 0 while older windows are still open. Their
    // closing must not push it below zero.
    if (popupCount_ > 0) --popupCount_;
}

// Builds the window and takes over the notifier's settings, but does not place or show it;
// ShowAnimated has to follow.
TfrmPopUp::TfrmPopUp(TPopUp& popup, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      popup_(&popup) {
    setObjectName(QStringLiteral("frmPopUp"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    pnlBorder = new QFrame(this);
    pnlBorder->setObjectName(QStringLiteral("pnlBorder"));
    pnlBorder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlBorder->setLineWidth(2);
    // Created before the other labels, so it lies beneath them. Their translucent backgrounds let
    // the painted picture show through.
    imgGradient = new QLabel(pnlBorder);
    imgGradient->setObjectName(QStringLiteral("imgGradient"));
    imgIcon = new QLabel(pnlBorder);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->move(3, 8);
    lblText = new TMouseLabel(pnlBorder);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setTextFormat(Qt::PlainText);
    lblText->setWordWrap(true);
    lblText->setAttribute(Qt::WA_TranslucentBackground);
    lblText->setGeometry(9, 49, 3, 13);
    lblTitle = new TMouseLabel(pnlBorder);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setAttribute(Qt::WA_TranslucentBackground);
    lblTitle->move(48, 8);

    tmrExit = new QTimer(this);
    tmrExit->setObjectName(QStringLiteral("tmrExit"));
    // The waiting time ends once, while the two sliding timers repeat until a step reports that it
    // is done.
    tmrExit->setSingleShot(true);
    tmrScroll = new QTimer(this);
    tmrScroll->setObjectName(QStringLiteral("tmrScroll"));
    tmrScroll->setInterval(kScrollIntervalMs);
    tmrscrollDown = new QTimer(this);
    tmrscrollDown->setObjectName(QStringLiteral("tmrscrollDown"));
    tmrscrollDown->setInterval(kScrollIntervalMs);
    connect(tmrScroll, &QTimer::timeout, this, &TfrmPopUp::tmrScrollTimer);
    connect(tmrExit, &QTimer::timeout, this, &TfrmPopUp::tmrExitTimer);
    connect(tmrscrollDown, &QTimer::timeout, this, &TfrmPopUp::tmrscrollDownTimer);

    connect(lblText, &TMouseLabel::LeftClick, this, &TfrmPopUp::lblTextClick);
    // Only the right button counts here; a left click on the text has its own path through
    // lblTextClick. On the title a release of any button notifies.
    connect(lblText, &TMouseLabel::MouseUp, this, [this](Qt::MouseButton button) {
        if (button == Qt::RightButton) notifyClick();
    });
    connect(lblTitle, &TMouseLabel::LeftClick, this, &TfrmPopUp::notifyClick);
    connect(lblTitle, &TMouseLabel::MouseUp, this, &TfrmPopUp::notifyClick);
    connect(lblText, &TMouseLabel::MouseEnter, this, [this] {
        if (!allowHyperlink_) return;
        setHover(true);
    });
    connect(lblText, &TMouseLabel::MouseLeave, this, [this] {
        if (!allowHyperlink_) return;
        setHover(false);
    });

    // Copies, because the notifier is set anew for the next message while this window is still
    // open, and LayoutText puts the text in again each time the mouse enters or leaves.
    text_ = popup.Text;
    url_ = popup.URL;
    title_ = popup.Title;
    icon_ = popup.IconBitmap;
    allowScroll_ = popup.PopupOptions.testFlag(TPopUp::AllowScroll);
    allowHyperlink_ = popup.PopupOptions.testFlag(TPopUp::AllowHyperlink);
    // A speed of 0 becomes 1, so that the slide always moves on; 80 becomes 50.
    scrollSpeed_ = std::clamp(popup.ScrollSpeed, 1, 50);
    font_ = popup.Font;
    hoverFont_ = popup.HoverFont;
    textColor_ = popup.FontColor;
    hoverColor_ = popup.HoverFontColor;
    titleFont_ = popup.TitleFont;
    lblText->setAlignment(popup.TextAlignment | Qt::AlignVCenter);
    lblText->setCursor(popup.TextCursor);
    resize(popup.Width, popup.Height);
}

// Takes its size from full_, so ShowAnimated must have set that first. A background image replaces
// the gradient; the icon is painted over either.
QPixmap TfrmPopUp::paintBackground() const {
    const TPopUp& p = *popup_;
    QPixmap pixmap(full_.size());
    QPainter painter(&pixmap);
    if (p.BackgroundImage.isNull()) {
        const bool vertical = p.GradientOrientation == TPopUp::Orientation::mbVertical;
        const int n = vertical ? pixmap.height() : pixmap.width();
        for (int i = 0; i <= n; ++i) {
            painter.setPen(BlendColor(p.GradientColor1, p.GradientColor2, i, n));
            if (vertical)
                painter.drawLine(0, i, pixmap.width(), i);
            else
                painter.drawLine(i, 0, i, pixmap.height());
        }
    } else {
        // A new pixmap has undefined contents, and an image that is small or partly transparent
        // would leave some of them visible.
        pixmap.fill(p.GradientColor2);
        switch (p.BackgroundDrawMethod) {
        case TPopUp::DrawMethod::dmActualSize:
            painter.drawPixmap(0, 0, p.BackgroundImage);
            break;
        case TPopUp::DrawMethod::dmTile:
            painter.drawTiledPixmap(pixmap.rect(), p.BackgroundImage);
            break;
        case TPopUp::DrawMethod::dmFit:
            // Stretches the image to the whole area without keeping its proportions, unlike the
            // icon below.
            painter.drawPixmap(pixmap.rect(), p.BackgroundImage);
            break;
        }
    }
    if (!icon_.isNull()) {
        // A photo larger than the space left of the text is scaled down to it.
        const QSize room(kTextLeft - p.IconLeft - 4, pixmap.height() - 2 * p.IconTop);
        // With the default sizes the room is 120 - 8 - 4 = 108 by 121 - 16 = 105 pixels: a photo
        // of 216 by 210 is drawn at 108 by 105, one of 48 by 48 as it is.
        const QPixmap icon = icon_.width() > room.width() || icon_.height() > room.height()
                                 ? icon_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : icon_;
        painter.drawPixmap(p.IconLeft, p.IconTop, icon);
    }
    return pixmap;
}

void TfrmPopUp::ShowAnimated() {
    TPopUp& p = *popup_;
    const QRect work = p.WorkArea();
    edge_ = TaskbarEdgeOf(p.ScreenArea(), work);
    closeCounts_ = true;
    const QSize size(p.Width, p.Height);
    // The window keeps the offset it was placed with before the notifier's is advanced; swapping
    // the two would place it one position too far.
    stackOffset_ = p.cascadeOffset_;
    full_ = QRect(PopupPosition(edge_, stackOffset_, size, QPoint(p.PopupStartX, p.PopupStartY), work), size);
    p.cascadeOffset_ = NextCascadeOffset(p.cascadeOffset_, size.height(), p.PopupMarge,
                                         p.PopupOptions.testFlag(TPopUp::CascadePopups));

    lblTitle->setFont(titleFont_);
    lblTitle->setText(title_);
    lblTitle->adjustSize();
    // Without a picture the title moves from 48 to the left margin of 8.
    if (icon_.isNull()) lblTitle->move(8, lblTitle->y());

    // The children keep the full size while the window slides.
    pnlBorder->setGeometry(QRect(QPoint(0, 0), size));
    imgGradient->setGeometry(pnlBorder->contentsRect());
    imgGradient->setPixmap(paintBackground());

    // The geometry is set before show(), so a sliding window never appears at full size first.
    // Without scrolling there is no slide to wait for, and the display time starts at once.
    if (allowScroll_) {
        setGeometry(CollapsedGeometry(edge_, full_));
        tmrScroll->start();
    } else {
        setGeometry(full_);
        tmrExit->start(kShownMs);
    }
    show();
    raise();
    // The pair ends in the normal look. Through setHover, LayoutText gives the label its text and
    // place for the first time.
    setHover(true);
    setHover(false);
}

void TfrmPopUp::setHover(bool hover) {
    lblText->setFont(hover ? hoverFont_ : font_);
    QPalette palette = lblText->palette();
    palette.setColor(QPalette::WindowText, hover ? hoverColor_ : textColor_);
    lblText->setPalette(palette);
    // The hover font may need another height, so the label is measured again after each change.
    LayoutText();
}

// The text is set first, because the height is measured from it. A window 148 wide leaves 148 -
// 120 - 8 = 20 pixels for the text; a narrower one never leaves less than 10.
void TfrmPopUp::LayoutText() {
    lblText->setText(text_);
    const int width = std::max(pnlBorder->width() - kTextLeft - 8, 10);
    lblText->setFixedWidth(width);
    lblText->setFixedHeight(std::max(lblText->heightForWidth(width), lblText->sizeHint().height()));
    lblText->move(kTextLeft, kTextTop);
}

void TfrmPopUp::tmrScrollTimer() {
    const SlideStep step = SlideInStep(edge_, geometry(), full_, scrollSpeed_);
    setGeometry(step.geometry);
    if (!step.done) return;
    tmrScroll->stop();
    tmrExit->start(kShownMs);
}

// Leaves the way it came: a window that slid in slides out and is closed by tmrscrollDownTimer,
// the other kind closes here.
void TfrmPopUp::tmrExitTimer() {
    tmrExit->stop();
    if (allowScroll_)
        tmrscrollDown->start();
    else
        DoClose();
}

void TfrmPopUp::tmrscrollDownTimer() {
    const SlideStep step = SlideOutStep(edge_, geometry(), scrollSpeed_);
    if (step.done) {
        tmrscrollDown->stop();
        DoClose();
        return;
    }
    setGeometry(step.geometry);
}

// A link handler goes before OnClick, which is used when links are off or no such handler is set.
// While the handler runs, closeCounts_ is false, so a DoClose from inside it only hides the
// window; the counted closing follows once it has returned.
void TfrmPopUp::lblTextClick() {
    closeCounts_ = false;
    TPopUp* p = popup_;
    if (p && allowHyperlink_ && p->OnURLClick)
        p->OnURLClick(this, url_);
    else if (p && p->OnClick)
        p->OnClick(this);
    closeCounts_ = true;
    DoClose();
}

void TfrmPopUp::notifyClick() {
    TPopUp* p = popup_;
    if (p && p->OnClick) {
        closeCounts_ = false;
        p->OnClick(p);
        closeCounts_ = true;
    }
    DoClose();
}

// Takes releases outside lblText and lblTitle, which accept their own.
void TfrmPopUp::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    notifyClick();
}

void TfrmPopUp::DoClose() {
    // A timer, a click or a close event can still arrive before the deletion takes place; without
    // this test the window would be counted off twice.
    if (closed_) return;
    if (!closeCounts_) {
        hide();
        return;
    }
    closed_ = true;
    tmrScroll->stop();
    tmrExit->stop();
    tmrscrollDown->stop();
    if (popup_) popup_->windowClosed();
    hide();
    // DoClose is often called from a signal of the window's own timers or labels, which must still
    // exist when the call returns, so a direct delete is ruled out.
    deleteLater();
}

// A close from outside takes the same path, so the notifier's count stays right.
void TfrmPopUp::closeEvent(QCloseEvent* event) {
    DoClose();
    event->accept();
}

} // namespace polldesk
