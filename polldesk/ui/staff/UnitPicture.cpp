// Edits an employee photo taken from a file or from the editor's current photo.
#include "staff/UnitPicture.h"

#include "FileDialog.h"
#include "staff/PhotoView.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QStyle>
#include <QToolButton>

namespace polldesk {

// Brings a picture into the shared photo dialog, either from a file the user browses for or from
// an image already in memory. Both ways set PhotoPath before calling ShowPicture, and a null image
// changes neither.
TFrmPicture::TFrmPicture(TFrmEditUser* editor, QWidget* parent)
    : TPhotoDialog(editor, "FrmPicture", QStringLiteral("照片处理"), parent) {
    fitOnRestore_ = true;
    QToolButton* select =
        barButton("S_Select", QStringLiteral("浏览"), style()->standardIcon(QStyle::SP_DialogOpenButton));
    buttonBar_->insertWidget(0, select);
    connect(select, &QToolButton::clicked, this, &TFrmPicture::S_SelectClick);
}

void TFrmPicture::LoadPhoto(const QImage& photo) {
    if (photo.isNull()) return;
    PhotoPath = QStringLiteral("Temp.bmp");
    ShowPicture(photo);
}

bool TFrmPicture::LoadFile(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file's metadata, so a photo taken with the camera
    // turned on its side appears upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return false;
    PhotoPath = path;
    ShowPicture(picture);
    return true;
}

void TFrmPicture::S_SelectClick() {
    const QString filter =
        QStringLiteral("一般图像文件 (*.tif *.gif *.jpg *.jpeg *.pcx *.bmp *.ico *.cur *.png "
                       "*.tga *.pbm *.pgm *.ppm *.wbmp *.jp2 *.psd *.webp *.svg)");
    const QString path = platform::GetOpenFileName(this, windowTitle(), QString(), filter);
    // A cancelled file dialog gives an empty path, and the present picture stays.
    if (!path.isEmpty()) LoadFile(path);
}

} // namespace polldesk
