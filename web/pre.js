// Runs in the game's module before main(). The data folder (/data: preferences, the games
// store, the configuration cache) lives in IndexedDB: it is read before the game starts and
// written back after each change the game reports (engine::StorageChanged).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tallino-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('Tallino: the saved data could not be read: ' + error);
    removeRunDependency('tallino-data');
  });
});

var tallinoSaving = false;
var tallinoSaveAgain = false;

// Copies /data to IndexedDB once the frame that wrote has ended; a change that comes during a copy
// brings one more copy after it. Module.tallinoSaved counts the copies finished and
// Module.tallinoStorageIdle tells whether one is due (tests wait on them).
Module.tallinoSaved = 0;
Module.tallinoStorageIdle = function () {
  return !tallinoSaving && !tallinoSaveAgain;
};
Module.tallinoSaveStorage = function () {
  if (tallinoSaving) {
    tallinoSaveAgain = true;
    return;
  }
  tallinoSaving = true;
  setTimeout(function () {
    FS.syncfs(false, function (error) {
      tallinoSaving = false;
      if (error) console.warn('Tallino: the data could not be saved: ' + error);
      else Module.tallinoSaved++;
      if (tallinoSaveAgain) {
        tallinoSaveAgain = false;
        Module.tallinoSaveStorage();
      }
    });
  }, 0);
};

// SDL's sound asks for this helper of later emscripten releases. Browsers start sound only after
// the player's first tap or key: the first one resumes the audio context.
function autoResumeAudioContext(context) {
  ['keydown', 'mousedown', 'touchstart', 'pointerdown'].forEach(function (name) {
    document.addEventListener(name, function () {
      if (context.state !== 'running') context.resume();
    }, { once: true, capture: true });
  });
}
