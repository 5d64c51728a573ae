// Checks and changes the administrator password, upgrading an old scrambled one to a salted hash.
#include "app/AdminPassword.h"

#include "PasswordHash.h"
#include "app/Globals.h"
#include "app/SettingsFile.h"

namespace polldesk {

namespace {
// Shared by the login upgrade and the password change. Returning before the assignment keeps
// memory and settings file in step when the write fails.
bool store(const QString& stored) {
    if (!WriteSettingsKey(QStringLiteral("SYSCONTROL"), QStringLiteral("AdminPwd"), stored)) return false;
    Settings.AdminPwd = stored;
    return true;
}
} // namespace

bool AdminPasswordSet() {
    return !platform::StoredPasswordIsEmpty(Settings.AdminPwd, Settings.AdminPwdKey);
}

bool AdminPasswordMatches(const QString& typed) {
    if (!AdminPasswordSet()) return typed.isEmpty();
    return platform::CheckStoredPassword(typed, Settings.AdminPwd, Settings.AdminPwdKey,
                                         Settings.SystemCodePage);
}

bool CheckAdminPassword(const QString& typed) {
    // With no password set the answer is given here, so neither the stored-value check nor the
    // upgrade below runs on an empty setting.
    if (!AdminPasswordSet()) return typed.isEmpty();
    bool upgrade = false;
    if (!platform::CheckStoredPassword(typed, Settings.AdminPwd, Settings.AdminPwdKey,
                                       Settings.SystemCodePage, &upgrade))
        return false;
    // The result of the store is ignored: the entry has already matched, so the login succeeds
    // even if the file cannot be written. The old value then stays, and the next login tries the
    // upgrade again.
    if (upgrade) store(platform::HashPassword(typed));
    return true;
}

bool ChangeAdminPassword(const QString& password) {
    // Removal stores an empty string, not a hash of an empty text.
    return store(password.isEmpty() ? QString() : platform::HashPassword(password));
}

} // namespace polldesk
