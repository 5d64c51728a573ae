// Salted PBKDF2-SHA256 password hashes in a self-describing text form, and their checks.
#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Passwords are stored as salted PBKDF2-SHA256 hashes of their UTF-8 bytes, in the self-describing
// form "pbkdf2-sha256$<iterations>$<salt as hex>$<hash as hex>". An empty stored value means
// "no password".
inline constexpr int kPasswordHashIterations = 100000;

QString HashPassword(const QString& password, int iterations = kPasswordHashIterations);
bool IsPasswordHash(const QString& stored);
// False for a value that is not a well-formed hash.
bool VerifyPasswordHash(const QString& password, const QString& stored);

// A stored password as both programs keep it: empty, a hash, or an older scrambled text (read with
// DecryptPassword under `key`, its bytes compared with `typed` in code page `codePage`).
// True when `typed` matches; then `needsUpgrade` tells whether the stored value is not yet a hash
// and should be replaced by HashPassword(typed).
bool CheckStoredPassword(const QString& typed, const QString& stored, uint16_t key, int codePage,
                         bool* needsUpgrade = nullptr);
// True when the stored value asks for no password (empty, or a scrambled text of no byte).
bool StoredPasswordIsEmpty(const QString& stored, uint16_t key);

} // namespace platform
