// Seals small secrets such as terminal passwords with AES-256-GCM under a per-user key file.
#include "DataProtect.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace platform {

namespace {

constexpr int kKeySize = 32;
// 12 bytes is the nonce length GCM assumes by default, so neither direction sets one; another size
// would need an extra control call in both.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Marks a stored value as sealed. Values already written carry it, so changing it would make them
// unrecognisable to IsProtectedText and UnprotectText.
const QLatin1String kPrefix("dp1:");

QString& keyFileOverride() {
    static QString path;
    return path;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The user's key; created on first use. Empty when it can be neither read nor made.
QByteArray userKey(bool create) {
    const QString path = DataProtectionKeyFile();
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        // One byte more than a key is asked for, so that an overlong file shows up: it yields 33
        // bytes and is refused like a short one. A file that opens with the wrong size is not
        // replaced, even when create is true.
        const QByteArray key = in.read(kKeySize + 1);
        if (key.size() == kKeySize) return key;
        return {};
    }
    // Unsealing stops here, since a fresh key could not open anything sealed under another.
    if (!create) return {};
    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1) return {};
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return {};
    // QSaveFile puts the key in place only on commit, so a failed write leaves no partial key
    // file. The permissions are narrowed before the key bytes are written.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(key) != kKeySize || !out.commit()) return {};
    return key;
}

} // namespace

QString DataProtectionKeyFile() {
    if (!keyFileOverride().isEmpty()) return keyFileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Polldesk/datakey");
}

// An empty path brings back the default location.
void setDataProtectionKeyFile(const QString& path) {
    keyFileOverride() = path;
}

// Looks at the prefix alone; a true result does not mean that the text can be unsealed.
bool IsProtectedText(const QString& value) {
    return value.startsWith(kPrefix);
}

// The result is the prefix and the base64 of nonce, ciphertext and tag. An 8-byte password gives
// 12 + 8 + 16 = 36 bytes, 48 base64 characters and 52 with the prefix. An empty text still seals
// to 44 characters, so an empty result always means failure.
QString ProtectText(const QString& clear) {
    const QByteArray key = userKey(true);
    if (key.isEmpty()) return {};
    const QByteArray plain = clear.toUtf8();
    // A new nonce for each call: repeating one under the same key breaks GCM. It also makes equal
    // texts seal to different values.
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1) return {};
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    int n = 0;
    int total = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<int>(plain.size())) != 1)
        return {};
    total = n;
    if (EVP_EncryptFinal_ex(ctx.get(), out + total, &n) != 1) return {};
    total += n;
    // The tag exists only after the final step; it goes right behind the ciphertext, where
    // UnprotectText cuts it off again.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + total) != 1) return {};
    cipher.resize(total + kTagSize);
    return kPrefix + QString::fromLatin1((nonce + cipher).toBase64());
}

bool UnprotectText(const QString& sealed, QString& clear) {
    clear.clear();
    if (!IsProtectedText(sealed)) return false;
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(kPrefix.size()).toLatin1());
    // Exactly 28 bytes is valid: nonce and tag around an empty text.
    if (raw.size() < kNonceSize + kTagSize) return false;
    const QByteArray key = userKey(false);
    if (key.isEmpty()) return false;
    const QByteArray nonce = raw.left(kNonceSize);
    const QByteArray tag = raw.right(kTagSize);
    const QByteArray cipher = raw.mid(kNonceSize, raw.size() - kNonceSize - kTagSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int n = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(cipher.constData()),
                          static_cast<int>(cipher.size())) != 1)
        return false;
    int total = n;
    QByteArray tagCopy = tag;
    // The tag must be set before the final step, which compares it and fails if the key differs or
    // a byte was changed. Until then the decrypted bytes are unverified, so clear is filled only
    // afterwards and stays empty on failure.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tagCopy.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + total, &n) != 1)
        return false;
    total += n;
    plain.resize(total);
    clear = QString::fromUtf8(plain);
    return true;
}

} // namespace platform
