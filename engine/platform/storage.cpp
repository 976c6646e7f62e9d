#include "engine/platform/storage.h"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void StorageChanged() {
#ifdef __EMSCRIPTEN__
  // The page's start-up script (web/pre.js) mounts the folder and copies it.
  EM_ASM({
    if (Module.tallinoSaveStorage) Module.tallinoSaveStorage();
  });
#endif
}

void SaveAfterEachCommit(sqlite3* db) {
  // The hook runs before the commit ends; the copy starts after this call returns, in the
  // browser's next task, so it sees the committed file.
  sqlite3_commit_hook(
      db,
      [](void*) {
        StorageChanged();
        return 0;
      },
      nullptr);
}

}  // namespace engine
