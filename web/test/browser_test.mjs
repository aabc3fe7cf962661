// Plays the web build in Debian's Chromium on a phone-sized touch screen, the way a player would:
// the menu comes up, a tap on the nickname field brings up the page's text box, "Mr.Пер4ик" typed
// there and a tap on play start the match, a finger held and dragged steers the player, the page
// hidden and shown again stops and resumes the match clock, and a reload shows the stored
// nickname. Takes screenshots of the menu and the match, and measures the match's frame rate.
//
// Then the page as an installed phone app (app_checks.mjs: manifest, offline play, updates,
// phone gestures, safe area, wake lock) and within a low-end phone's budget (budget_checks.mjs:
// compressed serving, a slow network, a throttled CPU, the adaptive resolution).
//
// Usage: node browser_test.mjs [--site DIR] [--screenshots DIR] [--seconds N] [--seed N]
//                              [--native-runner build/release/app/gunrush] [--docs]
//   --docs   also refresh docs/installed-app.png
// Exits 0 when every check passed; prints one line per check and the figures.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { audioChecks } from './audio_check.mjs';
import { createSiteServer } from '../serve.mjs';
import { appChecks } from './app_checks.mjs';
import { budgetChecks, transferSizes } from './budget_checks.mjs';
import {
  centreOf, check, chromiumOnPath, collectErrors, debug, failures, setPageHidden, sleep, waitForDebug,
} from './page_helpers.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');

function readArguments(argv) {
  const options = {
    site: path.join(root, 'build', 'web', 'site'),
    screenshots: path.join(root, 'build', 'web', 'screenshots'),
    seconds: 5,
    seed: 7,
    nativeRunner: null,
    docs: false,
    root,
  };
  for (let i = 0; i < argv.length; ++i) {
    const flag = argv[i];
    const value = argv[i + 1];
    if (flag === '--docs') {
      options.docs = true;
      continue;
    }
    if (flag === '--site') options.site = path.resolve(value);
    else if (flag === '--screenshots') options.screenshots = path.resolve(value);
    else if (flag === '--seconds') options.seconds = Number(value);
    else if (flag === '--seed') options.seed = Number(value);
    else if (flag === '--native-runner') options.nativeRunner = path.resolve(value);
    else throw new Error(`unknown argument ${flag}`);
    ++i;
  }
  return options;
}

// --- Checks ---

// One finger held at `from`, dragged to `to` in steps, held there for `holdMs`, then lifted.
// `whileHeld` runs while the finger is still down at `to`.
async function drag(cdp, from, to, holdMs, whileHeld = async () => {}) {
  const finger = (point) => [{ x: point.x, y: point.y, id: 7, radiusX: 8, radiusY: 8, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger(from) });
  const steps = 8;
  for (let i = 1; i <= steps; ++i) {
    const at = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: finger(at) });
    await sleep(16);
  }
  await sleep(holdMs);
  await whileHeld();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function measureFrames(page, seconds) {
  const before = await debug(page);
  const rafFrames = await page.evaluate(
    (ms) =>
      new Promise((resolve) => {
        let count = 0;
        const end = performance.now() + ms;
        const tick = () => {
          ++count;
          if (performance.now() < end) requestAnimationFrame(tick);
          else resolve(count);
        };
        requestAnimationFrame(tick);
      }),
    seconds * 1000,
  );
  const after = await debug(page);
  const frames = Math.max(after.renderedFrames - before.renderedFrames, 1);
  const simulateMs = after.simulateMs - before.simulateMs;
  return {
    frames,
    rafFrames,
    fps: frames / seconds,
    msPerFrame: (seconds * 1000) / frames,
    simulateMsPerFrame: simulateMs / frames,
    drawMsPerFrame: (after.drawMs - before.drawMs) / frames,
    // Per second of game time, so frames of any length compare.
    simulateMsPerGameSecond: simulateMs / Math.max(after.gameTime - before.gameTime, 1e-9),
    canvas: after.canvas,
    scene: after.scene,
  };
}

// The same game natively: the headless runner plays the first level with its autopilot as fast
// as it can, so its wall time per game second is the simulation's own cost.
function nativeFigures(runner) {
  if (!runner || !fs.existsSync(runner)) return null;
  const output = execFileSync(runner, ['--headless', '--matches', '3', '--json', '--no-progress'],
                              { encoding: 'utf8' });
  const summary = JSON.parse(output);
  const frames = summary.simulatedSeconds * 100;
  return {
    simulateMsPerGameSecond: (summary.wallSeconds * 1000) / summary.simulatedSeconds,
    simulateMsPerFrame: (summary.wallSeconds * 1000) / frames,
  };
}

// A desktop browser: the mouse on the field and the keyboard for the nickname, enter to play,
// the arrows and a mouse drag to steer.
async function desktopChecks(browser, url) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(`${url}?seed=3`);
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 5, 'the menu on the desktop');
  const field = await centreOf(page, 'Canvas/InputField');
  await page.mouse.click(field.x, field.y);
  await waitForDebug(page, (s) => s.textEntryShown, 'the text box on the desktop');
  await page.keyboard.type('Ёж');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('лка');
  let state = await debug(page);
  check(state.nicknameField === 'Ёлка', 'desktop: typing and backspace edit the field', JSON.stringify(state.nicknameField));
  // Past the field's limit of 16 the field refuses, and the box shows what the field kept.
  await page.keyboard.type('0123456789ABCDEF');
  state = await debug(page);
  const boxValue = await page.evaluate(() => document.getElementById('text-entry').value);
  check(state.nicknameField === 'Ёлка0123456789AB' && boxValue === state.nicknameField,
        'desktop: the field\'s limit holds, and the box agrees', `field ${JSON.stringify(state.nicknameField)}, box ${JSON.stringify(boxValue)}`);
  // Everything selected and typed over.
  await page.keyboard.press('Control+A');
  await page.keyboard.type('Ёлка');
  state = await debug(page);
  check(state.nicknameField === 'Ёлка', 'desktop: typing over a selection replaces it', JSON.stringify(state.nicknameField));
  await page.keyboard.press('Enter');
  state = await waitForDebug(page, (s) => s.scene === 'Main' && s.playerPosition && s.matchTime > 1.0, 'the match on the desktop', 15000)
    .catch(() => debug(page));
  check(state.scene === 'Main' && state.storedNickname === 'Ёлка', 'desktop: enter in the box plays, the nickname kept');

  const moved = async (act) => {
    const start = (await debug(page)).playerPosition;
    await act();
    const end = (await debug(page)).playerPosition;
    return [end[0] - start[0], end[2] - start[2]];
  };
  let delta = await moved(async () => {
    await page.keyboard.down('ArrowLeft');
    await sleep(800);
    await page.keyboard.up('ArrowLeft');
  });
  check(delta[0] < -1.0 && -delta[0] > Math.abs(delta[1]), 'desktop: the left arrow moves the player left',
        `moved x ${delta[0].toFixed(2)}, z ${delta[1].toFixed(2)}`);
  delta = await moved(async () => {
    await page.mouse.move(270, 760);
    await page.mouse.down();
    await page.mouse.move(270, 680, { steps: 6 });
    await sleep(800);
    await page.mouse.up();
  });
  check(delta[1] > 1.0 && delta[1] > Math.abs(delta[0]), 'desktop: the mouse dragged up moves the player up',
        `moved x ${delta[0].toFixed(2)}, z ${delta[1].toFixed(2)}`);
  check(pageErrors.length === 0, 'desktop: no errors on the page', pageErrors.join(' | '));
  await context.close();
}

// A browser without WebGL 2 gets a message instead of a black page.
async function noWebGl2Check(browser, url) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  await context.addInitScript(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
    };
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('#message:not([hidden])', { timeout: 10000 }).catch(() => null);
  const message = await page.evaluate(() => ({
    shown: !document.getElementById('message').hidden,
    text: document.getElementById('message-text').textContent,
    loading: !document.getElementById('loading').hidden,
  }));
  check(message.shown && !message.loading && message.text.includes('WebGL 2'),
        'without WebGL 2 the page says so', message.text);
  await context.close();
}

// --- The run ---

async function main() {
  const options = readArguments(process.argv.slice(2));
  if (!fs.existsSync(path.join(options.site, 'index.html'))) {
    throw new Error(`no build in ${options.site} (scripts/web --build-only makes one)`);
  }
  fs.mkdirSync(options.screenshots, { recursive: true });

  const size = transferSizes(options.site);
  check(size.gzip <= 0.6 * 1024 * 1024, 'the first visit downloads under 0.6 MB compressed',
        `${(size.brotli / 1024 / 1024).toFixed(3)} MB with brotli, ${(size.gzip / 1024 / 1024).toFixed(3)} MB with gzip, ` +
        `${(size.raw / 1024 / 1024).toFixed(2)} MB uncompressed: ${size.files.join(', ')}`);

  const server = createSiteServer(options.site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  options.executablePath = chromiumOnPath();
  const browser = await chromium.launch({ executablePath: options.executablePath, headless: true });
  try {
    // A phone held upright: 390 x 844 CSS pixels at twice the density, touch only.
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 },
      deviceScaleFactor: 2,
      isMobile: true,
      hasTouch: true,
    });
    const page = await context.newPage();
    const consoleLines = [];
    const pageErrors = [];
    page.on('console', (message) => consoleLines.push(message.text()));
    page.on('pageerror', (error) => pageErrors.push(String(error)));
    const consoleErrors = collectErrors(page);
    const cdp = await context.newCDPSession(page);

    // The menu.
    await page.goto(`${url}?seed=${options.seed}`);
    let state = await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 10, 'the menu');
    check(await page.locator('#loading').isHidden(), 'the loading indicator goes away');
    check(state.canvas[0] === 780 && state.canvas[1] === 1688, 'the canvas has the phone\'s pixels',
          `${state.canvas[0]} x ${state.canvas[1]} at ratio ${state.pixelRatio}`);
    const scrolls = await page.evaluate(() => ({
      x: document.documentElement.scrollWidth - window.innerWidth,
      y: document.documentElement.scrollHeight - window.innerHeight,
    }));
    check(scrolls.x <= 0 && scrolls.y <= 0, 'the page does not scroll');
    await page.screenshot({ path: path.join(options.screenshots, 'menu.png') });

    // The nickname: a tap brings up the page's text box over the field, focused.
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'Canvas/InputField')));
    state = await waitForDebug(page, (s) => s.textEntryShown, 'the text box');
    const box = await page.evaluate(() => {
      const element = document.getElementById('text-entry');
      return { visible: !element.hidden, focused: document.activeElement === element, value: element.value };
    });
    check(box.visible && box.focused, 'a tap on the field shows the text box, focused');
    await page.keyboard.type('Mr.Пер4ик');
    state = await waitForDebug(page, (s) => s.nicknameField === 'Mr.Пер4ик', 'the typed nickname', 5000)
      .catch(() => debug(page));
    check(state.nicknameField === 'Mr.Пер4ик', 'the field holds what was typed, Cyrillic included',
          JSON.stringify(state.nicknameField));
    await page.screenshot({ path: path.join(options.screenshots, 'menu-typing.png') });

    // Play.
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'Canvas/Button')));
    state = await waitForDebug(page, (s) => s.scene === 'Main' && s.playerPosition && s.matchTime > 1.0, 'the match');
    check(state.scene === 'Main', 'a tap on play starts the match');
    check(state.storedNickname === 'Mr.Пер4ик', 'the nickname is stored', JSON.stringify(state.storedNickname));
    check(!(await page.evaluate(() => !document.getElementById('text-entry').hidden)), 'the text box is gone in the match');

    // Steering: a finger held in the lower half and dragged right, left, up and down in turn
    // (each back towards the start, so the arena's walls stay out of the way). Screen right is
    // the world's +x and screen up its +z, as the camera looks.
    const { width, height } = page.viewportSize();
    const thumb = { x: width / 2, y: height * 0.78 };
    // On a slow machine the page can lag the test: the last drag's run (or a ramp's boost) may
    // still be under way, so each drag starts from a player that has come to rest.
    const settledPosition = async () => {
      let last = (await debug(page)).playerPosition;
      for (let tries = 0; tries < 20; ++tries) {
        await sleep(150);
        const now = (await debug(page)).playerPosition;
        if (Math.hypot(now[0] - last[0], now[2] - last[2]) < 0.05) return now;
        last = now;
      }
      return last;
    };
    // The arena plays on meanwhile: a boost ramp, a blast or a shove can carry the player off in one
    // drag. The stick's own reading is checked on every drag; the way the player went must come
    // out right in one of three drags.
    const steer = async (offset, what, axis, sign, whileHeld) => {
      const tries = [];
      let stickHeld = true;
      let wentRight = false;
      for (let attempt = 0; attempt < 3 && !wentRight; ++attempt) {
        const start = await settledPosition();
        let held = null;
        await drag(cdp, thumb, { x: thumb.x + offset.x, y: thumb.y + offset.y }, 500, async () => {
          held = await debug(page);
          if (attempt === 0) await whileHeld?.();
        });
        const end = await settledPosition();
        const moved = [end[0] - start[0], end[2] - start[2]];
        const along = moved[axis] * sign;
        stickHeld &&= held.joystick.held;
        wentRight = along > 1.0 && along > Math.abs(moved[1 - axis]);
        tries.push(`moved x ${moved[0].toFixed(2)}, z ${moved[1].toFixed(2)}; stick ${held.joystick.value.map((v) => v.toFixed(2))}`);
      }
      check(stickHeld && wentRight, `a finger dragged ${what} moves the player ${what}`, tries.join(' | '));
    };
    await steer({ x: 90, y: 0 }, 'right', 0, 1, () =>
      page.screenshot({ path: path.join(options.screenshots, 'match.png') }));
    await steer({ x: -90, y: 0 }, 'left', 0, -1);
    await steer({ x: 0, y: -90 }, 'up', 1, 1);
    await steer({ x: 0, y: 90 }, 'down', 1, -1);
    state = await debug(page);
    check(!state.joystick.held, 'lifting the finger lets the stick go');

    // Two fingers: the first one down steers, a second one dragged elsewhere changes nothing.
    const point = (id, x, y) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 });
    const first = (x) => point(1, x, thumb.y);
    const second = (x) => point(2, x, thumb.y - 40);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first(thumb.x)] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [first(thumb.x - 90)] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first(thumb.x - 90), second(thumb.x + 60)] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [first(thumb.x - 90), second(thumb.x + 150)] });
    await sleep(100);
    const twoFingers = await debug(page);
    // A point left out of the list is a finger lifted.
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [first(thumb.x - 90)] });
    await sleep(50);
    const secondLifted = await debug(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    check(twoFingers.joystick.held && twoFingers.joystick.value[0] < -0.9 && secondLifted.joystick.held,
          'with two fingers down the first one steers',
          `stick ${twoFingers.joystick.value.map((v) => v.toFixed(2))}, after the second lifts: held ${secondLifted.joystick.held}`);

    // Hidden and shown again: the match clock stops, then goes on.
    await setPageHidden(page, true);
    const hiddenAt = await debug(page);
    await sleep(1000);
    const stillHidden = await debug(page);
    check(!hiddenAt.shown && stillHidden.timeScale === 0 &&
          Math.abs(stillHidden.matchTime - hiddenAt.matchTime) < 1e-9 && stillHidden.frames > hiddenAt.frames,
          'hidden: the match clock stands still',
          `time scale ${stillHidden.timeScale}, clock ${hiddenAt.matchTime.toFixed(3)} -> ${stillHidden.matchTime.toFixed(3)} over ${stillHidden.frames - hiddenAt.frames} frames`);
    await setPageHidden(page, false);
    const shownAt = await debug(page);
    await sleep(1000);
    const running = await debug(page);
    check(shownAt.shown && running.timeScale === 1 && running.matchTime - shownAt.matchTime > 0.5,
          'shown again: the match clock goes on',
          `clock ${shownAt.matchTime.toFixed(3)} -> ${running.matchTime.toFixed(3)}`);

    // The frame rate of the match as it plays.
    const figures = await measureFrames(page, options.seconds);
    const analytics = await page.evaluate(() => localStorage.getItem('gunrush:analytics') || '');
    check(consoleLines.some((line) => line.includes('"event":"level_start"')) && analytics.includes('"event":"level_start"'),
          'the match start is reported on the console and kept in local storage');

    // Turned sideways: the canvas follows, still at the phone's pixels.
    await page.setViewportSize({ width: 844, height: 390 });
    // At the pixel ratio the frame budget allows (the adaptive resolution may have stepped down
    // from the phone's 2 while the test held the page up).
    const fillsLandscape = (s) => Math.abs(s.canvas[0] - 844 * s.pixelRatio) <= 1 && Math.abs(s.canvas[1] - 390 * s.pixelRatio) <= 1 &&
      s.canvas[0] > s.canvas[1] && s.pixelRatio >= 1;
    state = await waitForDebug(page, fillsLandscape, 'the landscape canvas', 5000).catch(() => debug(page));
    check(fillsLandscape(state), 'turned to landscape, the canvas fills the screen',
          `${state.canvas[0]} x ${state.canvas[1]} at ratio ${state.pixelRatio}`);
    await sleep(300);
    await page.screenshot({ path: path.join(options.screenshots, 'match-landscape.png') });
    await page.setViewportSize({ width: 390, height: 844 });

    // A reload shows the stored nickname.
    await page.reload();
    state = await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 5, 'the menu after a reload');
    check(state.nicknameField === 'Mr.Пер4ик', 'after a reload the menu shows the stored nickname',
          JSON.stringify(state.nicknameField));
    const stored = await page.evaluate(() => Object.keys(localStorage).sort());
    check(stored.every((key) => key.startsWith('gunrush:')), 'local storage holds only "gunrush:" keys', stored.join(', '));
    await page.screenshot({ path: path.join(options.screenshots, 'menu-after-reload.png') });

    check(pageErrors.length === 0, 'no errors on the page', pageErrors.join(' | '));
    check(consoleErrors.length === 0, 'no console errors', consoleErrors.join(' | '));
    await context.close();

    await desktopChecks(browser, url);
    // --- sound (web/test/audio_check.mjs) ---
    await audioChecks(browser, url, check);
    // --- end of sound ---
    await noWebGl2Check(browser, url);
    const budget = await budgetChecks({ browser, url, server, options });
    await appChecks({ browser, url, server, options });
    console.log(`web:    ${figures.fps.toFixed(1)} frames per second, ${figures.msPerFrame.toFixed(2)} ms per frame over ` +
                `${options.seconds} s of the match at ${figures.canvas[0]} x ${figures.canvas[1]} in headless Chromium ` +
                `(WebGL 2 in software); of each frame ${figures.simulateMsPerFrame.toFixed(2)} ms simulating and ` +
                `${figures.drawMsPerFrame.toFixed(2)} ms preparing and submitting the picture; ` +
                `simulation ${figures.simulateMsPerGameSecond.toFixed(2)} ms per game second`);
    const native = nativeFigures(options.nativeRunner);
    if (native) {
      console.log(`native: simulation ${native.simulateMsPerGameSecond.toFixed(2)} ms per game second ` +
                  `(${native.simulateMsPerFrame.toFixed(3)} ms per frame at 100 frames per second), headless runner, ` +
                  `so the browser simulates ${(figures.simulateMsPerGameSecond / native.simulateMsPerGameSecond).toFixed(1)} times slower`);
    }
    const perFrame = (f) => `${f.ms.toFixed(2)} ms (${f.simulateMs.toFixed(2)} simulating, ${f.drawMs.toFixed(2)} drawing)`;
    console.log(`budget: our CPU per frame ${perFrame(budget.cpu.plain)} unthrottled, ${perFrame(budget.cpu.throttled)} ` +
                `with the CPU throttled 6 times; on 1.6 Mbit/s with 150 ms round trips the menu is up after ` +
                `${budget.slow.seconds.toFixed(2)} s (${(budget.slow.transferred / 1024).toFixed(0)} KiB transferred); the first visit ` +
                `downloads ${(size.brotli / 1024).toFixed(0)} KiB with brotli, ${(size.gzip / 1024).toFixed(0)} KiB with gzip`);
    console.log(`screenshots: ${options.screenshots}`);
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length > 0) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('all checks passed');
}

main().catch((error) => {
  console.error(`browser test: ${error.stack || error}`);
  process.exit(1);
});
