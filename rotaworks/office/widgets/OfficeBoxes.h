// The message boxes of the office windows with their captions from the language file.
#pragma once

#include "MessageBox.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"

namespace rotaworks {

// The message boxes of the office windows: texts of section `Resource`, the warning and
// information captions `MsgCaption1`, the confirmation caption `MsgCaption2`.

inline QString ResText(const QString& key, const QString& def) {
    return GetLangText(QStringLiteral("Resource"), key, def);
}
// The connection message, with the driver's reason on a line of its own when there is one.
inline QString LinkDbErrorText(const QString& reason = QString()) {
    const QString text = ResText(QStringLiteral("LinkDBError"), QStringLiteral("数据库连接失败，请重新配置数据库！"));
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}
inline void WarningBox(const QString& text, QWidget* parent) {
    platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1, text, parent);
}
inline void InformationBox(const QString& text, QWidget* parent) {
    platform::InfoBox(MainSettings.MsgCaption1, text, parent);
}
inline void DatabaseErrorBox(const QString& text, QWidget* parent) {
    platform::ErrorBox(MainSettings.MsgCaption1, text, parent);
}
// A file that could not be written, named in the box.
inline void FileWriteErrorBox(const QString& path, QWidget* parent) {
    DatabaseErrorBox(FillText(ResText(QStringLiteral("WriteFileError"), QStringLiteral("无法写入文件：%s")), {path}),
                     parent);
}
inline bool ConfirmText(const QString& text, QWidget* parent) {
    return platform::ConfirmBox(MainSettings.MsgCaption2, text, parent);
}

} // namespace rotaworks
