// The page around the game: the command line from the address (?scene=1, ?park=NAME,
// ?quality=0, ?sound=0, ?replay=URL of a replay file of this site to watch), loading progress, full screen and landscape, the turn prompt, the
// image picker for the customization folder, and the game's state for scripted tests.
(function () {
  'use strict';
  // The canvas has at most two pixels per CSS pixel: past that a phone's screen shows no
  // difference at arm's length, and every pixel costs (the widgets, the scaled-up scene, the
  // browser's compositing). The game draws its scene from as many of the screen's own pixels
  // as before (plankrunnerScreenPixelRatio), only its canvas is smaller.
  var kMaxCanvasPixelRatio = 2;
  var ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio') ||
    Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable) {
    var screenRatio = ratio.get;
    Object.defineProperty(window, 'plankrunnerScreenPixelRatio', { get: function () { return screenRatio.call(window); } });
    Object.defineProperty(window, 'devicePixelRatio', { configurable: true,
      get: function () { return Math.min(screenRatio.call(window), kMaxCanvasPixelRatio); } });
  }
  var saveFolder = '/save';
  var watchFolder = '/watch';  // replay files handed to the game to watch
  var watchReplay = null;      // the one the address names: fetched before the game starts
  var canvas = document.getElementById('canvas');
  var statusBox = document.getElementById('status');
  var statusText = document.getElementById('status-text');
  var progress = document.getElementById('progress');
  var tools = document.getElementById('tools');
  var note = document.getElementById('note');

  function fail(message) {
    statusText.textContent = message;
    progress.hidden = true;
    statusBox.className = 'failed';
    statusBox.hidden = false;
  }

  function showNote(text, link, seconds) {
    note.textContent = text;
    if (link) note.appendChild(link);
    note.style.display = 'block';
    clearTimeout(showNote.timer);
    showNote.timer = setTimeout(function () { note.style.display = 'none'; }, (seconds || 4) * 1000);
  }

  // A replay the game saved stays in the browser's storage; the note under it offers a copy
  // to keep outside the browser (the desktop game's folder, a friend's phone).
  var offeredUrl = null;
  function offerDownload(path) {
    var name = path.split('/').pop();
    var bytes;
    try {
      bytes = window.Module.FS.readFile(path);
    } catch (e) {
      showNote('Cannot offer ' + name + ' for download: ' + e);
      return;
    }
    if (offeredUrl) URL.revokeObjectURL(offeredUrl);
    offeredUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    var link = document.createElement('a');
    link.id = 'download';
    link.href = offeredUrl;
    link.download = name;
    link.textContent = 'Download';
    showNote('Saved ' + name + ' in this browser. ', link, 12);
  }

  // The query parameters become the game's command line; anything else is refused here.
  function commandLine() {
    var query = new URLSearchParams(location.search);
    var args = ['--data-dir', saveFolder];
    var scene = query.get('scene');
    if (scene !== null) {
      if (!/^[0-9]{1,2}$/.test(scene)) throw new Error('scene must be a scene number, such as ?scene=1');
      args.push('--scene', scene);
    }
    var park = query.get('park');
    if (park !== null) {
      if (!/^[A-Za-z0-9_-]{1,64}(\.json)?$/.test(park)) throw new Error('park must be the name of a park file, such as ?park=01-plaza');
      args.push('--park', '/data/parks/' + (/\.json$/.test(park) ? park : park + '.json'));
      if (scene === null) args.push('--scene', '1');
    }
    var quality = query.get('quality');
    if (quality !== null) {
      if (!/^[0-9]$/.test(quality)) throw new Error('quality must be a level from 0 (lightest) up, such as ?quality=0');
      args.push('--quality', quality);
    }
    var scale = query.get('scale');
    if (scale !== null) {
      if (!/^(0\.[4-9][0-9]{0,2}|1(\.0{1,3})?)$/.test(scale))
        throw new Error('scale must be a render scale from 0.4 to 1, such as ?scale=0.5');
      args.push('--render-scale', scale);
    }
    if (query.get('sound') === '0') args.push('--no-sound');
    var replay = query.get('replay');
    if (replay !== null) {
      var url;
      try { url = new URL(replay, location.href); } catch (e) { url = null; }
      if (!url || url.origin !== location.origin)
        throw new Error('replay must be the address of a replay file on this site, such as ?replay=runs/plaza.pkreplay');
      watchReplay = { url: url.href, path: watchFolder + '/' + replayName(url.pathname.split('/').pop()) };
      args.push('--watch', watchReplay.path);
    }
    return args;
  }

  // A replay file's name as the game's file system keeps it.
  function replayName(name) {
    try { name = decodeURIComponent(name); } catch (e) {}
    name = name.replace(/[^A-Za-z0-9_. -]/g, '_');
    return name && name !== '.' && name !== '..' ? name : 'replay.pkreplay';
  }

  var args;
  try {
    args = commandLine();
  } catch (e) {
    fail('Plankrunner cannot start: ' + e.message);
    return;
  }

  // The game's log lines start with their level; errors reach the console as errors.
  var lastError = '';
  function log(text) {
    if (/^\[error\]/.test(text) || /^plankrunner:/.test(text)) {
      lastError = text;
      console.error(text);
    } else if (/^\[warning\]/.test(text)) {
      console.warn(text);
    } else {
      console.log(text);
    }
  }

  window.plankrunnerTimings = {};
  // One line of the game's trace after the last frame (see plankrunner sim --trace).
  window.plankrunnerState = function () {
    return window.Module.plankrunnerState ? JSON.parse(window.Module.plankrunnerState) : null;
  };

  window.Module = {
    arguments: args,
    saveFolder: saveFolder,
    watchReplay: watchReplay,
    canvas: canvas,
    print: log,
    printErr: log,
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) progress.value = Number(m[1]) / Number(m[2]);
    },
    onAbort: function (what) { fail('Plankrunner stopped: ' + (lastError || what)); },
    plankrunnerOfferDownload: function (path) { offerDownload(path); },
    onRuntimeInitialized: function () {
      window.plankrunnerTimings.runtimeReady = performance.now();
      watchFrames();
    }
  };

  // Hides the loading screen at the first frame, notes when a park first drew, and shows the
  // page's buttons in the main menu.
  function watchFrames() {
    var lastScene = null;
    function check() {
      var text = window.Module.plankrunnerState;
      if (text) {
        if (!statusBox.hidden) {
          statusBox.hidden = true;
          window.plankrunnerTimings.firstFrame = performance.now();
        }
        var state = JSON.parse(text);
        if (state.park_frames > 0 && window.plankrunnerTimings.firstParkFrame === undefined)
          window.plankrunnerTimings.firstParkFrame = performance.now();
        if (state.scene !== lastScene) {
          lastScene = state.scene;
          tools.className = state.scene === 0 ? 'shown' : '';
        }
      } else if (lastError && performance.now() - window.plankrunnerTimings.runtimeReady > 1000) {
        fail(lastError);
        return;
      }
      requestAnimationFrame(check);
    }
    requestAnimationFrame(check);
  }

  // Fingers never scroll, zoom or select on the page, even where CSS alone is not enough (iOS).
  ['touchmove', 'gesturestart', 'gesturechange'].forEach(function (type) {
    document.addEventListener(type, function (e) { if (e.target === canvas || type !== 'touchmove') e.preventDefault(); },
      { passive: false });
  });
  document.addEventListener('selectstart', function (e) { e.preventDefault(); });

  // Full screen in landscape, where the browser allows it (a tap is needed first).
  document.getElementById('fullscreen').addEventListener('click', function () {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) { showNote('This browser cannot go full screen'); return; }
    Promise.resolve(request.call(root, { navigationUI: 'hide' })).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () {});
  });
  document.addEventListener('fullscreenchange', function () {
    document.getElementById('fullscreen').hidden = !!document.fullscreenElement;
  });
  document.getElementById('turn-anyway').addEventListener('click', function () {
    document.getElementById('turn').className = 'dismissed';
  });

  // A phone's keyboard for the game's text fields: while one takes text, a hidden page field
  // keeps the focus, and whatever the player types there is passed on to the canvas as keys
  // (keys the phone sends as key presses, such as Enter, reach the canvas by themselves).
  var keyboard = document.getElementById('keyboard');
  var touchScreen = window.matchMedia('(pointer: coarse)').matches;
  function sendKey(type, init) { window.dispatchEvent(new KeyboardEvent(type, init)); }
  function pressKey(code, key, keyCode) {
    sendKey('keydown', { code: code, key: key, keyCode: keyCode, which: keyCode });
    sendKey('keyup', { code: code, key: key, keyCode: keyCode, which: keyCode });
  }
  window.Module.plankrunnerTextInput = function (on) {
    if (!touchScreen) return;
    keyboard.value = '';
    if (on) keyboard.focus(); else keyboard.blur();
  };
  keyboard.addEventListener('input', function (e) {
    if (e.inputType === 'deleteContentBackward') {
      pressKey('Backspace', 'Backspace', 8);
    } else if (e.data) {
      Array.from(e.data).forEach(function (ch) {
        sendKey('keypress', { key: ch, charCode: ch.codePointAt(0), which: ch.codePointAt(0) });
      });
    }
    keyboard.value = '';
  });

  // A replay file picked on this machine is watched in its park; the game says why it cannot be.
  var replayPicker = document.getElementById('replay-picker');
  document.getElementById('watch-replay').addEventListener('click', function () { replayPicker.click(); });
  window.Module.plankrunnerRefused = function (line) { showNote(line); };
  replayPicker.addEventListener('change', function () {
    var file = replayPicker.files[0];
    replayPicker.value = '';
    if (!file) return;
    if (file.size > 4 * 1024 * 1024) { showNote(file.name + ': is larger than a replay file can be (4 MB)'); return; }
    file.arrayBuffer().then(function (buffer) {
      var FS = window.Module.FS;
      var path = watchFolder + '/' + replayName(file.name);
      FS.mkdirTree(watchFolder);
      FS.writeFile(path, new Uint8Array(buffer));
      window.Module.plankrunnerWatch = path;
    }).catch(function (e) { showNote(file.name + ': cannot be read (' + e + ')'); });
  });
  // The editor's "Share" hands its file over as a download.
  window.Module.plankrunnerDownload = function (name, bytes) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    setTimeout(function () { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
  };

  // Players' own images go into the customization folder, which the game reads when it builds
  // its menus; the folder is saved to the browser like the rest of the save folder.
  var picker = document.getElementById('image-picker');
  document.getElementById('add-image').addEventListener('click', function () { picker.click(); });
  picker.addEventListener('change', function () {
    var files = Array.prototype.slice.call(picker.files);
    picker.value = '';
    files.forEach(function (file) {
      if (!/\.(png|jpe?g)$/i.test(file.name)) { showNote(file.name + ' is not a PNG or JPEG image'); return; }
      if (file.size > 8 * 1024 * 1024) { showNote(file.name + ' is larger than 8 MB'); return; }
      var name = file.name.replace(/[^A-Za-z0-9_. -]/g, '_');
      file.arrayBuffer().then(function (buffer) {
        var FS = window.Module.FS;
        var folder = saveFolder + '/Customization';
        FS.mkdirTree(folder);
        FS.writeFile(folder + '/' + name, new Uint8Array(buffer));
        window.Module.plankrunnerPersist();
        showNote('Added ' + name + '; it shows in the shop when the menu opens again');
      }).catch(function (e) { showNote('Cannot read ' + file.name + ': ' + e); });
    });
  });
})();
