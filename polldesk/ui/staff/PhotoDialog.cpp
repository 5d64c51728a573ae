// What the two photo dialogs share: the view, selection, zoom, crop and saving into the editor.
#include "staff/PhotoDialog.h"

#include "DialogParts.h"
#include "MessageBox.h"
#include "app/CommandRun.h"
#include "app/LangText.h"
#include "main/LangForm.h"
#include "staff/PhotoView.h"
#include "staff/UnitEditUser.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace polldesk {

namespace {
// A transparent square to draw a glyph on, with pen units of a sixteenth of its side.
struct GlyphCanvas {
    // The pixmap is filled before the painter opens on it, since a pixmap must not be filled while
    // it is being painted. With a side of 32 one unit is 2 pixels and the pen 2.6 pixels wide.
    GlyphCanvas(const QColor& colour, int side) : pixmap(side, side), unit(side / 16.0) {
        pixmap.fill(Qt::transparent);
        painter.begin(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 1.3 * unit, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    }
    // Painting has to end before the pixmap is copied into the icon, so this is the last call on a
    // canvas.
    QIcon icon() {
        painter.end();
        return QIcon(pixmap);
    }
    QPixmap pixmap;
    // Declared after the pixmap and therefore destroyed before it; a painter must not outlive the
    // device it paints on.
    QPainter painter;
    double unit;
};
} // namespace

// The lens is centred on the body: x from 1.5 to 14.5 has its middle at 8, y from 5 to 13.5 at
// 9.25.
QIcon CameraGlyph(const QColor& colour, int side) {
    GlyphCanvas c(colour, side);
    const double u = c.unit;
    c.painter.drawRoundedRect(QRectF(1.5 * u, 5 * u, 13 * u, 8.5 * u), u, u);
    c.painter.drawRect(QRectF(5.5 * u, 3 * u, 5 * u, 2 * u));
    c.painter.drawEllipse(QPointF(8 * u, 9.25 * u), 2.5 * u, 2.5 * u);
    return c.icon();
}

QIcon CropGlyph(const QColor& colour, int side) {
    GlyphCanvas c(colour, side);
    const double u = c.unit;
    // Two corner marks crossing at the picture's edges, and the kept area between them.
    c.painter.drawPolyline(
        QPolygonF({QPointF(4 * u, 1.5 * u), QPointF(4 * u, 12 * u), QPointF(14.5 * u, 12 * u)}));
    c.painter.drawPolyline(
        QPolygonF({QPointF(1.5 * u, 4 * u), QPointF(12 * u, 4 * u), QPointF(12 * u, 14.5 * u)}));
    QColor area = colour;
    area.setAlphaF(0.25);
    // The marks run along 4 and 12 with a pen reaching 0.65 units to each side, so a fill from 4.7
    // to 11.3 stays just inside them.
    c.painter.fillRect(QRectF(4.7 * u, 4.7 * u, 6.6 * u, 6.6 * u), area);
    return c.icon();
}

TPhotoDialog::TPhotoDialog(TFrmEditUser* editor, const char* name, const QString& caption, QWidget* parent)
    : QDialog(parent), editor_(editor) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // The window keeps its size; the picture zooms and scrolls inside it.
    platform::FixSize(this, QSize(627, 673));
    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    buttonBar_ = new QHBoxLayout(ButtonBar);
    ImageEnView1 = new TPhotoView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    auto* zoomBox = new QGroupBox(QStringLiteral("缩放"), ButtonBar);
    zoomBox->setObjectName(QStringLiteral("GroupBox1"));
    TrackBar1 = new QSlider(Qt::Horizontal, zoomBox);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The same limits to which setZoom clamps, so each zoom the view can report has a place on the
    // slider.
    TrackBar1->setRange(1, 500);
    TrackBar1->setValue(100);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    auto* zoomLayout = new QHBoxLayout(zoomBox);
    zoomLayout->addWidget(TrackBar1);
    body_ = new QVBoxLayout(this);
    body_->addWidget(ButtonBar);
    body_->addWidget(ImageEnView1, 1);

    // Each barButton call appends to the bar, so the order of these calls is the order on screen.
    // The zoom box joins last and takes the spare width; a button added later stands to its right.
    connect(barButton("S_Save", QStringLiteral("保存"), style()->standardIcon(QStyle::SP_DialogSaveButton)),
            &QToolButton::clicked, this, &TPhotoDialog::S_SaveClick);
    connect(barButton("S_Restore", QStringLiteral("恢复"), style()->standardIcon(QStyle::SP_BrowserReload)),
            &QToolButton::clicked, this, &TPhotoDialog::S_RestoreClick);
    connect(barButton("S_Cut", QStringLiteral("裁剪"), CropGlyph(glyphColour(), kGlyphSide)),
            &QToolButton::clicked, this, &TPhotoDialog::S_CutClick);
    connect(barButton("S_Exit", QStringLiteral("关闭"), style()->standardIcon(QStyle::SP_DialogCloseButton)),
            &QToolButton::clicked, this, &QDialog::reject);
    buttonBar_->addWidget(zoomBox, 1);
    connect(TrackBar1, &QSlider::valueChanged, this, &TPhotoDialog::TrackBar1Change);
    // Slider and view drive each other without looping. A wheel step from 100 to 110 moves the
    // slider, which calls setZoom(110), and that returns because the value is unchanged.
    connect(ImageEnView1, &TPhotoView::zoomChanged, TrackBar1, &QSlider::setValue);
}

QToolButton* TPhotoDialog::barButton(const char* name, const QString& caption, const QIcon& glyph) {
    auto* b = new QToolButton(ButtonBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(glyph);
    b->setIconSize(QSize(kGlyphSide, kGlyphSide));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttonBar_->addWidget(b);
    return b;
}

QColor TPhotoDialog::glyphColour() const {
    return palette().color(QPalette::ButtonText);
}

void TPhotoDialog::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

// Keeps a second reference to the picture, which cropping does not alter because it gives the view
// a new image. PhotoPath is not set here, and crop, save and restore do nothing while it is empty.
void TPhotoDialog::ShowPicture(const QImage& picture) {
    original_ = picture;
    ImageEnView1->setImage(picture);
}

void TPhotoDialog::TrackBar1Change() {
    ImageEnView1->setZoom(TrackBar1->value());
}

void TPhotoDialog::S_CutClick() {
    if (PhotoPath.isEmpty()) return;
    if (ImageEnView1->selection().isEmpty()) {
        platform::InfoBox(InfoCaption, MessageText("Msg96", "尚未选择任何区域！"), this);
        return;
    }
    // The area goes through the system clipboard, which keeps it afterwards for other programs.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(SelectedArea(ImageEnView1->image(), ImageEnView1->selection()));
    ImageEnView1->setSelection(QRect());
    // The cropped picture replaces the shown one at the photo width, so that saving accepts it: an
    // area of 250 by 300 becomes 100 by 120. original_ stays as it was, so the crop can be undone
    // with S_RestoreClick.
    ImageEnView1->setImage(PhotoFromArea(clipboard->image()));
}

void TPhotoDialog::S_SaveClick() {
    if (PhotoPath.isEmpty()) return;
    // Only the width is tested. A picture that already has it can be saved without cropping,
    // whatever its height.
    if (ImageEnView1->image().width() != kPhotoWidth) {
        platform::InfoBox(InfoCaption, MessageText("Msg97", "照片尺寸不对，请选择合适的图片范围裁剪后保存！"),
                          this);
        return;
    }
    // Without an editor the picture is handed to nobody, yet the dialog still closes as accepted.
    if (editor_) editor_->SetPhoto(ImageEnView1->image());
    accept();
}

void TPhotoDialog::S_RestoreClick() {
    if (PhotoPath.isEmpty()) return;
    ImageEnView1->setImage(original_);
    // Must follow setImage, because fit() computes the zoom from the image now in the view.
    // Without the flag the current zoom stays.
    if (fitOnRestore_) ImageEnView1->fit();
}

} // namespace polldesk
