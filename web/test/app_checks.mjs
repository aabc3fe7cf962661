// The page as an installed phone app:
// - the manifest parses (Chromium's own reading of it) and is complete, its icons and the
//   favicon load at their stated sizes;
// - the service worker controls the page, and a reload with the network cut plays a match;
// - a new build deployed replaces the old one's files at the next visit (never a mix), and a
//   build whose files cannot all be fetched leaves the old version playing;
// - no pull-to-refresh, zoom, selection or long-press menu on the canvas; the HUD and the
//   joystick inside the safe-area insets; the screen wake lock held while the match runs and let
//   go while it stands still; fullscreen asked for at the first tap;
// - a screenshot of the installed app's start, in Chromium's standalone app window on a virtual
//   display (docs/installed-app.png with --docs).

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

import {
  centreOf, check, collectErrors, debug, phone, playFromMenu, setPageHidden, sleep, waitForDebug,
} from './page_helpers.mjs';

function pngSize(bytes) {
  const signature = bytes.subarray(0, 8).toString('hex') === '89504e470d0a1a0a';
  return signature ? `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}` : null;
}

async function manifestChecks(browser, url) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  const failedRequests = [];
  page.on('requestfailed', (request) => failedRequests.push(request.url()));
  page.on('response', (response) => {
    if (response.status() >= 400) failedRequests.push(`${response.url()} ${response.status()}`);
  });
  await page.goto(url);
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 2, 'the menu');
  const cdp = await context.newCDPSession(page);
  const read = await cdp.send('Page.getAppManifest');
  const manifest = JSON.parse(read.data || '{}');
  const missing = ['name', 'short_name', 'start_url', 'display', 'orientation', 'theme_color', 'background_color', 'icons']
    .filter((key) => !manifest[key]);
  const icons = manifest.icons ?? [];
  const has = (size, purpose) => icons.some((icon) => icon.sizes === size && (icon.purpose ?? 'any').split(' ').includes(purpose));
  check(read.errors.length === 0 && missing.length === 0 && ['standalone', 'fullscreen'].includes(manifest.display) &&
        manifest.orientation === 'any' && has('192x192', 'any') && has('512x512', 'any') && has('512x512', 'maskable'),
        'the manifest parses and is complete (name, icons at 192 and 512 and a maskable one, colours, display, orientation)',
        `errors ${JSON.stringify(read.errors)}, missing ${missing.join(' ') || 'nothing'}, display ${manifest.display}`);

  const base = new URL(read.url);
  const wrong = [];
  for (const icon of icons) {
    const response = await context.request.get(new URL(icon.src, base).href);
    const size = pngSize(await response.body());
    if (!response.ok() || response.headers()['content-type'] !== 'image/png' || size !== icon.sizes) {
      wrong.push(`${icon.src}: ${response.status()} ${size}`);
    }
  }
  const favicon = await context.request.get(new URL('favicon.ico', url).href);
  const faviconBytes = await favicon.body();
  if (!favicon.ok() || faviconBytes.readUInt16LE(2) !== 1 || faviconBytes.readUInt16LE(4) < 1) wrong.push(`favicon.ico ${favicon.status()}`);
  check(wrong.length === 0, 'the icons and the favicon load at their stated sizes', wrong.join('; '));
  check(failedRequests.length === 0 && errors.length === 0, 'the page\'s own requests all succeed, no console errors',
        [...failedRequests, ...errors].join(' | '));
  await context.close();
}

// A copy of what emscripten wrote with one byte more in the script: a new build, finished by
// the same script as the real one.
function anotherBuild(root, site, label) {
  const emitted = path.join(site, '..', 'emit');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `gunrush-${label}-`));
  const copy = path.join(dir, 'emit');
  fs.cpSync(emitted, copy, { recursive: true });
  fs.appendFileSync(path.join(copy, 'index.js'), `\n// ${label}\n`);
  const out = path.join(dir, 'site');
  execFileSync('python3', [path.join(root, 'web', 'tools', 'finish_site.py'), '--emitted', copy,
    '--icons', path.join(site, '..', 'web', 'icons'), '--manifest', path.join(root, 'web', 'manifest.webmanifest'),
    '--worker', path.join(root, 'web', 'service_worker.js'), '--out', out], { stdio: 'ignore' });
  return out;
}

// Polls an async condition until it holds or `ms` pass.
async function until(condition, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await condition()) return true;
    await sleep(250);
  }
  return false;
}

const buildOf = (page) => page.evaluate(() => document.querySelector('meta[name="gunrush-build"]').content);
const cacheNames = (page) => page.evaluate(() => caches.keys());

async function offlineChecks(browser, url, server, root, site) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.goto(`${url}?seed=5`);
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 2, 'the menu');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  const first = await buildOf(page);
  check(JSON.stringify(await cacheNames(page)) === JSON.stringify([`gunrush-${first}`]),
        'the service worker controls the page, with one cache named after the build', `build ${first}`);

  await context.setOffline(true);
  await page.reload();
  const offline = await playFromMenu(page, 2.0).catch(() => debug(page));
  check(offline.scene === 'Main' && offline.matchTime > 2.0, 'a reload with the network cut plays a match',
        `scene ${offline.scene}, match clock ${offline.matchTime?.toFixed(2)}`);
  await context.setOffline(false);

  // A new build deployed: this visit still runs the old one (from the cache) while the new
  // worker stores its files; the next runs the new one, with none of the old files.
  const second = anotherBuild(root, site, 'second');
  server.setSite(second);
  await page.reload();
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 2, 'the menu after the deploy');
  const during = await buildOf(page);
  // The page asks for the update check itself at each visit, but headless Chromium holds a
  // check started by page script back until another comes from outside (a check from the test
  // goes through at once and lets the page's through).
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  const secondBuild = fs.readFileSync(path.join(second, 'index.html'), 'utf8').match(/name="gunrush-build" content="([0-9a-f]+)"/)[1];
  await until(() => page.evaluate((name) => caches.keys().then((keys) => keys.length === 1 && keys[0] === name),
                                  `gunrush-${secondBuild}`), 45000);
  const cachesAfter = await cacheNames(page);
  await page.reload();
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 2, 'the menu of the new build');
  const after = await buildOf(page);
  const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
  const stale = loaded.filter((name) => name.includes(first));
  check(during === first && after === secondBuild && cachesAfter.length === 1 && cachesAfter[0] === `gunrush-${secondBuild}` &&
        stale.length === 0 && loaded.some((name) => name.includes(`index.${secondBuild}.wasm`) || name.includes(`index.${secondBuild}.js`)),
        'a new build replaces the old one at the next visit, its files only',
        `visit after the deploy ${during}, next ${after}; caches ${cachesAfter.join(' ')}; old files loaded ${stale.length}`);

  // A build whose module cannot be fetched: the worker for it is dropped, the old one serves.
  const broken = anotherBuild(root, site, 'broken');
  for (const name of fs.readdirSync(broken)) if (name.includes('.wasm')) fs.rmSync(path.join(broken, name));
  server.setSite(broken);
  const update = await page.evaluate(() => navigator.serviceWorker.getRegistration()
    .then((registration) => registration.update()).then(() => 'installed', (error) => `failed: ${error.name}`));
  await until(() => page.evaluate(() => navigator.serviceWorker.getRegistration()
    .then((r) => r.installing === null && r.waiting === null)), 20000);
  const cachesBroken = await cacheNames(page);
  await context.setOffline(true);
  await page.reload();
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 2, 'the menu after a failed update');
  const kept = await buildOf(page);
  await context.setOffline(false);
  check(kept === secondBuild && cachesBroken.length === 1 && cachesBroken[0] === `gunrush-${secondBuild}`,
        'a failed update keeps the old version playing', `update ${update}; caches ${cachesBroken.join(' ')}; playing ${kept}`);
  server.setSite(site);
  // The failed fetch of the broken build's module is the only error the browser may report.
  const unexpected = errors.filter((text) => !/404|Failed to fetch|wasm/i.test(text));
  check(unexpected.length === 0, 'offline and updates: no console errors', unexpected.join(' | '));
  await context.close();
}

async function gestureChecks(browser, url, options) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  const cdp = await context.newCDPSession(page);
  // A notch and a home bar, as a phone in a standalone window reports them.
  const insets = { top: 47, bottom: 34, left: 0, right: 0 };
  let emulated = true;
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets }).catch(() => { emulated = false; });
  if (!emulated) {
    await context.addInitScript((i) => {
      document.addEventListener('DOMContentLoaded', () => {
        const style = document.createElement('style');
        style.textContent = `#safe-area { padding: ${i.top}px ${i.right}px ${i.bottom}px ${i.left}px !important; }`;
        document.head.appendChild(style);
      });
    }, insets);
  }
  await cdp.send('Browser.grantPermissions', { permissions: ['wakeLockScreen'] }).catch(() => null);
  await page.goto(`${url}?seed=${options.seed}`);
  await page.evaluate(() => {
    window.gunrushStillHere = true;
    window.gunrushMenus = [];
    window.addEventListener('contextmenu', (event) => window.gunrushMenus.push(event.defaultPrevented));
  });
  const menu = await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 5, 'the menu');
  const state = await playFromMenu(page, 1.0);
  const top = await page.evaluate(() => Module.gunrushWidgetRect('Canvas/TopPanel'));
  const ratio = state.pixelRatio;
  check(Math.abs(state.safeInsets[1] - insets.top * ratio) < 1 && Math.abs(state.safeInsets[3] - insets.bottom * ratio) < 1 &&
        top.top >= insets.top - 0.5,
        'the safe-area insets reach the game, and the HUD stays below the notch',
        `insets ${state.safeInsets.map((v) => v.toFixed(0)).join(' ')} at ratio ${ratio} (${emulated ? 'emulated' : 'styled'}); HUD top at ${top.top.toFixed(1)} CSS px; menu ${menu.safeInsets.map((v) => v.toFixed(0)).join(' ')}`);

  const { width, height } = page.viewportSize();
  const finger = (x, y) => [{ x, y, id: 3, radiusX: 8, radiusY: 8, force: 1 }];
  const press = async (x, y) => {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger(x, y) });
    await sleep(80);
    const held = (await debug(page)).joystick.held;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(50);
    return held;
  };
  const onHomeBar = await press(width / 2, height - 10);
  const aboveIt = await press(width / 2, height - 120);
  check(!onHomeBar && aboveIt, 'the joystick starts above the home bar, not on it');

  // Gestures that would move or reload the page.
  const before = await page.evaluate(() => ({ scale: visualViewport.scale, scrollY: window.scrollY }));
  await cdp.send('Input.synthesizeTapGesture', { x: width / 2, y: height / 2, tapCount: 2, gestureSourceType: 'touch' });
  await cdp.send('Input.synthesizePinchGesture', { x: width / 2, y: height / 2, scaleFactor: 2.5, gestureSourceType: 'touch' });
  await cdp.send('Input.synthesizeScrollGesture', { x: width / 2, y: 60, yDistance: 500, gestureSourceType: 'touch', speed: 1200 });
  // A long press on the canvas.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger(width / 2, height * 0.3) });
  await sleep(1200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(300);
  const after = await page.evaluate(() => {
    const canvas = getComputedStyle(document.getElementById('canvas'));
    const root = getComputedStyle(document.documentElement);
    return {
      scale: visualViewport.scale,
      scrollY: window.scrollY,
      stillHere: window.gunrushStillHere === true,
      menus: window.gunrushMenus,
      selection: String(window.getSelection()),
      touchAction: canvas.touchAction,
      overscroll: root.overscrollBehaviorY,
      userSelect: canvas.userSelect || canvas.webkitUserSelect,
    };
  });
  check(after.scale === 1 && before.scale === 1 && after.scrollY === 0 && after.stillHere &&
        after.touchAction === 'none' && after.overscroll === 'none',
        'a double tap, a pinch and a pull down neither zoom, scroll nor reload the page',
        `scale ${after.scale}, scroll ${after.scrollY}, same page ${after.stillHere}, touch-action ${after.touchAction}, overscroll ${after.overscroll}`);
  check(after.menus.every((prevented) => prevented) && after.selection === '' && after.userSelect === 'none',
        'a long press on the canvas selects nothing and opens no menu',
        `context menus ${JSON.stringify(after.menus)}, selection "${after.selection}", user-select ${after.userSelect}`);

  // The wake lock: held while the match runs, let go while the page is hidden (the match clock
  // stands still then), taken again when it is back.
  const phoneState = () => page.evaluate(() => ({ ...Module.gunrushPhone, running: Module.gunrushDebug().matchRunning }));
  const supported = await page.evaluate(() => 'wakeLock' in navigator);
  await page.waitForFunction(() => Module.gunrushPhone.wakeLockHeld, null, { timeout: 5000 }).catch(() => null);
  const running = await phoneState();
  await setPageHidden(page, true);
  await sleep(300);
  const hidden = await phoneState();
  await setPageHidden(page, false);
  await page.waitForFunction(() => Module.gunrushPhone.wakeLockHeld, null, { timeout: 5000 }).catch(() => null);
  const shown = await phoneState();
  check(supported && running.running && running.wakeLockHeld && !hidden.running && !hidden.wakeLockHeld &&
        shown.running && shown.wakeLockHeld && shown.wakeLockRequests >= 2,
        'the screen stays awake while the match runs, and the lock is let go while it stands still',
        `running ${running.wakeLockHeld}, hidden ${hidden.wakeLockHeld} (match running ${hidden.running}), back ${shown.wakeLockHeld}; ` +
        `${shown.wakeLockRequests} requests, ${shown.wakeLockReleases} releases`);
  const fullscreen = await page.evaluate(() => ({ asked: Module.gunrushPhone.fullscreenAsked, granted: document.fullscreenElement !== null }));
  check(fullscreen.asked, 'the first tap asks for fullscreen', `granted ${fullscreen.granted}`);
  check(errors.length === 0, 'phone habits: no console errors', errors.join(' | '));
  await context.close();
}

// The installed app's start: Chromium's app window (what an installed app opens in, with the
// standalone display mode), phone-sized, on a virtual display of its own (Xvfb).
async function installedScreenshot(url, options) {
  const display = `:${100 + Math.floor(Math.random() * 400)}`;
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x1000x24', '-nolisten', 'tcp', '-nolock'], { stdio: 'ignore' });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gunrush-app-'));
  let context = null;
  try {
    await sleep(700);
    context = await chromium.launchPersistentContext(profile, {
      executablePath: options.executablePath,
      headless: false,
      viewport: null,
      // A window with a display gets no software WebGL unless asked for it.
      args: [`--app=${url}`, '--window-size=390,900', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
      env: { ...process.env, DISPLAY: display },
    });
    let page = context.pages().find((p) => p.url().startsWith(url));
    for (let i = 0; !page && i < 50; ++i) {
      await sleep(100);
      page = context.pages().find((p) => p.url().startsWith(url));
    }
    const errors = collectErrors(page);
    await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 10, 'the installed app\'s menu');
    await sleep(300);
    const standalone = await page.evaluate(() => matchMedia('(display-mode: standalone)').matches);
    const file = path.join(options.screenshots, 'installed-app.png');
    await page.screenshot({ path: file });
    check(standalone && errors.length === 0, 'the installed app starts in a standalone window', file);
    if (options.docs) fs.copyFileSync(file, path.join(options.root, 'docs', 'installed-app.png'));
  } finally {
    if (context) await context.close();
    xvfb.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

export async function appChecks({ browser, url, server, options }) {
  await manifestChecks(browser, url);
  await offlineChecks(browser, url, server, options.root, options.site);
  await gestureChecks(browser, url, options);
  await installedScreenshot(url, options);
}
