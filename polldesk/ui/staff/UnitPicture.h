// Edits an employee photo taken from a file or from the editor's current photo.
#pragma once

#include "staff/PhotoDialog.h"

namespace polldesk {

// "照片处理": edits a picture from a file or the editor's current photo.
class TFrmPicture : public TPhotoDialog {
    Q_OBJECT
public:
    explicit TFrmPicture(TFrmEditUser* editor, QWidget* parent = nullptr);

    // The editor's current photo, kept in memory instead of a "Temp.bmp".
    void LoadPhoto(const QImage& photo);
    // Loads a picture file; false when it is no picture.
    bool LoadFile(const QString& path);
    void S_SelectClick();
};

} // namespace polldesk
