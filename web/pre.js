// Runs inside the game's module before main(): the save folder lives in IndexedDB, is read
// back before the game starts and is written out again after every save.
(function () {
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun = Module.preRun || [];
  var folder = Module.saveFolder || '/save';
  var syncing = false, again = false;

  Module.preRun.push(function () {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('plankrunner-save');
    FS.syncfs(true, function (err) {
      if (err) console.warn('Plankrunner: the saved game could not be read (' + err + ')');
      removeRunDependency('plankrunner-save');
    });
  });

  // The replay file the address names is fetched before the game starts; one that cannot be
  // fetched stays missing, and the game refuses it in one line.
  Module.preRun.push(function () {
    var watch = Module.watchReplay;
    if (!watch) return;
    FS.mkdirTree(watch.path.replace(/\/[^/]*$/, ''));
    addRunDependency('plankrunner-watch');
    fetch(watch.url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) {
      FS.writeFile(watch.path, new Uint8Array(buffer));
    }).catch(function (err) {
      console.warn('Plankrunner: the replay ' + watch.url + ' could not be fetched (' + err.message + ')');
    }).then(function () { removeRunDependency('plankrunner-watch'); });
  });

  // One sync at a time: a save made while one runs is written by the next.
  Module.plankrunnerPersist = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Plankrunner: the game could not be saved to the browser (' + err + ')');
      if (Module.onPersisted) Module.onPersisted(err);
      if (again) { again = false; Module.plankrunnerPersist(); }
    });
  };
  Module.plankrunnerPersisting = function () { return syncing || again; };

  // A tab is hidden, closed or reloaded without the game hearing of a quit, so the settings
  // (written at quit on the desktop) are written then too.
  function writeSettings() {
    if (!runtimeInitialized || typeof Module._plankrunner_write_settings !== 'function') return;
    Module.ccall('plankrunner_write_settings', null, ['string'], [folder]);
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') writeSettings();
  });
  window.addEventListener('pagehide', writeSettings);

  // Browsers let sound start only from a gesture that carries user activation: a tap's
  // touchend or pointerup, a click, a key (a touchstart does not). Every one of them resumes
  // a context that is not running yet, or that the system suspended since.
  function soundContexts() {
    var found = [];
    if (typeof AL === 'undefined' || !AL.contexts) return found;
    for (var id in AL.contexts) {
      if (AL.contexts[id] && AL.contexts[id].audioCtx) found.push(AL.contexts[id].audioCtx);
    }
    return found;
  }
  function resumeSound() {
    soundContexts().forEach(function (context) {
      if (context.state === 'suspended' || context.state === 'interrupted') context.resume().catch(function () {});
    });
  }
  ['touchend', 'pointerup', 'click', 'keydown', 'keyup', 'mousedown'].forEach(function (type) {
    document.addEventListener(type, resumeSound, { capture: true, passive: true });
  });
  // For tests and the curious: 'running', 'suspended' or 'none' (no sound device).
  Module.plankrunnerSoundState = function () {
    var contexts = soundContexts();
    return contexts.length ? contexts[0].state : 'none';
  };
})();
