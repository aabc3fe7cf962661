// The page at the four screen shapes the game is checked at (540 x 960, 960 x 540, 390 x 844 and
// 844 x 390 CSS pixels, a touch screen): the menu's title, field and button whole on the screen
// and centred; in the match the top panel's boxes and the pause button whole and apart; the
// pause button's overlay up with its buttons whole and centred, the clock stopped, and Resume
// letting it run again; the back gesture pausing and resuming the match. Takes a screenshot of each shape's match and pause.
//
// Usage: node layout_test.mjs [--site DIR] [--screenshots DIR]
// Exits 0 when every check passed; prints one line per check.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { createSiteServer } from '../serve.mjs';
import { check, chromiumOnPath, failures, sleep, waitForDebug as waitFor } from './page_helpers.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const options = {
  site: path.join(root, 'build', 'web', 'site'),
  screenshots: path.join(root, 'build', 'web', 'screenshots'),
};
for (let i = 2; i < process.argv.length; i += 2) {
  const [flag, value] = [process.argv[i], process.argv[i + 1]];
  if (flag === '--site') options.site = path.resolve(value);
  else if (flag === '--screenshots') options.screenshots = path.resolve(value);
  else throw new Error(`unknown argument ${flag}`);
}

const rectOf = (page, widget) => page.evaluate((p) => Module.gunrushWidgetRect(p), widget);

// Whole on a viewport of `size`, to a pixel; and centred across when asked.
async function expectWhole(page, size, widget, centred = false) {
  const r = await rectOf(page, widget);
  const label = `${size.width}x${size.height}: ${widget}`;
  if (!r) return check(false, `${label} is showing`);
  const whole = r.left >= -1 && r.top >= -1 && r.left + r.width <= size.width + 1 &&
                r.top + r.height <= size.height + 1;
  check(whole, `${label} is whole on the screen`, JSON.stringify(r));
  if (centred) {
    const off = Math.abs(r.left + r.width / 2 - size.width / 2);
    check(off <= 1, `${label} is centred across`, `${off.toFixed(1)} px off`);
  }
  return r;
}

const apart = (a, b) => a.left + a.width <= b.left || b.left + b.width <= a.left ||
                        a.top + a.height <= b.top || b.top + b.height <= a.top;

const shapes = [{ width: 540, height: 960 }, { width: 960, height: 540 },
                { width: 390, height: 844 }, { width: 844, height: 390 }];
const server = createSiteServer(options.site);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/?seed=5`;
fs.mkdirSync(options.screenshots, { recursive: true });
const executablePath = chromiumOnPath();
const browser = await chromium.launch({ executablePath, headless: true });
try {
  for (const size of shapes) {
    const context = await browser.newContext({ viewport: size, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(url);
    await waitFor(page, (s) => s.scene === 'Menu' && s.renderedFrames > 5, 'the menu');
    await expectWhole(page, size, 'Canvas/Title', true);
    await expectWhole(page, size, 'Canvas/InputField', true);
    const play = await expectWhole(page, size, 'Canvas/Button', true);
    await page.touchscreen.tap(play.left + play.width / 2, play.top + play.height / 2);
    await waitFor(page, (s) => s.scene === 'Main' && s.matchTime > 1.0, 'the match', 15000);
    const boxes = [];
    for (const widget of ['Kills', 'Points', 'Button_Pause']) {
      boxes.push(await expectWhole(page, size, `Canvas/TopPanel/${widget}`));
    }
    check(boxes.every((a, i) => boxes.every((b, j) => i === j || !a || !b || apart(a, b))),
          `${size.width}x${size.height}: the kill counter, points and pause button lie apart`);
    const tag = `${size.width}x${size.height}`;
    await page.screenshot({ path: path.join(options.screenshots, `layout-match-${tag}.png`) });

    const pause = boxes[2];
    await page.touchscreen.tap(pause.left + pause.width / 2, pause.top + pause.height / 2);
    let state = await waitFor(page, (s) => s.paused, 'the pause', 5000).catch(() => null);
    check(state !== null && state.timeScale === 0, `${tag}: the pause button stops the clock`);
    for (const button of ['Button_Resume', 'Button_Sound', 'Button_Vibration', 'Button_Menu']) {
      await expectWhole(page, size, `Canvas/PausePanel/${button}`, true);
    }
    await page.screenshot({ path: path.join(options.screenshots, `layout-pause-${tag}.png`) });
    const before = state ? state.matchTime : 0;
    await sleep(300);
    state = await page.evaluate(() => Module.gunrushDebug());
    check(state.matchTime === before, `${tag}: the match time stands still while paused`);
    const resume = await rectOf(page, 'Canvas/PausePanel/Button_Resume');
    await page.touchscreen.tap(resume.left + resume.width / 2, resume.top + resume.height / 2);
    state = await waitFor(page, (s) => !s.paused && s.matchTime > before + 0.2, 'the match going on', 5000)
      .catch(() => null);
    check(state !== null, `${tag}: Resume lets the match go on`);
    if (size === shapes[0]) {
      // The back gesture pauses the match instead of leaving the page, and resumes it again.
      await page.evaluate(() => history.back());
      state = await waitFor(page, (s) => s.paused, 'the back gesture\'s pause', 5000).catch(() => null);
      check(state !== null && state.scene === 'Main', `${tag}: going back pauses the match`);
      await page.evaluate(() => history.back());
      state = await waitFor(page, (s) => !s.paused, 'the back gesture\'s resume', 5000).catch(() => null);
      check(state !== null && state.scene === 'Main', `${tag}: going back again resumes it`);
    }
    check(errors.length === 0, `${tag}: no errors on the page`, errors.join(' | '));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(failures.length === 0 ? 'all layout checks passed' : `${failures.length} layout check(s) failed`);
process.exit(failures.length === 0 ? 0 : 1);
