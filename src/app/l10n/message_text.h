#pragma once

#include <QString>

// The text of a message key in the current language, for callers that hold
// keys as data (the toasts of the state holders, the white-noise catalogue);
// the key itself when no message has that name.
QString messageText(const QString& key);
