#pragma once

struct sqlite3;

namespace engine {

// Files under the data folder changed. In the browser the folder lives in memory and is copied
// to IndexedDB after each change (one that comes during a copy brings one more copy after it);
// natively the files are already on the disk and nothing happens.
void StorageChanged();

// Calls StorageChanged after every transaction the database commits: a store kept in the data
// folder is saved in the browser as soon as it is written.
void SaveAfterEachCommit(sqlite3* db);

}  // namespace engine
