/*
 * Keeps pointers to message tables under locale names and answers key lookups from the table that
 * fits the name asked for. addLocale fills the hash, and lookupMessage reads it through a
 * one-entry memory of the last name. The process-wide instance and the current locale name sit in
 * function-local statics, made on first use.
 */
#include "app/l10n/composite_message_lookup.h"

#include "app/l10n/locale_name.h"

#include <memory>

namespace {

std::unique_ptr<CompositeMessageLookup>& processLookupSlot()
{
    static std::unique_ptr<CompositeMessageLookup> lookup;
    return lookup;
}

QString& currentLocaleSlot()
{
    static QString localeName;
    return localeName;
}

} // namespace

bool CompositeMessageLookup::localeExists(const QString& localeName) const
{
    return _availableMessages.contains(localeName);
}

const MessageLookup* CompositeMessageLookup::messagesFor(const QString& localeName) const
{
    return _availableMessages.value(localeName, nullptr);
}

void CompositeMessageLookup::addLocale(const QString& localeName, const FindLocale& findLocale)
{
    if (localeExists(localeName))
        return;
    const QString canonical = canonicalizedLocale(localeName);
    const MessageLookup* table = findLocale(canonical);
    if (!table)
        return;
    // For "zh-cn" the table goes in under "zh-cn" and, unless that name is taken, under "zh_CN".
    _availableMessages.insert(localeName, table);
    if (!localeExists(canonical))
        _availableMessages.insert(canonical, table);
    // A locale that found no table before may find this one now.
    _lastLocale.reset();
    _lastLookup = nullptr;
}

std::optional<QString> CompositeMessageLookup::lookupMessage(const QString& localeName,
                                                             std::u16string_view key,
                                                             const MessageArgs& args)
{
    // An empty _lastLocale equals no name, so the first call and the call after addLocale choose
    // afresh. A remembered nullptr is reused as well.
    const MessageLookup* table =
        _lastLocale == localeName ? _lastLookup : lookupMessageCatalog(localeName);
    if (!table)
        return std::nullopt;
    return table->lookupMessage(key, args);
}

const MessageLookup* CompositeMessageLookup::lookupMessageCatalog(const QString& localeName)
{
    // When no candidate is registered, the name itself is kept and messagesFor gives nullptr for
    // it.
    const QString chosen = verifiedLocale(localeName, [this](const QString& name) {
                               return localeExists(name);
                           }).value_or(localeName);
    _lastLocale = localeName;
    _lastLookup = messagesFor(chosen);
    return _lastLookup;
}

CompositeMessageLookup* CompositeMessageLookup::processLookup()
{
    return processLookupSlot().get();
}

CompositeMessageLookup& CompositeMessageLookup::initializeProcessLookup()
{
    auto& slot = processLookupSlot();
    if (!slot)
        slot = std::make_unique<CompositeMessageLookup>();
    return *slot;
}

QString CompositeMessageLookup::currentLocale()
{
    return currentLocaleSlot();
}

void CompositeMessageLookup::setCurrentLocale(const QString& localeName)
{
    currentLocaleSlot() = localeName;
}
