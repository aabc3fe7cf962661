// The page's sound, checked in Chromium on a phone-sized touch screen: the audio context runs
// after the first tap (browsers keep it stopped until a gesture), a shot played through the
// game's sound reaches the output (an analyser on it sees a signal) from a node made ahead of
// the start and gives its voice back once played, and the menu's sound toggle switches that off. Run by browser_test.mjs; `check(condition, what, detail)` records a result.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(page, predicate, what, timeout = 30000) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(predicate).catch(() => null);
    if (value) return value;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// The largest output sample seen while polling for `ms` milliseconds.
async function loudestFor(page, ms) {
  let peak = 0;
  const start = Date.now();
  while (Date.now() - start < ms) {
    peak = Math.max(peak, (await page.evaluate(() => Module.gunrushAudio())).peak);
    await sleep(10);
  }
  return peak;
}

async function tapWidget(page, widget) {
  const rect = await page.evaluate((path) => Module.gunrushWidgetRect(path), widget);
  if (!rect) throw new Error(`no widget ${widget}`);
  await page.touchscreen.tap(rect.left + rect.width / 2, rect.top + rect.height / 2);
}

export async function audioChecks(browser, url, check) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(`${url}?seed=5`);
  await waitFor(page, () => typeof Module.gunrushDebug === 'function' && typeof Module.gunrushAudio === 'function' &&
                            Module.gunrushDebug().scene === 'Menu' && Module.gunrushDebug().renderedFrames > 5,
                'the menu with sound');
  // Headless Chromium waives the autoplay rule, so the test stops the context as a phone's
  // browser would have it before any gesture.
  await page.evaluate(() => Module.gunrushSuspendAudio());
  await sleep(100);
  const before = await page.evaluate(() => Module.gunrushAudio().state);
  await page.touchscreen.tap(195, 120);
  const running = await waitFor(page, () => Module.gunrushAudio().state === 'running', 'the audio context running', 5000)
    .catch(() => false);
  check(before === 'suspended' && running, 'sound: the audio context waits for a tap, then runs',
        `before the tap: ${before}, after: ${running ? 'running' : 'not running'}`);

  await page.evaluate(() => Module.gunrushPlaySound('Shotgun'));
  const shot = await loudestFor(page, 800);
  check(shot > 0.01, 'sound: a shot reaches the page\'s output', `peak ${shot.toFixed(3)}`);
  // Starting a sound takes one of the nodes the page made ahead, between frames.
  const nodes = await page.evaluate(() => Module.gunrushAudio());
  check(nodes.readyNodes > 0 && nodes.madeNodes === 0, 'sound: a start plays a node made ahead of it',
        `${nodes.readyNodes} made ahead, ${nodes.madeNodes} made at the start`);
  // Played to its end, the shot gives its voice back to the game's pool.
  const released = await waitFor(page, () => Module.gunrushDebug().voicesInUse === 0, 'the voice released', 3000)
    .catch(() => false);
  check(released, 'sound: a finished sound gives its voice back',
        `voices in use: ${(await page.evaluate(() => Module.gunrushDebug())).voicesInUse}`);

  await tapWidget(page, 'Canvas/SoundToggle');
  await sleep(200);
  await page.evaluate(() => Module.gunrushPlaySound('Shotgun'));
  const muted = await loudestFor(page, 500);
  check(muted === 0, 'sound: the menu\'s toggle turns the sound off', `peak ${muted.toFixed(3)}`);
  check(pageErrors.length === 0, 'sound: no errors on the page', pageErrors.join(' | '));
  await context.close();
}
