// What makes the page behave as a phone app rather than a web page; emscripten puts this at the
// top of the game's script (--pre-js), so it belongs to the same build as the module.
//
// - Offline: registers the service worker (web/service_worker.js) and, when a new build's worker
//   has stored all of its files, tells it to take over once this page's game has started.
// - Gestures: no double-tap zoom, pinch, text selection or long-press menu on the page (the
//   style sheet's touch-action and overscroll-behavior stop scrolling and pull-to-refresh).
// - Safe area: Module.gunrushSafeArea holds the insets a notch or rounded corners take, in CSS
//   pixels [top, right, bottom, left], read from the #safe-area element's env() padding; the
//   C++ side lays out the HUD and the joystick inside them.
// - Wake lock: Module.gunrushMatchState(running) is called by the game (eng::web::SetMatchRunning)
//   whenever a match starts or stops running (paused, ended, back to the menu). While it runs
//   and the page is visible the screen stays on; hidden or paused, the lock is let go, and it is
//   taken again when the page comes back to a running match.
// - Fullscreen: the first tap or click asks for fullscreen where the browser allows it (not
//   when already in a standalone or fullscreen window).
// Module.gunrushPhone reports what happened, for the browser test.
(function () {
  if (typeof window === 'undefined') return;
  var phone = {
    wakeLockHeld: false,
    wakeLockRequests: 0,
    wakeLockReleases: 0,
    fullscreenAsked: false,
    serviceWorker: 'none',
    readyAt: null,
  };
  Module.gunrushPhone = phone;

  // --- Gestures ---
  function refuse(event) {
    event.preventDefault();
  }
  document.addEventListener('dblclick', refuse, { passive: false });
  document.addEventListener('gesturestart', refuse, { passive: false });
  document.addEventListener('contextmenu', refuse, { passive: false });
  document.addEventListener('selectstart', function (event) {
    if (event.target !== document.getElementById('text-entry')) event.preventDefault();
  });
  // Two fingers never zoom the page, wherever they land.
  document.addEventListener('touchmove', function (event) {
    if (event.touches.length > 1) event.preventDefault();
  }, { passive: false });

  // --- Safe area ---
  var insets = [0, 0, 0, 0];
  Module.gunrushSafeArea = insets;
  function readSafeArea() {
    var probe = document.getElementById('safe-area');
    if (!probe) return;
    var style = getComputedStyle(probe);
    var sides = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft];
    for (var i = 0; i < 4; ++i) insets[i] = parseFloat(sides[i]) || 0;
  }
  readSafeArea();
  window.addEventListener('resize', readSafeArea);
  window.addEventListener('orientationchange', readSafeArea);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', readSafeArea);

  // --- Wake lock ---
  var matchRunning = false;
  var lock = null;
  var asking = false;
  function takeLock() {
    if (lock || asking || !matchRunning || document.visibilityState !== 'visible') return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    asking = true;
    ++phone.wakeLockRequests;
    navigator.wakeLock.request('screen').then(function (sentinel) {
      asking = false;
      lock = sentinel;
      phone.wakeLockHeld = true;
      sentinel.addEventListener('release', function () {
        if (lock === sentinel) lock = null;
        phone.wakeLockHeld = false;
        ++phone.wakeLockReleases;
      });
      // Paused or hidden while the request was on its way.
      if (!matchRunning || document.visibilityState !== 'visible') letGo();
    }, function () {
      // Refused (battery saver, no permission): the screen may dim, the game goes on.
      asking = false;
    });
  }
  function letGo() {
    if (lock) lock.release().catch(function () {});
  }
  Module.gunrushMatchState = function (running) {
    matchRunning = !!running;
    if (matchRunning) takeLock();
    else letGo();
  };
  document.addEventListener('visibilitychange', function () {
    // The browser lets the lock go by itself when the page is hidden.
    if (document.visibilityState === 'visible') takeLock();
    else letGo();
  });

  // --- Fullscreen at the first tap ---
  function inAppWindow() {
    return ['fullscreen', 'standalone'].some(function (mode) {
      return window.matchMedia && window.matchMedia('(display-mode: ' + mode + ')').matches;
    });
  }
  function firstTap() {
    document.removeEventListener('pointerup', firstTap, true);
    document.removeEventListener('touchend', firstTap, true);
    var root = document.documentElement;
    if (document.fullscreenElement || inAppWindow() || !document.fullscreenEnabled || !root.requestFullscreen) return;
    phone.fullscreenAsked = true;
    root.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
  }
  document.addEventListener('pointerup', firstTap, true);
  document.addEventListener('touchend', firstTap, true);

  // --- Offline ---
  var started = false;
  var waiting = null;
  function handOver() {
    if (started && waiting) {
      waiting.postMessage('gunrush:take-over');
      waiting = null;
    }
  }
  function watch(worker) {
    if (!worker) return;
    var check = function () {
      // Only an update waits for the page: the first worker takes over by itself.
      if (worker.state === 'installed' && navigator.serviceWorker.controller) {
        waiting = worker;
        phone.serviceWorker = 'update waiting';
        handOver();
      }
    };
    worker.addEventListener('statechange', check);
    check();
  }
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      phone.serviceWorker = 'registered';
      watch(registration.waiting);
      watch(registration.installing);
      registration.addEventListener('updatefound', function () {
        watch(registration.installing);
      });
    }, function (error) {
      phone.serviceWorker = 'failed';
      console.warn('Gunrush cannot keep itself for offline play: ' + error);
    });
  }
  var ready = Module.gunrushReady;
  Module.gunrushReady = function () {
    phone.readyAt = performance.now();
    started = true;
    handOver();
    if (typeof ready === 'function') ready();
  };
})();
