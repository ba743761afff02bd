#pragma once

#include "league/database.h"

namespace quib::league {

// The version of the league's tables this build reads and writes. Version 1
// is the first league's, which kept no version: its tables alone say so.
constexpr int kSchemaVersion = 2;

// The version the database is at: 0 for an empty one.
int schemaVersion(Database& db);

// Makes the tables of an empty database, or brings older ones to
// kSchemaVersion one migration at a time, in one transaction: the runs and
// tickets kept stay as they were. A database of a version newer than this
// build knows is left untouched and refused (DatabaseError, in plain words):
// an older league would misread what a newer one wrote.
void openSchema(Database& db);

}  // namespace quib::league
