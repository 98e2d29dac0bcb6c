#pragma once

#include <QString>

// The emoji character of a shortcode name (without the colons), or an empty
// text when the name is unknown.
QString emojiForShortcode(const QString& name);
