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
})();
