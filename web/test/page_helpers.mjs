// What the browser test's checks share: the pass/fail list, waiting on the game's debug view,
// widget positions, the page's visibility, the errors a page reports, and the browser to run.

import { execFileSync } from 'node:child_process';

export const failures = [];
export function check(condition, what, detail = '') {
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  if (!condition) failures.push(what);
  return condition;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const debug = (page) => page.evaluate(() => Module.gunrushDebug());

export async function waitForDebug(page, predicate, what, timeout = 30000) {
  const start = Date.now();
  let state = null;
  while (Date.now() - start < timeout) {
    state = await page.evaluate(() => (window.Module && Module.gunrushDebug ? Module.gunrushDebug() : null));
    if (state && predicate(state)) return state;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(state)}`);
}

export async function centreOf(page, widget) {
  const rect = await page.evaluate((p) => Module.gunrushWidgetRect(p), widget);
  if (!rect) throw new Error(`no widget at ${widget}`);
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
}

// Sets what the page's visibility reads and raises visibilitychange, which is the page's own
// signal (a hidden tab, a locked phone) and what the game's handler listens to.
export async function setPageHidden(page, hidden) {
  await page.evaluate((isHidden) => {
    Object.defineProperty(document, 'visibilityState', { value: isHidden ? 'hidden' : 'visible', configurable: true });
    Object.defineProperty(document, 'hidden', { value: isHidden, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Every console error and uncaught exception of the page, as text.
export function collectErrors(page) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  return errors;
}

// A phone held upright: 390 x 844 CSS pixels at twice the density, touch only.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// The menu up, and a tap on play: resolves once the match has run for `seconds` of its clock.
export async function playFromMenu(page, seconds = 1.0) {
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 5, 'the menu');
  await page.touchscreen.tap(...Object.values(await centreOf(page, 'Canvas/Button')));
  return waitForDebug(page, (s) => s.scene === 'Main' && s.playerPosition && s.matchTime > seconds, 'the match');
}

// Debian's Chromium, under either of its names.
export function chromiumOnPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (scripts/test-web installs Debian\'s)');
}
