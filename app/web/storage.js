// The page's side of the game's data folder: it lives in the browser's IndexedDB. It is read in
// before the game starts (so the preferences and the save file open with what was stored), and
// written out shortly after the game writes to it, and at once when the page is hidden or left.
// Also: the command line the page passes to the game.
(function () {
  var dataDir = '/data';

  // ?level=S-L opens that level straight away, as --level does on the desktop. Nothing else is
  // taken from the address.
  var args = ['--data-dir', dataDir, '--content-dir', '/content'];
  var level = new URLSearchParams(window.location.search).get('level');
  if (level && /^[12]-([1-9]|10)$/.test(level)) args.push('--level', level);
  Module['arguments'] = args;

  // How many changes were seen, and how many of them are stored (the page's tests read it).
  var progress = Module['storedProgress'] = { changes: 0, stored: 0 };
  var writing = false;  // a sync to IndexedDB is under way
  var pending = false;  // something changed since the last sync started
  var timer = null;

  function syncOut(why) {
    if (timer) {
      clearTimeout(timer);
      timer = null;
    }
    if (writing) {
      pending = true;
      return;
    }
    writing = true;
    pending = false;
    var upTo = progress.changes;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) {
        console.warn('[web] progress could not be stored (' + why + '): ' + err);
      } else {
        progress.stored = Math.max(progress.stored, upTo);
        console.log('[web] progress stored (' + why + ')');
      }
      if (pending) syncOut(why);
    });
  }

  // Writes come in bursts (a save file, a few preferences): store them half a second after the
  // last one.
  function changed(path) {
    if (typeof path !== 'string' || path.indexOf(dataDir + '/') !== 0) return;
    if (/\.log$/.test(path)) return;  // the log goes along with the next store, never alone
    progress.changes++;
    if (timer) clearTimeout(timer);
    timer = setTimeout(function () { syncOut('changes'); }, 500);
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('stored-progress');
    FS.syncfs(true, function (err) {
      if (err) console.warn('[web] stored progress could not be read: ' + err);
      else console.log('[web] stored progress read');
      removeRunDependency('stored-progress');
    });

    var write = FS.write, rename = FS.rename, unlink = FS.unlink;
    FS.write = function (stream) {
      var n = write.apply(FS, arguments);
      changed(stream && stream.path);
      return n;
    };
    FS.rename = function (from, to) {
      rename.apply(FS, arguments);
      changed(to);
    };
    FS.unlink = function (path) {
      unlink.apply(FS, arguments);
      changed(path);
    };

    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') syncOut('page hidden');
    });
    window.addEventListener('pagehide', function () { syncOut('page left'); });
  });
})();
