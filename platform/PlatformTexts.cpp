// The texts the shared layers show the user, in the program's language.
#include "PlatformTexts.h"

#include "LangRules.h"

#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

// Keeps one process-wide table of installed texts behind a mutex; a lookup tries that table first
// and then the built-in list. Both statics are created on first use, so even a call made during
// static initialization finds them constructed.
QMutex& textsLock() {
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& installed() {
    static QHash<QString, QString> texts;
    return texts;
}

} // namespace

QList<std::pair<QString, QString>> PlatformTextDefaults() {
    return {
        {kInfoCaptionKey, QStringLiteral("提示信息")},
        {kNotRegularFileKey, QStringLiteral("不是普通文件")},
        {kFileTooLargeKey, QStringLiteral("文件太大")},
        {kPartTooLargeKey, QStringLiteral("文件中的 %s 解压后太大")},
        {kDatabaseFileChosenKey, QStringLiteral("该文件是正在使用的数据库文件，不能选择：\\r\\n%s")},
    };
}

void SetPlatformTexts(const QHash<QString, QString>& texts) {
    const QMutexLocker locker(&textsLock());
    installed() = texts;
}

QString PlatformText(const QString& key) {
    {
        const QMutexLocker locker(&textsLock());
        const auto it = installed().constFind(key);
        if (it != installed().cend()) return *it;
    }
    // The lock is already released here, as the built-in list is made afresh for the call. An
    // unknown key gives a null string.
    for (const auto& [k, builtIn] : PlatformTextDefaults())
        if (k == key) return LangTextValue(builtIn, builtIn);
    return {};
}

} // namespace platform
