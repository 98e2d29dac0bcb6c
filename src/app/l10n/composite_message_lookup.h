#pragma once

#include "app/l10n/message_lookup.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The tables registered by name, and the lookup of a key in the table of a locale.
// The process holds one of these, made by the first load that finds a table; until
// then every lookup answers with its default text.
class CompositeMessageLookup {
  public:
    // Given a canonical locale name, the table that fits it, or nullptr.
    using FindLocale = std::function<const MessageLookup*(const QString& canonicalName)>;

    bool localeExists(const QString& localeName) const;
    // The table registered under exactly this name, or nullptr.
    const MessageLookup* messagesFor(const QString& localeName) const;
    // Registers the table that findLocale gives under the name and its canonical form.
    // A name keeps the first table registered under it.
    void addLocale(const QString& localeName, const FindLocale& findLocale);
    // The key's text in the table chosen for the locale name; none when there is no
    // such table or the table lacks the key.
    std::optional<QString> lookupMessage(const QString& localeName, std::u16string_view key,
                                         const MessageArgs& args);

    // The process-wide lookup; nullptr until the first successful load.
    static CompositeMessageLookup* processLookup();
    // Makes the process-wide lookup once and returns it.
    static CompositeMessageLookup& initializeProcessLookup();
    // The name of the locale that lookups use; empty before the first load.
    static QString currentLocale();
    static void setCurrentLocale(const QString& localeName);

  private:
    const MessageLookup* lookupMessageCatalog(const QString& localeName);

    QHash<QString, const MessageLookup*> _availableMessages;
    // Repeated lookups in one locale skip choosing the table again.
    std::optional<QString> _lastLocale;
    const MessageLookup* _lastLookup = nullptr;
};
