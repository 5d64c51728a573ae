// The about box: one picture from the program folder, closed by a click.
#include "main/UnitAbout.h"

#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "widgets/OfficeBoxes.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace rotaworks {

namespace {
// Shows a fixed-size dialog whose whole surface is one picture label. The constructor gives the
// label a picture painted in code, so the box has content even when the program folder holds none.
// The first show then looks for a file to put in its place, and an event filter on the label turns
// a mouse release into accept().
constexpr int kWidth = 400;
constexpr int kHeight = 215;
} // namespace

QPixmap BuiltInAboutPicture() {
    QPixmap picture(kWidth, kHeight);
    picture.fill(QColor(236, 242, 250));
    QPainter p(&picture);
    p.setPen(QColor(40, 70, 120));
    QFont title = p.font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 40, kWidth, 60), Qt::AlignCenter, QStringLiteral("Rotaworks"));
    // This font starts as a copy of the bold title font, so bold has to be switched off again.
    QFont line = p.font();
    line.setPointSize(10);
    line.setBold(false);
    p.setFont(line);
    p.drawText(QRect(0, 110, kWidth, 40), Qt::AlignCenter, QStringLiteral("考勤管理系统"));
    return picture;
}

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(kWidth, kHeight);
    // A file of another size is stretched to 400 by 215, without keeping its proportions.
    Image1->setScaledContents(true);
    Image1->setPixmap(BuiltInAboutPicture());
    Image1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    setFixedSize(kWidth, kHeight);
}

void TFrmAbout::showEvent(QShowEvent* event) {
    // Show events come again after a hide; the flag keeps the file from being read twice.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFrmAbout::FormShow() {
    ApplyFontSet(this);
    const QString path =
        FindFileIgnoringCase(ExeDir() + QStringLiteral("pngbmp/"), QStringLiteral("about.jpg"));
    if (QFileInfo::exists(path)) {
        QImageReader reader(path);
        reader.setAllocationLimit(64); // megabytes: a picture from outside is bounded
        const QImage image = reader.read();
        // A file that exists but cannot be decoded is reported, and the built-in picture stays.
        if (image.isNull())
            DatabaseErrorBox(reader.errorString(), this);
        else
            Image1->setPixmap(QPixmap::fromImage(image));
    }
    ApplyWindowCaption(this, QStringLiteral("FrmAbout"));
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event) {
    // The release of any mouse button counts.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace rotaworks
