// Seals small secrets such as terminal passwords with AES-256-GCM under a per-user key file.
#pragma once

#include <QString>

namespace platform {

// Keeps a small secret (a terminal password) in a file without its clear text: the text is sealed
// with AES-256-GCM under a random key of the current user, kept outside the program folder in a
// file only that user can read. The sealed form is "dp1:" followed by base64 of nonce, cipher
// text and tag, so a value of an older file (clear digits) is told apart.
QString ProtectText(const QString& clear);
// The clear text of a sealed value; false (and `clear` emptied) when it is not sealed, was sealed
// under another key, or was changed.
bool UnprotectText(const QString& sealed, QString& clear);
// True when the value has the sealed form.
bool IsProtectedText(const QString& value);

// The key file; by default `<user config folder>/Polldesk/datakey`. Tests point it elsewhere;
// an empty path restores the default.
QString DataProtectionKeyFile();
void setDataProtectionKeyFile(const QString& path);

} // namespace platform
