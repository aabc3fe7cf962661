// The page within a low-end phone's budget, and served as a real host would:
// - what the server sends for each encoding a browser may accept (web/serve.mjs), and the cache
//   headers;
// - the load on a slow network (1.6 Mbit/s, 150 ms round trip): the progress bar moves and the
//   menu is up within 4 s;
// - our own CPU per frame of a match (the world's frame plus preparing and submitting the
//   picture, timed inside the page), unthrottled and with Chromium's CPU throttled 6 times;
// - the adaptive resolution: frames that miss their budget step the pixel ratio down, not below
//   1, and room brings it back up.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

import { check, collectErrors, debug, phone, playFromMenu, sleep, waitForDebug } from './page_helpers.mjs';

const compressedCopy = /\.(gz|br)$/;

// What a first visit downloads: every file of the site once, as the server would send it to a
// browser taking brotli, and to one taking only gzip.
export function transferSizes(site) {
  const sizes = { raw: 0, gzip: 0, brotli: 0, files: [] };
  for (const name of fs.readdirSync(site).sort()) {
    if (compressedCopy.test(name)) continue;
    const file = path.join(site, name);
    const raw = fs.statSync(file).size;
    const copy = (suffix) => (fs.existsSync(file + suffix) ? fs.statSync(file + suffix).size : raw);
    sizes.raw += raw;
    sizes.gzip += copy('.gz');
    sizes.brotli += copy('.br');
    sizes.files.push(`${name} ${(copy('.br') / 1024).toFixed(0)}/${(copy('.gz') / 1024).toFixed(0)} KiB`);
  }
  return sizes;
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

function decoded(response) {
  const encoding = response.headers['content-encoding'];
  if (encoding === 'br') return zlib.brotliDecompressSync(response.body);
  if (encoding === 'gzip') return zlib.gunzipSync(response.body);
  return response.body;
}

async function servingChecks(url, site) {
  const names = fs.readdirSync(site);
  const wasm = names.find((name) => name.endsWith('.wasm'));
  const script = names.find((name) => /^index\.[0-9a-f]{12}\.js$/.test(name));
  const problems = [];
  for (const name of [wasm, script, names.find((n) => n.endsWith('.data')), 'index.html', 'sw.js']) {
    const original = fs.readFileSync(path.join(site, name));
    for (const [accept, expected] of [['br, gzip', 'br'], ['gzip, deflate', 'gzip'], ['identity', undefined], ['gzip;q=0, br;q=0', undefined]]) {
      const response = await get(url + name, { 'Accept-Encoding': accept });
      const encoding = response.headers['content-encoding'];
      if (response.status !== 200 || encoding !== expected || !decoded(response).equals(original) ||
          response.headers.vary !== 'Accept-Encoding') {
        problems.push(`${name} for "${accept}": ${response.status} ${encoding ?? 'identity'}`);
      }
    }
  }
  check(problems.length === 0, 'the server sends brotli or gzip copies as the browser accepts them, the same bytes decoded',
        problems.join('; '));

  const module = await get(url + wasm, { 'Accept-Encoding': 'br' });
  const page = await get(url, { 'Accept-Encoding': 'gzip' });
  check(module.headers['content-type'] === 'application/wasm' &&
        /max-age=31536000/.test(module.headers['cache-control']) && /immutable/.test(module.headers['cache-control']) &&
        page.headers['cache-control'] === 'no-cache' && page.headers['content-type'].startsWith('text/html'),
        'the module is application/wasm, hashed files are cached for a year, the page is revalidated',
        `${wasm}: ${module.headers['content-type']}, "${module.headers['cache-control']}"; page: "${page.headers['cache-control']}"`);
  const again = await get(url, { 'Accept-Encoding': 'gzip', 'If-None-Match': page.headers.etag });
  const outside = await get(`${url}..%2f..%2fCMakeLists.txt`);
  check(again.status === 304 && outside.status === 404, 'a revalidated page costs a 304, and nothing outside the folder is served',
        `revalidation ${again.status}, outside ${outside.status}`);
}

// A first visit over a slow phone network, without any cache.
async function slowNetworkLoad(browser, url) {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    window.gunrushBarWidths = [];
    const watch = () => {
      const bar = document.getElementById('loading-bar');
      const width = bar ? bar.style.width : '';
      if (width && window.gunrushBarWidths[window.gunrushBarWidths.length - 1] !== width) window.gunrushBarWidths.push(width);
      if (!window.Module || !window.Module.gunrushPhone || window.Module.gunrushPhone.readyAt === null) requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  const page = await context.newPage();
  const errors = collectErrors(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: 150,
    downloadThroughput: (1.6 * 1000 * 1000) / 8,
    uploadThroughput: (0.75 * 1000 * 1000) / 8,
  });
  let transferred = 0;
  const encodings = {};
  cdp.on('Network.responseReceived', (event) => {
    encodings[path.basename(new URL(event.response.url).pathname) || 'index.html'] = event.response.headers['content-encoding'] ?? event.response.headers['Content-Encoding'] ?? 'identity';
  });
  cdp.on('Network.loadingFinished', (event) => {
    transferred += event.encodedDataLength;
  });
  await page.goto(url, { waitUntil: 'commit' });
  await waitForDebug(page, (s) => s.scene === 'Menu' && s.renderedFrames > 0, 'the menu on a slow network', 60000);
  const load = await page.evaluate(() => ({ readyAt: Module.gunrushPhone.readyAt, widths: window.gunrushBarWidths }));
  const fractions = load.widths.map((width) => parseFloat(width));
  const moved = fractions.some((f) => f > 0 && f < 100) && fractions.every((f, i) => i === 0 || f >= fractions[i - 1]);
  check(moved, 'on a slow network the progress bar fills as the files come in', load.widths.join(' '));
  check(load.readyAt < 4000, 'on a slow network (1.6 Mbit/s, 150 ms) the menu is up within 4 s',
        `${(load.readyAt / 1000).toFixed(2)} s, ${(transferred / 1024).toFixed(0)} KiB transferred; ` +
        Object.entries(encodings).map(([name, encoding]) => `${name} ${encoding}`).join(', '));
  check(errors.length === 0, 'slow network: no console errors', errors.join(' | '));
  await context.close();
  return { seconds: load.readyAt / 1000, transferred };
}

// Our own CPU per frame while the match plays, over `seconds`.
async function cpuPerFrame(page, seconds) {
  const before = await debug(page);
  await sleep(seconds * 1000);
  const after = await debug(page);
  const frames = Math.max(after.renderedFrames - before.renderedFrames, 1);
  return {
    ms: (after.simulateMs - before.simulateMs + after.drawMs - before.drawMs) / frames,
    simulateMs: (after.simulateMs - before.simulateMs) / frames,
    drawMs: (after.drawMs - before.drawMs) / frames,
    fps: frames / seconds,
  };
}

async function throttledFrames(browser, url, options) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  const cdp = await context.newCDPSession(page);
  await page.goto(`${url}?seed=${options.seed}`);
  await playFromMenu(page, 1.0);
  const plain = await cpuPerFrame(page, 4);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
  const throttled = await cpuPerFrame(page, 4);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const describe = (f) => `${f.ms.toFixed(2)} ms (${f.simulateMs.toFixed(2)} simulating, ${f.drawMs.toFixed(2)} drawing) at ${f.fps.toFixed(0)} fps`;
  // The figure is what this check shows; the goal (under 4 ms) is reported, not enforced: the
  // machine running the test shares its CPU with whatever else runs.
  check(throttled.ms > 0 && plain.ms > 0 && throttled.fps > 1, 'the match plays with the CPU throttled 6 times, our CPU per frame measured',
        `throttled ${describe(throttled)}; unthrottled ${describe(plain)}`);
  console.log(`goal: under 4 ms per frame at 6x, ${throttled.ms < 4.0 ? 'met' : 'not met'} (${throttled.ms.toFixed(2)} ms)`);
  check(errors.length === 0, 'throttled: no console errors', errors.join(' | '));
  await context.close();
  return { plain, throttled };
}

async function adaptiveResolutionCheck(browser, url) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.goto(`${url}?seed=4`);
  const start = await playFromMenu(page, 0.5);
  // A slow phone: every frame takes 40 ms more than it should.
  await page.evaluate(() => {
    window.gunrushBurn = true;
    const burn = () => {
      if (!window.gunrushBurn) return;
      const end = performance.now() + 40;
      while (performance.now() < end) { /* the phone is busy */ }
      requestAnimationFrame(burn);
    };
    requestAnimationFrame(burn);
  });
  const lowest = await waitForDebug(page, (s) => s.pixelRatio === 1, 'the pixel ratio at 1', 20000).catch(() => debug(page));
  await sleep(2500);
  const held = await debug(page);
  await page.evaluate(() => { window.gunrushBurn = false; });
  const released = await debug(page);
  const back = await waitForDebug(page, (s) => s.pixelRatio > 1, 'the pixel ratio stepping up', 15000).catch(() => debug(page));
  const seconds = (back.gameTime - released.gameTime) || 1;
  // Without the load the frames may still miss on a busy machine: then there is no room to
  // step up, and staying at 1 is right. A step up needs four seconds with at most one frame in
  // twenty missing, which an average rate alone cannot show below about 57 of the page's 60.
  const fps = (back.renderedFrames - released.renderedFrames) / seconds;
  const steppedUpOrNoRoom = back.pixelRatio > 1 || fps < 57;
  check(start.pixelRatio > 1 && lowest.pixelRatio === 1 && held.pixelRatio === 1 &&
        held.canvas[0] === 390 && steppedUpOrNoRoom,
        'frames missing their budget step the pixel ratio down to 1 (not below), room steps it back up',
        `ratio ${start.pixelRatio} -> ${lowest.pixelRatio} (held ${held.pixelRatio}, canvas ${held.canvas.join(' x ')}) -> ${back.pixelRatio}; ` +
        `steps down ${back.resolutionSteps.down}, up ${back.resolutionSteps.up}; ${fps.toFixed(0)} fps after the load`);
  check(errors.length === 0, 'adaptive resolution: no console errors', errors.join(' | '));
  await context.close();
}

export async function budgetChecks({ browser, url, options }) {
  await servingChecks(url, options.site);
  const slow = await slowNetworkLoad(browser, url);
  const cpu = await throttledFrames(browser, url, options);
  await adaptiveResolutionCheck(browser, url);
  return { slow, cpu };
}
