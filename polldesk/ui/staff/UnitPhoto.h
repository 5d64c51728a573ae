// Takes an employee photo with a camera attached to the PC.
#pragma once

#include "staff/PhotoDialog.h"

#include <memory>

class QCamera;
class QComboBox;
class QLabel;
class QMediaCaptureSession;
class QVideoWidget;

namespace polldesk {

// "照片拍摄": takes the employee photo with a camera attached to the PC. Without a camera the
// dialog says so and offers only closing.
class TFrmPhoto : public TPhotoDialog {
    Q_OBJECT
public:
    explicit TFrmPhoto(TFrmEditUser* editor, QWidget* parent = nullptr);
    ~TFrmPhoto() override;

    void C_sxtChange();
    void S_TakeClick();
    // Takes `frame` as the captured picture (what S_Take does with the preview's current frame).
    void TakeFrame(const QImage& frame);

private:
    QComboBox* C_sxt;
    QLabel* Label1;
    QVideoWidget* VideoWindow1;
    std::unique_ptr<QMediaCaptureSession> TFG1;
    std::unique_ptr<QCamera> TF1;
};

} // namespace polldesk
