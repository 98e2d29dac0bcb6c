#pragma once

#include "data/datasources/local/local_database.h"

// The one open local database, as the repositories reach it.
class LocalDataSource {
  public:
    explicit LocalDataSource(LocalDatabase& database) : database(database) {}
    LocalDatabase& database;
};
