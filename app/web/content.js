// The game's content in the browser: two downloads (see scripts/web/content-packages.py). The
// menus' package comes before the game starts; the rest (the levels) follows in the background
// once the main menu runs, so the first screen needs only a part of the content. A level opened
// straight from the address (?level=S-L) waits for both. The loading screen asks
// Module.sceneArrival whether a scene's files are there yet and waits at its full bar until they
// are.
(function () {
  var index = null;  // bramble-dash-content.json
  var packages = {};  // name -> { loaded, total, ready, failed, promise }
  Module['contentPackages'] = packages;

  function fetchJson(url) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status);
      return r.json();
    });
  }
  var indexPromise = fetchJson(Module.locateFile ? Module.locateFile('bramble-dash-content.json', '') : 'bramble-dash-content.json')
    .then(function (j) { index = j; return j; });

  // Downloads a package, counting its bytes as they come; tries again a few times when the
  // network fails (a phone between cells), then gives up until the next call.
  function download(name, onProgress) {
    var p = packages[name] = packages[name] || { loaded: 0, total: 0, ready: false, failed: false, promise: null };
    if (p.promise) return p.promise;
    p.failed = false;
    p.promise = indexPromise.then(function (j) {
      var info = j.packages[name];
      p.total = info.size;
      var attempt = 0;
      function once() {
        return fetch(info.file).then(function (r) {
          if (!r.ok) throw new Error(info.file + ': ' + r.status);
          if (!r.body || !r.body.getReader) return r.arrayBuffer();
          var reader = r.body.getReader(), parts = [], got = 0;
          function pump() {
            return reader.read().then(function (step) {
              if (step.done) return;
              parts.push(step.value);
              got += step.value.length;
              p.loaded = Math.min(got, p.total);
              if (onProgress) onProgress(p.loaded, p.total);
              return pump();
            });
          }
          return pump().then(function () {
            var all = new Uint8Array(got), at = 0;
            parts.forEach(function (part) { all.set(part, at); at += part.length; });
            return all.buffer;
          });
        }).catch(function (err) {
          if (++attempt >= 4) throw err;
          return new Promise(function (done) { setTimeout(done, 1000 * attempt); }).then(once);
        });
      }
      return once().then(function (buffer) {
        if (buffer.byteLength !== info.size) throw new Error(info.file + ': ' + buffer.byteLength + ' bytes, not ' + info.size);
        return { info: info, bytes: new Uint8Array(buffer) };
      });
    }).catch(function (err) {
      p.failed = true;
      p.promise = null;
      console.warn('[web] content "' + name + '" could not be downloaded: ' + err);
      throw err;
    });
    return p.promise;
  }

  // Puts a downloaded package's files into the file system, all in one go (between two frames).
  function install(name, pack) {
    pack.info.files.forEach(function (f) {
      var slash = f.path.lastIndexOf('/');
      FS.mkdirTree(f.path.substring(0, slash));
      FS.writeFile(f.path, pack.bytes.subarray(f.start, f.end), { canOwn: true });
    });
    packages[name].ready = true;
    packages[name].loaded = packages[name].total;
    console.log('[web] content "' + name + '" is there (' + pack.info.files.length + ' files)');
  }

  function fetchAndInstall(name) {
    return download(name).then(function (pack) { if (!packages[name].ready) install(name, pack); });
  }

  var deepLink = new URLSearchParams(window.location.search).has('level');
  var core = download('core', function (got, total) {
    if (Module.setStatus) Module.setStatus('Loading… ' + Math.floor((100 * got) / total) + '%');
  });
  var level = deepLink ? download('level') : null;

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    addRunDependency('content');
    var wanted = [core.then(function (pack) { install('core', pack); })];
    if (level) wanted.push(level.then(function (pack) { install('level', pack); }));
    Promise.all(wanted).then(function () { removeRunDependency('content'); }, function (err) {
      if (Module.onAbort) Module.onAbort('the game could not be downloaded (' + err + ')');
    });
  });
  // The levels follow once the game runs (the main menu is up): in the background, as the
  // player looks at the menus.
  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(function () {
    // After the main menu's first frame: the first screen never waits for the levels.
    var levels = deepLink ? level : new Promise(function (done) {
      requestAnimationFrame(function () { setTimeout(done, 0); });
    }).then(function () { return fetchAndInstall('level'); });
    // Then the page is kept for offline play (app.js): every file is in the browser's cache by now.
    var keep = function () { if (Module.app && Module.app.registerWorker) Module.app.registerWorker(); };
    levels.then(keep, keep);
  });

  // Whether the files of scene `name` are there yet, and how much of what it waits for has
  // come (0..1). A scene no package holds counts as there (the game reports it missing).
  Module['sceneArrival'] = function (name) {
    if (!index) return { ready: false, fraction: 0 };
    var path = '/content/scenes/' + name + '.json';
    for (var key in index.packages) {
      var info = index.packages[key];
      if (!info.files.some(function (f) { return f.path === path; })) continue;
      var p = packages[key];
      if (p && p.ready) return { ready: true, fraction: 1 };
      // Waiting for it: a download that failed starts again.
      if (!p || !p.promise) fetchAndInstall(key).catch(function () {});
      p = packages[key];
      return { ready: false, fraction: p && p.total ? p.loaded / p.total : 0 };
    }
    return { ready: true, fraction: 1 };
  };
})();
