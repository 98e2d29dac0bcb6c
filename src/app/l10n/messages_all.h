#pragma once

#include "app/l10n/message_lookup.h"

#include <QString>

// The two tables that ship with the program.
const MessageLookup& chineseMessages(); // "zh"
const MessageLookup& englishMessages(); // "en"

// Chooses the table that fits the locale name and registers it in the process-wide
// lookup (making that lookup on first use). False when no table fits; nothing is
// registered then. Does not change the current locale.
bool initializeMessages(const QString& localeName);
