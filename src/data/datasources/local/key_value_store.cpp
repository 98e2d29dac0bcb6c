/*
 * Keeps text values in an INI file through QSettings, syncing after each change and turning a
 * failed status into a DatabaseError.
 */
#include "data/datasources/local/key_value_store.h"

#include "domain/core/errors.h"

#include <QDir>

KeyValueStore::KeyValueStore(const QString& folder)
{
    QDir().mkpath(folder);
    _settings = std::make_unique<QSettings>(QDir(folder).filePath(QString::fromLatin1(kFileName)),
                                            QSettings::IniFormat);
}

std::optional<QString> KeyValueStore::read(const QString& key) const
{
    const QVariant value = _settings->value(key);
    // An absent key gives an invalid QVariant, which keeps it distinct from a stored empty text.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void KeyValueStore::write(const QString& key, const QString& value)
{
    _settings->setValue(key, value);
    // QSettings would otherwise write later, after the status check below.
    _settings->sync();
    if (_settings->status() != QSettings::NoError)
        throw DatabaseError(QStringLiteral("cannot write the preferences file"));
}

void KeyValueStore::remove(const QString& key)
{
    _settings->remove(key);
    _settings->sync();
    if (_settings->status() != QSettings::NoError)
        throw DatabaseError(QStringLiteral("cannot write the preferences file"));
}
