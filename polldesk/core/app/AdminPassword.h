// Checks and changes the administrator password, upgrading an old scrambled one to a salted hash.
#pragma once

#include <QString>

namespace polldesk {

// The administrator password of Polldesk, kept in Settings.AdminPwd and [SYSCONTROL] AdminPwd as a
// salted hash (or, written by an older installation, as a scrambled text).

// True when a login is asked for at start-up.
bool AdminPasswordSet();

// True when `typed` is the administrator password; with no password set only an empty entry is.
bool AdminPasswordMatches(const QString& typed);

// The login check: like AdminPasswordMatches, and a match against a scrambled value replaces it by
// a hash (in the settings file, then in memory; a file that cannot be written keeps the old value).
bool CheckAdminPassword(const QString& typed);

// Stores a new password (empty removes it): the settings file first, memory only when the file was
// written. False when the file cannot be written.
bool ChangeAdminPassword(const QString& password);

} // namespace polldesk
