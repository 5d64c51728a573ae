#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace rotaworks {

// Operator passwords. New values are salted PBKDF2-SHA256 hashes in the self-describing form
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in hexadecimal, the form the
// communication program writes too); an empty value means "no password". Values that are not in that form
// were written by the scrambler and are still read.

// The reversible scrambler of older databases: two capital letters per byte of the password, the
// running 16-bit key driven by the scrambled byte. Passwords are bytes in the PC's code page.
QString EncryptPassword(const QByteArray& password, uint16_t key);
QByteArray DecryptPassword(const QString& scrambled, uint16_t key);

constexpr int kPasswordIterations = 100000;

// The stored form of a password: empty for an empty password, else a fresh salted hash.
QString HashPassword(const QString& password, int iterations = kPasswordIterations);
bool IsPasswordHash(const QString& stored);

// True when `typed` is the password `stored` stands for. `legacy` tells that the match was against
// a scrambled value, which the caller replaces by a hash.
bool VerifyPassword(const QString& typed, const QString& stored, uint16_t key, bool* legacy = nullptr);

} // namespace rotaworks
