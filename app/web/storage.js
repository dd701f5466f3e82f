// The page's side of the game's data folder: it lives in the browser's IndexedDB. It is read in
// before the game starts (so the preferences and the save file open with what was stored), and
// written out shortly after the game writes to it, and at once when the page is hidden or left.
// Also: the command line the page passes to the game.
//
// A stored folder that could not be read is never written over: the read is tried again a few
// times (a database that is busy or being upgraded by another tab), and if it still fails the game
// plays from a fresh folder in memory, says that progress will not be kept, and nothing of this
// run is stored. The next start reads the stored folder as it was.
(function () {
  var dataDir = '/data';

  // ?level=S-L opens that level straight away, as --level does on the desktop. Nothing else is
  // taken from the address.
  var args = ['--data-dir', dataDir, '--content-dir', '/content'];
  var level = new URLSearchParams(window.location.search).get('level');
  if (level && /^[12]-([1-9]|10)$/.test(level)) args.push('--level', level);
  Module['arguments'] = args;

  // How many changes were seen, and how many of them are stored (the page's tests read it);
  // `kept` is false when the stored folder could not be read, `reads` counts the tries.
  var progress = Module['storedProgress'] = { changes: 0, stored: 0, kept: null, reads: 0 };
  var writing = false;  // a sync to IndexedDB is under way
  var pending = false;  // something changed since the last sync started
  var timer = null;
  // Waits before each further try to read the stored folder, in milliseconds.
  var retryDelays = [150, 500, 1500];
  // A try that has not answered in this long counts as failed (an open that hangs).
  var readTimeout = 8000;
  var reading = null;  // the try under way: its results count only while it is this one

  function syncOut(why) {
    if (progress.kept !== true) return;  // the stored folder was not read: it stays as it is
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
    if (progress.kept !== true) return;
    if (timer) clearTimeout(timer);
    timer = setTimeout(function () { syncOut('changes'); }, 500);
  }

  // Empties the folder in memory (what a failed read may have put there half way).
  function clearFolder(path) {
    FS.readdir(path).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var child = path + '/' + name;
      if (FS.isDir(FS.stat(child).mode)) {
        clearFolder(child);
        FS.rmdir(child);
      } else {
        FS.unlink(child);
      }
    });
  }

  // The library's opening of the database, with every failure answered: an error or a blocked
  // upgrade (another tab holds an older version open) fails this try instead of leaving it
  // waiting, and a database that opens after its try was given up is closed again.
  function openDatabase(name, callback) {
    var db = IDBFS.dbs[name];
    if (db) return callback(null, db);
    var answered = false;
    function answer(err, result) {
      if (answered) {
        if (result) result.close();
        return;
      }
      answered = true;
      callback(err, result);
    }
    var req;
    try {
      req = IDBFS.indexedDB().open(name, IDBFS.DB_VERSION);
    } catch (e) {
      return answer(e);
    }
    if (!req) return answer(new Error('IndexedDB gave no request'));
    req.onupgradeneeded = function (e) {
      var upgraded = e.target.result, transaction = e.target.transaction;
      var store = upgraded.objectStoreNames.contains(IDBFS.DB_STORE_NAME)
        ? transaction.objectStore(IDBFS.DB_STORE_NAME)
        : upgraded.createObjectStore(IDBFS.DB_STORE_NAME);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () {
      var opened = req.result;
      if (answered) return opened.close();
      // Another tab upgrading the database asks this one to let go: it does, and opens it again
      // for the next store.
      opened.onversionchange = function () {
        opened.close();
        if (IDBFS.dbs[name] === opened) delete IDBFS.dbs[name];
      };
      IDBFS.dbs[name] = opened;
      answer(null, opened);
    };
    req.onerror = function (e) {
      e.preventDefault();
      answer(req.error || new Error('IndexedDB could not be opened'));
    };
    req.onblocked = function () {
      answer(new Error('IndexedDB is blocked by another tab'));
    };
  }

  // Reads the stored folder into memory, trying again after a failure; `done(kept)` once read,
  // or once every try failed.
  function readStored(done) {
    var attempt = ++progress.reads;
    var thisTry = {};
    reading = thisTry;
    var timeout = setTimeout(function () { finish(new Error('no answer in ' + readTimeout + ' ms')); }, readTimeout);
    function finish(err) {
      if (reading !== thisTry) return;
      reading = null;
      clearTimeout(timeout);
      if (!err) {
        console.log('[web] stored progress read');
        return done(true);
      }
      clearFolder(dataDir);
      if (attempt <= retryDelays.length) {
        console.warn('[web] stored progress could not be read (try ' + attempt + '): ' + err + '; trying again');
        setTimeout(function () { readStored(done); }, retryDelays[attempt - 1]);
      } else {
        console.warn('[web] stored progress could not be read (try ' + attempt + '): ' + err +
                     '; this run starts afresh and its progress will not be kept');
        done(false);
      }
    }
    FS.syncfs(true, finish);
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    IDBFS.getDB = openDatabase;
    // A read given up on must not fill the folder later: its copy into memory is refused.
    var reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function (src, dst, callback) {
      if (src.type === 'remote' && progress.kept !== null) return callback(new Error('the read was given up'));
      return reconcile.apply(IDBFS, arguments);
    };
    addRunDependency('stored-progress');
    readStored(function (kept) {
      progress.kept = kept;
      if (!kept) Module['arguments'].push('--progress-not-kept');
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
