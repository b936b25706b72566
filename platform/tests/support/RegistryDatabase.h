// The device's registry database seen from outside the registry, through a connection of its
// own, as another program sees it. The registry must exist already (a first write makes it).
#pragma once

#include <sqlite3.h>

#include <string>

#include "platform/Registry.h"

// Runs SQL on the database as another program would; false when it fails.
inline bool ExecInRegistryDatabase(const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(ce::GetRegistryDatabase().c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Makes the database refuse the writes of one value name, as a failing disk refuses a write: a
// trigger aborts every insert or update of that name.
inline bool RefuseRegistryValueWrites(const std::string& name) {
  bool ok = true;
  for (const std::string when : {"INSERT", "UPDATE"}) {
    ok = ok && ExecInRegistryDatabase("CREATE TRIGGER refuse_" + when + " BEFORE " + when + " ON vals WHEN NEW.name = '" +
                                      name + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  return ok;
}

// How many values of that name (in any key) the committed registry holds; -1 when it cannot be read.
inline int CommittedRegistryValues(const std::string& name) {
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  int count = -1;
  if (sqlite3_open_v2(ce::GetRegistryDatabase().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM vals WHERE name = ?", -1, &query, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(query, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(query) == SQLITE_ROW) count = sqlite3_column_int(query, 0);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return count;
}
