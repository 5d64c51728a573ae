// The photo editor of the employee window: loads, places and clears an employee's picture.
#include "employees/PictureEditDlgUnit.h"

#include "widgets/Dialogs.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace rotaworks {

namespace {

// The paint box inside the panel: the picture fitted to it, or "[None]".
class TImagePaintBox : public QWidget {
public:
    // Keeps a reference to the dialog's image instead of a copy, so a load or a clear needs only
    // update() to show. The image must therefore outlive this widget's last paint.
    TImagePaintBox(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setObjectName(QStringLiteral("ImagePaintBox"));
        setAutoFillBackground(true);
    }

protected:
    // Asks PictureRect() for the target at each paint, so the result follows both the current
    // picture and the current widget size. A null image has size 0 by 0, which gives an empty
    // target and the "[None]" text.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect target = PictureRect(size(), picture_.size());
        if (target.isEmpty()) {
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("[None]"));
            return;
        }
        // Matters only when the picture is shrunk; one that fits is drawn at its own size.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture_);
    }

private:
    const QImage& picture_;
};

} // namespace

// Integer halves centre a fitting picture: 100 by 50 in a box of 200 by 200 lands at (50, 75).
QRect PictureRect(const QSize& box, const QSize& picture) {
    const int W = box.width();
    const int H = box.height();
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0) return {};
    if (w <= W && h <= H) return {(W - w) / 2, (H - h) / 2, w, h};
    // Landscape pictures take the full width and the height follows: 400 by 300 in a 200 by 200
    // box becomes 200 by 150. Scaling by the longer side alone keeps the result inside the box
    // because the dialog's panel is square.
    if (w > h) return {0, 0, W, int(std::lround(double(h) * W / w))};
    // Portrait and square pictures take the full height: 300 by 400 in the same box becomes 150 by
    // 200.
    return {0, 0, int(std::lround(double(w) * H / h)), H};
}

TPicEditDlg::TPicEditDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PicEditDlg"));
    setWindowTitle(QStringLiteral("图片编辑"));
    OKButton = SpeedButton("OKButton", QStringLiteral("确定"), this);
    OKButton->setDefault(true);
    CancelButton = SpeedButton("CancelButton", QStringLiteral("取消"), this);
    HelpButton = SpeedButton("HelpButton", QStringLiteral("帮助&H"), this);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ImagePanel = new QFrame(GroupBox1);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    ImagePanel->setFixedSize(235, 235);
    ImagePanel->setFrameShape(QFrame::Box);
    ImagePanel->setAutoFillBackground(true);
    ImagePanel->setBackgroundRole(QPalette::Base);
    // Picture is a member and so already constructed here; the paint box binds to it for the life
    // of the dialog.
    ImagePaintBox = new TImagePaintBox(Picture, ImagePanel);
    ImagePaintBox->setBackgroundRole(QPalette::Base);
    auto* panelLayout = new QVBoxLayout(ImagePanel);
    panelLayout->setContentsMargins(7, 7, 7, 7); // border width 5 inside a single border
    panelLayout->addWidget(ImagePaintBox);
    Load = SpeedButton("Load", QStringLiteral("调入&L..."), GroupBox1);
    Save = SpeedButton("Save", QStringLiteral("保存&S..."), GroupBox1);
    Clear = SpeedButton("Clear", QStringLiteral("清除&C"), GroupBox1);

    auto* picture = new QVBoxLayout(GroupBox1);
    picture->addWidget(ImagePanel, 0, Qt::AlignHCenter);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(Load);
    pictureButtons->addWidget(Save);
    pictureButtons->addWidget(Clear);
    picture->addLayout(pictureButtons);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    // Narrow margins leave the picture buttons their whole captions within the fixed size.
    picture->setContentsMargins(4, picture->contentsMargins().top(), 4, 4);
    pictureButtons->setSpacing(4);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(4, 6, 4, 6);
    top->setSpacing(6);
    top->addWidget(GroupBox1, 1);
    top->addLayout(buttons);
    // A dialog of fixed size: nothing to maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(357, 306);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Load, &QPushButton::clicked, this, &TPicEditDlg::LoadClick);
    connect(Save, &QPushButton::clicked, this, &TPicEditDlg::SaveClick);
    connect(Clear, &QPushButton::clicked, this, &TPicEditDlg::ClearClick);
    // Picture is still null at this point, so there is nothing to write; a successful LoadClick()
    // enables the button.
    Save->setEnabled(false);
}

// Replaces the picture only after the file has been read in full. A cancelled file dialog leaves
// the picture, the file name and the buttons as they were.
void TPicEditDlg::LoadClick() {
    const QString path =
        GetOpenFileName(this, QStringLiteral("*.png|*.png"), nullptr, QStringLiteral("打开图像文件"));
    if (path.isEmpty()) return;
    FileName = path;
    // A reader object is used because it also supplies the error text for a failed read and the
    // format name that SaveClick() needs later.
    QImageReader reader(path);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        // The picture keeps what it held; the chosen path stays, as the caller reads it after OK.
        DatabaseErrorBox(reader.errorString(), this);
        return;
    }
    Picture = loaded;
    // Remembered because QImage does not keep the format of the file it came from.
    format_ = reader.format();
    ImagePaintBox->update();
    Save->setEnabled(!Picture.isNull());
    Clear->setEnabled(!Picture.isNull());
}

// Writes the picture in the format it was loaded from, falling back to PNG when none is known.
void TPicEditDlg::SaveClick() {
    if (Picture.isNull()) return;
    const QString ext = QString::fromLatin1(format_.isEmpty() ? QByteArrayLiteral("png") : format_).toLower();
    // For the format "png" this gives "PNG (*.png)|*.png", the same caption and pattern form that
    // LoadClick() passes.
    const QString filter = ext.toUpper() + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
    QString path = GetSaveFileName(this, filter, nullptr, QStringLiteral("保存图像文件"), true);
    if (path.isEmpty()) return;
    // A name typed without a suffix gets the one of the format: "photo" becomes "photo.png".
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + ext;
    // The format is passed explicitly, so it comes from the loaded picture and not from the suffix
    // in the path.
    if (!Picture.save(path, ext.toLatin1().constData()))
        FileWriteErrorBox(path, this);
}

void TPicEditDlg::ClearClick() {
    // A null image is the "no picture" state that the paint box and SaveClick() both test for.
    Picture = QImage();
    ImagePaintBox->update();
    Save->setEnabled(false);
    Clear->setEnabled(false);
}

} // namespace rotaworks
