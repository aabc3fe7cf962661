// What makes the page behave as a phone app rather than a web page; emscripten puts this at the
// top of the game's script (--pre-js), so it belongs to the same build as the module.
//
// - Loading: the bar shows how much of the module and the packed data came in, the module
//   compiling while it downloads.
// - Offline: once the game has started (so that storing the files never competes with the first
//   download), registers the service worker (web/service_worker.js); when a new build's worker
//   has stored all of its files, tells it to take over.
// - Gestures: no double-tap zoom, pinch, text selection or long-press menu on the page (the
//   style sheet's touch-action and overscroll-behavior stop scrolling and pull-to-refresh).
// - Safe area: Module.gunrushSafeArea holds the insets a notch or rounded corners take, in CSS
//   pixels [top, right, bottom, left], read from the #safe-area element's env() padding; the
//   C++ side lays out the HUD and the joystick inside them. Module.gunrushCanvasSize holds the
//   canvas's CSS size, kept by a resize observer.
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
  // The canvas's CSS size, for the game's frame (it reads this instead of asking for the layout).
  if (typeof ResizeObserver === 'function' && Module.canvas) {
    new ResizeObserver(function (entries) {
      var box = entries[entries.length - 1].contentRect;
      Module.gunrushCanvasSize = [box.width, box.height];
    }).observe(Module.canvas);
  }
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

  // --- Loading ---
  // The module's size before any compression; finish_site.py writes it in.
  var wasmBytes = Number('__GUNRUSH_WASM_BYTES__') || 0;
  var loaded = { wasm: 0, data: 0 };
  function showProgress() {
    // Weighed by size: the module is most of the download.
    if (typeof Module.gunrushProgress === 'function') Module.gunrushProgress(0.85 * loaded.wasm + 0.15 * loaded.data);
  }
  var shellStatus = Module.setStatus;
  Module.setStatus = function (text) {
    var parts = /Downloading data\D*\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (parts && Number(parts[2]) > 0) {
      loaded.data = Number(parts[1]) / Number(parts[2]);
      showProgress();
    }
    if (typeof shellStatus === 'function') shellStatus.call(Module, text);
  };
  function counted(response) {
    if (!response.body || !wasmBytes || typeof ReadableStream !== 'function') return response;
    var reader = response.body.getReader();
    var received = 0;
    var stream = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) {
            controller.close();
            return;
          }
          received += part.value.byteLength;
          loaded.wasm = Math.min(1, received / wasmBytes);
          showProgress();
          controller.enqueue(part.value);
        });
      },
    });
    return new Response(stream, { headers: { 'Content-Type': 'application/wasm' } });
  }
  function download(file) {
    return fetch(file, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('the module ' + file + ' did not download (HTTP ' + response.status + ')');
      return response;
    });
  }
  function compileWhole(file, imports) {
    return download(file).then(function (response) {
      return response.arrayBuffer();
    }).then(function (bytes) {
      return WebAssembly.instantiate(bytes, imports);
    });
  }
  Module.instantiateWasm = function (imports, receiveInstance) {
    var file = wasmBinaryFile;
    var streaming = typeof WebAssembly.instantiateStreaming === 'function';
    (streaming ? download(file).then(function (response) {
      return WebAssembly.instantiateStreaming(counted(response), imports).catch(function (error) {
        // A host that sends the module under another type: compile it once it is all here.
        console.warn('Gunrush compiles its module after the download (' + error + ')');
        return compileWhole(file, imports);
      });
    }) : compileWhole(file, imports)).then(function (result) {
      loaded.wasm = 1;
      showProgress();
      receiveInstance(result.instance, result.module);
    }, function (error) {
      abort('the game\'s module could not start: ' + error);
    });
    return {};
  };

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
  function follow(registration) {
    phone.serviceWorker = 'registered';
    watch(registration.waiting);
    watch(registration.installing);
    registration.addEventListener('updatefound', function () {
      watch(registration.installing);
    });
  }
  function lookForUpdate(registration) {
    if (!navigator.onLine) return;
    phone.updateCheck = 'asked';
    registration.update().then(function () {
      phone.updateCheck = 'done';
    }, function () {
      // Offline or the server away: the build in the cache goes on.
      phone.updateCheck = 'failed';
    });
  }
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    var complain = function (error) {
      phone.serviceWorker = 'failed';
      console.warn('Gunrush cannot keep itself for offline play: ' + error);
    };
    // Served by our worker already: look for a new build at each visit (the browser's own check
    // may wait for a day). Registering again would hold that check back in Chromium.
    if (navigator.serviceWorker.controller) {
      navigator.serviceWorker.getRegistration().then(function (registration) {
        if (!registration) return navigator.serviceWorker.register('sw.js').then(follow);
        follow(registration);
        lookForUpdate(registration);
      }).catch(complain);
      return;
    }
    navigator.serviceWorker.register('sw.js').then(follow, complain);
  }
  var ready = Module.gunrushReady;
  Module.gunrushReady = function () {
    phone.readyAt = performance.now();
    started = true;
    keepForOffline();
    if (typeof ready === 'function') ready();
  };
})();
