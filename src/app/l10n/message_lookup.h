#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

// The arguments of a message, in the order its function takes them.
using MessageArgs = QVariantList;
using MessageFunction = QString (*)(const MessageArgs& args);

// One key of a message table: either a fixed text or a function of the arguments.
struct MessageEntry {
    constexpr MessageEntry(std::u16string_view entryKey, std::u16string_view fixedText)
        : key(entryKey), text(fixedText)
    {
    }
    constexpr MessageEntry(std::u16string_view entryKey, MessageFunction messageFunction)
        : key(entryKey), function(messageFunction)
    {
    }

    // A fixed text comes back exactly as stored; the arguments are ignored.
    QString apply(const MessageArgs& args) const;

    std::u16string_view key;
    std::u16string_view text;
    MessageFunction function = nullptr;
};

// The message table of one language. Entries are kept in ascending code-unit order
// of key, so a key is found by binary search.
class MessageLookup {
  public:
    constexpr MessageLookup(std::u16string_view localeName, std::span<const MessageEntry> messages)
        : _localeName(localeName), _messages(messages)
    {
    }

    QString localeName() const;
    std::span<const MessageEntry> messages() const { return _messages; }

    const MessageEntry* find(std::u16string_view key) const;
    const MessageEntry* find(QStringView key) const;
    // The text of a key built from the arguments, or none when the table lacks the key.
    std::optional<QString> lookupMessage(std::u16string_view key, const MessageArgs& args) const;

  private:
    std::u16string_view _localeName;
    std::span<const MessageEntry> _messages;
};

// Building blocks of the message functions.

// An argument in its ordinary text form: a text as it is, a whole number as its
// decimal digits (also when given as a real number), a missing argument as "".
QString messageArg(const MessageArgs& args, qsizetype index);
// Concatenation only: an argument is never scanned for placeholders.
QString joinMessage(std::initializer_list<QStringView> parts);

enum class PluralForm { zero, one, other };
// Exact comparisons in both languages: 0 and 1 (or 0.0 and 1.0) take their own
// forms, every other count (negative, fractional, not a number) the other form.
PluralForm pluralFormOf(const QVariant& count);
// The zero or one text as given, or the count followed by otherSuffix.
QString pluralMessage(const QVariant& count, QStringView zero, QStringView one,
                      QStringView otherSuffix);
