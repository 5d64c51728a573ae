// A length limit for what the user types into an edit, not for what the program shows in it.
#pragma once

#include <QString>

class QLineEdit;

namespace platform {

// Lets the user type at most `length` characters into `edit` and, when `pattern` is given, only
// text that matches it whole (for example "[0-9]*"). A value the program sets (a stored value, one
// read from a terminal) shows whole and unchanged, also when it is longer or matches not: QLineEdit's
// own maximum length cuts every text it is given, so that a cut value would be saved back. A longer
// value can be shortened, not lengthened, and once it fits the limit the limit holds again.
// Replaces the edit's maximum length and validator.
void LimitTyping(QLineEdit* edit, int length, const QString& pattern = {});

} // namespace platform
