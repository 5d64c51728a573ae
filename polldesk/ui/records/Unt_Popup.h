// The sliding notification that announces each punch the real-time monitor reads.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QFrame;
class QTimer;

namespace polldesk {

class TfrmPopUp;

// A label that reports the mouse entering and leaving it, and its clicks.
class TMouseLabel : public QLabel {
    Q_OBJECT
public:
    explicit TMouseLabel(QWidget* parent = nullptr);

signals:
    void MouseEnter(QObject* sender);
    void MouseLeave(QObject* sender);
    void LeftClick();
    void MouseUp(Qt::MouseButton button);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressedLeft_ = false;
};

// The popup notifier: each ShowPopUp shows one small window with the current settings that slides
// out of the task bar's edge of the screen, stays 1.5 s, slides back and closes itself;
// a click closes it at once. Windows shown while earlier ones are open are stacked.
class TPopUp : public QObject {
    Q_OBJECT
public:
    enum class Orientation { mbHorizontal, mbVertical };
    enum class DrawMethod { dmActualSize, dmTile, dmFit };
    enum Option { AutoOpenURL = 1, SystemFont = 2, CascadePopups = 4, AllowScroll = 8, AllowHyperlink = 16 };
    Q_DECLARE_FLAGS(Options, Option)

    // `owner` owns the windows shown.
    explicit TPopUp(QWidget* owner);
    ~TPopUp() override;

    QString Text = QStringLiteral("text");
    // No built-in address: a click on the text never opens a web page.
    QString URL;
    QPixmap IconBitmap;
    int IconLeft = 8;
    int IconTop = 8;
    // Kept for those who set it; the display time is a fixed 1.5 s, so that a burst of punches
    // still finds room on the screen.
    int TimeOut = 10;
    int Width = 148;
    int Height = 121;
    QColor GradientColor1 = QColor(0x99, 0xCC, 0xFF);
    QColor GradientColor2 = QColor(0xFF, 0xFF, 0xFF);
    Orientation GradientOrientation = Orientation::mbVertical;
    int ScrollSpeed = 20; // pixels per 25 ms step, 1..50
    QFont Font;
    QColor FontColor = QColor(Qt::black);
    QFont HoverFont;
    QColor HoverFontColor = QColor(Qt::blue);
    QString Title = QStringLiteral("title");
    QFont TitleFont;
    Options PopupOptions = Options(AutoOpenURL | CascadePopups | AllowScroll | AllowHyperlink);
    Qt::Alignment TextAlignment = Qt::AlignHCenter;
    DrawMethod BackgroundDrawMethod = DrawMethod::dmActualSize;
    Qt::CursorShape TextCursor = Qt::ArrowCursor;
    int PopupMarge = 2;
    int PopupStartX = 0;
    int PopupStartY = 0;
    QPixmap BackgroundImage;
    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender, const QString& url)> OnURLClick;

    // Shows one window; false (and nothing shown) when no further stacked window fits.
    bool ShowPopUp();

    int PopupCount() const { return popupCount_; }
    int CascadeOffset() const { return cascadeOffset_; }
    int TaskbarEdge() const { return taskbarEdge_; }
    // The screen's geometry and work area that the windows go by; the primary screen's unless set.
    void SetScreenAreas(const QRect& screen, const QRect& workArea);
    QRect WorkArea() const;
    QRect ScreenArea() const;

private:
    friend class TfrmPopUp;
    void windowClosed();

    QPointer<QWidget> owner_;
    int popupCount_ = 0;
    int cascadeOffset_ = 0;
    int taskbarEdge_ = 0;
    QRect screen_;
    QRect workArea_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TPopUp::Options)

// One notification window: frameless, on top, never taking the focus.
class TfrmPopUp : public QWidget {
    Q_OBJECT
public:
    TfrmPopUp(TPopUp& popup, QWidget* owner);

    // Places, paints and shows the window, then lets it slide in.
    void ShowAnimated();
    // Gives `lblText` its text and lays it out to the right of the picture.
    void LayoutText();
    // Closes the window: counted and freed, or only hidden while a click handler runs.
    void DoClose();

    int Edge() const { return edge_; }
    int StackOffset() const { return stackOffset_; }
    QRect FullGeometry() const { return full_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tmrScrollTimer();
    void tmrExitTimer();
    void tmrscrollDownTimer();
    void lblTextClick();
    void notifyClick();
    QPixmap paintBackground() const;
    void setHover(bool hover);

    QPointer<TPopUp> popup_;
    QFrame* pnlBorder;
    QLabel* imgGradient;
    QLabel* imgIcon;
    TMouseLabel* lblText;
    TMouseLabel* lblTitle;
    QTimer* tmrExit;
    QTimer* tmrScroll;
    QTimer* tmrscrollDown;

    // Copied from the notifier when shown.
    QString text_;
    QString url_;
    QString title_;
    QPixmap icon_;
    bool allowScroll_ = true;
    bool allowHyperlink_ = true;
    int scrollSpeed_ = 20;
    QFont font_;
    QFont hoverFont_;
    QColor textColor_;
    QColor hoverColor_;
    QFont titleFont_;
    int edge_ = 3;
    int stackOffset_ = 0;
    QRect full_;
    bool closeCounts_ = true;
    bool closed_ = false;
};

} // namespace polldesk
