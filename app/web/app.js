// The page as a phone app: it installs and plays offline (sw.js), takes a new version at its next
// start, turns the phone's back button into the game's back key, goes full screen and keeps the
// screen awake from the first touch in a level, and tells the game when the page is hidden.
// index.html defines Module first; this file starts the game's script.
(function () {
  var levelScene = '4. Vizar Ezev Level Scene';
  var app = Module['app'] = { backPresses: 0, wakeLock: false, fullscreenAsked: false, worker: 'none' };

  function gameRuns() { return !!(Module.calledRun && Module._bramble_report); }
  function scene() { return gameRuns() && Module.report ? Module.report().scene : ''; }

  function startGame() {
    if (app.gameScript) return;
    var script = app.gameScript = document.createElement('script');
    script.src = 'bramble-dash.js';
    script.async = true;
    document.body.appendChild(script);
  }

  // --- Offline play and versions --------------------------------------------------------------
  // A new version that waits takes over before the game starts when this page is the only one
  // open (it reloads once); with other pages of the old version open, this one plays the old
  // version too, and the new one comes at a later start.
  function takeNewVersionOrStart() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return startGame();
    navigator.serviceWorker.getRegistration().then(function (reg) {
      if (!reg || !reg.waiting) return startGame();
      var channel = new MessageChannel();
      var answered = false;
      channel.port1.onmessage = function (e) {
        answered = true;
        if (!e.data.takingOver) return startGame();
        app.worker = 'updating';
        var reloaded = false;
        var reload = function () {
          if (reloaded) return;
          reloaded = true;
          window.location.reload();
        };
        navigator.serviceWorker.addEventListener('controllerchange', reload);
        setTimeout(reload, 5000);
      };
      reg.waiting.postMessage({ type: 'start-if-alone' }, [channel.port2]);
      setTimeout(function () { if (!answered) startGame(); }, 3000);
    }, startGame);
  }

  // The worker is registered once the levels' content has come (or could not come), so that its
  // first install finds every file in the browser's cache and downloads nothing twice.
  function registerWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js', { scope: './' }).then(function (reg) {
      app.worker = 'registered';
      return navigator.serviceWorker.ready;
    }).then(function () {
      app.worker = 'ready';
      console.log('[web] the game is kept for offline play');
    }).catch(function (err) {
      app.worker = 'failed';
      console.warn('[web] no offline play: ' + err);
    });
  }
  app.registerWorker = registerWorker;

  // --- The phone's back button ------------------------------------------------------------------
  // One history entry of the page's own stands in front of the page; the back button takes it
  // away, the game gets its back key and the entry is put back. (Browsers skip entries that a page
  // adds before the player has touched it: the entry is added at the first touch.)
  var armed = false, quitting = false;
  function arm() {
    if (armed || quitting) return;
    history.pushState({ brambleDash: 'back' }, '');
    armed = true;
  }
  window.addEventListener('popstate', function () {
    if (quitting || !armed) return;
    armed = false;
    app.backPresses++;
    if (gameRuns()) Module._bramble_back_key();
    arm();
  });
  // The game quit (yes on the main menu's quit confirmation): the page goes back to where the
  // player came from, as an app closes.
  Module['onGameQuit'] = function () {
    quitting = true;
    var status = document.getElementById('status');
    if (status) {
      status.style.display = 'flex';
      status.textContent = 'Thanks for playing!';
    }
    // Opened as an app (nothing before the page): the window closes where the browser lets it,
    // else the page stays with its last words.
    var before = history.length - (armed ? 2 : 1);
    if (before > 0) history.go(armed ? -2 : -1);
    else window.close();
  };

  // --- Full screen and the screen kept awake in a level ----------------------------------------
  var wakeLock = null, wantWakeLock = false;
  function keepAwake() {
    if (!wantWakeLock || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(function (lock) {
      wakeLock = lock;
      app.wakeLock = true;
      lock.addEventListener('release', function () {
        wakeLock = null;
        app.wakeLock = false;
      });
    }, function (err) { console.warn('[web] the screen may dim: ' + err); });
  }
  function onGesture() {
    arm();
    if (!gameRuns() || scene() !== levelScene) return;
    var root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen && !app.fullscreenAsked) {
      app.fullscreenAsked = true;
      root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }, function (err) {
        app.fullscreenAsked = false;
        console.warn('[web] no full screen: ' + err);
      });
    }
    wantWakeLock = true;
    keepAwake();
  }
  // Events that count as the player's own touch for the browser.
  ['touchend', 'pointerup', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, onGesture, true);
  });

  // --- A hidden page ----------------------------------------------------------------------------
  document.addEventListener('visibilitychange', function () {
    var hidden = document.visibilityState === 'hidden';
    if (gameRuns()) Module._bramble_page_hidden(hidden ? 1 : 0);
    if (!hidden) keepAwake();  // a wake lock ends with a hidden page
  });

  takeNewVersionOrStart();
})();
