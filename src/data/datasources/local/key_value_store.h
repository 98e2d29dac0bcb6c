#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The key-value preferences store: an INI file in the data folder. A value
// written is read back at once, and is on disk when write() returns.
class KeyValueStore {
  public:
    static constexpr const char* kFileName = "preferences.ini";

    explicit KeyValueStore(const QString& folder);

    std::optional<QString> read(const QString& key) const;
    // A DatabaseError when the file cannot be written.
    void write(const QString& key, const QString& value);
    // Forgets the key; a DatabaseError when the file cannot be written.
    void remove(const QString& key);

  private:
    std::unique_ptr<QSettings> _settings;
};
