// Takes an employee photo with a camera attached to the PC.
#include "staff/UnitPhoto.h"

#include "app/CommandRun.h"
#include "staff/PhotoView.h"

#include <QCamera>
#include <QCameraDevice>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace polldesk {

// Shows a live camera preview and turns its current frame into the employee picture. The
// constructor lists the cameras and starts the first; choosing another in C_sxt swaps the device
// inside the one capture session, which keeps feeding the same video widget. S_TakeClick reads the
// latest frame from that widget and passes it through TakeFrame to the picture view of the base
// dialog. With no camera, the constructor disables the controls and returns before any device is
// started.
TFrmPhoto::TFrmPhoto(TFrmEditUser* editor, QWidget* parent)
    : TPhotoDialog(editor, "FrmPhoto", QStringLiteral("照片拍摄"), parent) {
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(291);
    auto* topLayout = new QVBoxLayout(top);
    auto* deviceRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("摄像头设备"), top);
    Label1->setObjectName(QStringLiteral("Label1"));
    C_sxt = new QComboBox(top);
    C_sxt->setObjectName(QStringLiteral("C_sxt"));
    deviceRow->addWidget(Label1);
    deviceRow->addWidget(C_sxt, 1);
    topLayout->addLayout(deviceRow);
    VideoWindow1 = new QVideoWidget(top);
    VideoWindow1->setObjectName(QStringLiteral("VideoWindow1"));
    VideoWindow1->setFixedSize(320, 240);
    VideoWindow1->setStyleSheet(QStringLiteral("background: black"));
    topLayout->addWidget(VideoWindow1, 0, Qt::AlignHCenter);
    body_->insertWidget(0, top);

    QToolButton* take = barButton("S_Take", QStringLiteral("拍照"), CameraGlyph(glyphColour(), kGlyphSide));
    buttonBar_->insertWidget(0, take);
    connect(take, &QToolButton::clicked, this, &TFrmPhoto::S_TakeClick);

    TFG1 = std::make_unique<QMediaCaptureSession>();
    TFG1->setVideoOutput(VideoWindow1);
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        ButtonBar->setEnabled(false);
        C_sxt->setEnabled(false);
        Label1->setText(MessageText("NoCamera", "没有找到摄像头！"));
        return;
    }
    for (const QCameraDevice& camera : cameras)
        C_sxt->addItem(camera.description(), camera.id());
    C_sxt->setCurrentIndex(0);
    // The first camera is started by hand and the signal connected afterwards, because filling the
    // list already changes the index and would start a camera too early.
    C_sxtChange();
    connect(C_sxt, &QComboBox::currentIndexChanged, this, &TFrmPhoto::C_sxtChange);
}

TFrmPhoto::~TFrmPhoto() {
    if (TF1) TF1->stop();
}

void TFrmPhoto::C_sxtChange() {
    // The old camera stops before the new one starts. The devices are listed afresh, so if the
    // chosen one has been unplugged, nothing is started.
    if (TF1) TF1->stop();
    const QByteArray id = C_sxt->currentData().toByteArray();
    for (const QCameraDevice& camera : QMediaDevices::videoInputs())
        if (camera.id() == id) {
            TF1 = std::make_unique<QCamera>(camera);
            TFG1->setCamera(TF1.get());
            TF1->start();
            return;
        }
}

void TFrmPhoto::S_TakeClick() {
    const QVideoFrame frame = VideoWindow1->videoSink()->videoFrame();
    // The sink has no valid frame until the camera delivers one; a click before that does nothing.
    if (frame.isValid()) TakeFrame(frame.toImage());
}

void TFrmPhoto::TakeFrame(const QImage& frame) {
    if (frame.isNull()) return;
    // The capture stays in memory: nothing is left behind in the program folder.
    PhotoPath = QStringLiteral("Temp.bmp");
    ShowPicture(frame.convertToFormat(QImage::Format_RGB888));
    ImageEnView1->setFocus();
}

} // namespace polldesk
