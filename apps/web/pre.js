// Before the game starts: its saves come up from IndexedDB, and the tab takes the game's Web Lock
// so that a second tab of the game on the same site knows it is not alone.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('commuter-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Saves: the browser storage cannot be read:', err);
    removeRunDependency('commuter-saves');
  });
  if (navigator.locks && navigator.locks.request) {
    addRunDependency('commuter-lock');
    navigator.locks.request('commuter-line-saves', { ifAvailable: true }, function (lock) {
      Module.commuterLock = lock ? 'held' : 'busy';
      removeRunDependency('commuter-lock');
      // Held until the tab closes: the promise never settles.
      if (lock) return new Promise(function () {});
      return undefined;
    });
  } else {
    // Web Locks need a secure context (https or localhost); a page served over plain http to a
    // phone has none, and then a second tab cannot be told apart.
    Module.commuterLock = 'unavailable';
  }
});

// Each save is flushed to IndexedDB once written; flushes never overlap, and one asked for while
// another runs follows it.
Module.commuterFlushes = 0;
Module.commuterFlushSaves = (function () {
  var running = false, again = false;
  function run() {
    running = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn('Saves: the browser storage cannot be written:', err);
      running = false;
      if (again) {
        again = false;
        run();
      } else {
        Module.commuterFlushes++;
      }
    });
  }
  return function () {
    if (Module.commuterLock === 'busy') return;  // another tab owns the saves
    if (running) again = true; else run();
  };
})();
