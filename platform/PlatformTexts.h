// The texts the shared layers show the user, in the program's language.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

namespace platform {

// The keys of the texts below in a program's language file, each with its built-in Chinese text.
inline const QString kInfoCaptionKey = QStringLiteral("MsgCaption1");
inline const QString kNotRegularFileKey = QStringLiteral("NotRegularFile");
inline const QString kFileTooLargeKey = QStringLiteral("FileTooLarge");
inline const QString kPartTooLargeKey = QStringLiteral("FilePartTooLarge");
inline const QString kDatabaseFileChosenKey = QStringLiteral("DatabaseFileChosen");
QList<std::pair<QString, QString>> PlatformTextDefaults();

// Installs the program's texts of these keys (its language file's, its information caption);
// keys left out keep their built-in texts. Any thread may read the texts meanwhile.
void SetPlatformTexts(const QHash<QString, QString>& texts);

// The text of `key` as the program installed it, or its built-in text.
QString PlatformText(const QString& key);

} // namespace platform
