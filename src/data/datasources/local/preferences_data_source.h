#pragma once

#include "data/datasources/local/key_value_store.h"

// The key-value store, as the profile repository reaches it.
class PreferencesDataSource {
  public:
    explicit PreferencesDataSource(KeyValueStore& preferences) : preferences(preferences) {}
    KeyValueStore& preferences;
};
