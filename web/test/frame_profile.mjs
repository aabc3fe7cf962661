// Our own CPU per frame of a match, measured again and again, for comparing two builds in turns
// on a busy machine: each round prints the figure unthrottled and with the CPU throttled 6 times;
// with --profile also the functions that spend the most of a throttled frame, from Chromium's own
// CPU profile, the WebGL calls per frame by name, the clock readings per frame, and the sound
// starts per frame with how many of them had to make their Web Audio node at once; with --trace
// what the page's main thread spends a throttled frame on, our code and the browser's own work
// alike, and what the GPU process's main thread does meanwhile, from a Chromium trace: each kind
// of event's own time (its children's taken out) per rendered frame, on the clock and in CPU
// time, and the time outside any event (idle). --trace-rate sets the throttling for the trace
// (default 6; at 1 the CPU times are what the work really costs).
// Usage: node web/test/frame_profile.mjs [--site DIR] [--rounds N] [--seconds S] [--browser PATH]
//        [--profile [--save FILE]] [--trace [--trace-rate R] [--top N] [--save-trace FILE]]
// The module's functions have names in the profile only in a build linked with --profiling-funcs
// (cmake --preset web -B build/web-prof -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs).
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { createSiteServer } from '../serve.mjs';
import { debug, phone, playFromMenu, sleep } from './page_helpers.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const site = path.resolve(option('--site', 'build/web/site'));
const rounds = Number(option('--rounds', '3'));
const seconds = Number(option('--seconds', '4'));
const profile = args.includes('--profile');
const trace = args.includes('--trace');

// Counts every call on the WebGL 2 context by name, and the page's clock readings; the page
// reads the counts between frames.
function countGlCalls() {
  const counts = (window.gunrushGlCalls = {});
  const now = performance.now.bind(performance);
  performance.now = () => {
    counts['(performance.now)'] = (counts['(performance.now)'] || 0) + 1;
    return now();
  };
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof descriptor.value !== 'function') continue;
    const original = descriptor.value;
    proto[name] = function counted(...a) {
      counts[name] = (counts[name] || 0) + 1;
      return original.apply(this, a);
    };
  }
}

async function perFrame(page) {
  const before = await debug(page);
  await sleep(seconds * 1000);
  const after = await debug(page);
  const frames = Math.max(after.renderedFrames - before.renderedFrames, 1);
  return {
    simulate: (after.simulateMs - before.simulateMs) / frames,
    draw: (after.drawMs - before.drawMs) / frames,
    fps: frames / seconds,
  };
}

function topSelfTime(cpuProfile, count) {
  const self = new Map();
  const byId = new Map(cpuProfile.nodes.map((node) => [node.id, node]));
  const dt = cpuProfile.timeDeltas;
  let total = 0;
  cpuProfile.samples.forEach((id, i) => {
    const node = byId.get(id);
    const name = `${node.callFrame.functionName || '(anonymous)'} ${path.basename(node.callFrame.url)}`;
    self.set(name, (self.get(name) || 0) + dt[i]);
    total += dt[i];
  });
  return [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([name, us]) => `${((100 * us) / total).toFixed(1).padStart(5)}% ${name}`);
}

// The events of the busiest thread of that name in the trace as complete spans (begin/end
// pairs matched up), with their clock and CPU times in microseconds.
function threadSpans(events, threadName) {
  const names = new Map();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  }
  const threads = new Map();
  const open = new Map();
  for (const e of events) {
    const key = `${e.pid}:${e.tid}`;
    if (names.get(key) !== threadName) continue;
    if (!threads.has(key)) {
      threads.set(key, []);
      open.set(key, []);
    }
    if (e.ph === 'X') {
      threads.get(key).push({ name: e.name, ts: e.ts, dur: e.dur ?? 0, cpu: e.tdur ?? 0 });
    } else if (e.ph === 'B') {
      open.get(key).push(e);
    } else if (e.ph === 'E' && open.get(key).length) {
      const begin = open.get(key).pop();
      threads.get(key).push({ name: begin.name, ts: begin.ts, dur: e.ts - begin.ts, cpu: (e.tts ?? 0) - (begin.tts ?? 0) });
    }
  }
  const busy = (spans) => spans.reduce((sum, span) => sum + span.dur, 0);
  return [...threads.values()].sort((a, b) => busy(b) - busy(a))[0] ?? [];
}

// Each event name's own time (what its nested events did not take), on the clock and in the
// thread's CPU time, and the time covered by any event at all. A throttled thread's CPU time
// includes the throttle's own spinning, even while it waits.
function selfTimes(spans) {
  spans.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map();
  const add = (name, dur, cpu) => {
    const entry = self.get(name) ?? { dur: 0, cpu: 0 };
    entry.dur += dur;
    entry.cpu += cpu;
    self.set(name, entry);
  };
  const stack = [];
  let covered = 0;
  for (const span of spans) {
    while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= span.ts) stack.pop();
    const parent = stack[stack.length - 1];
    if (parent) {
      add(parent.name, -span.dur, -span.cpu);
    } else {
      covered += span.dur;
    }
    add(span.name, span.dur, span.cpu);
    stack.push(span);
  }
  return { self, covered };
}

function printThread(title, spans, frames, elapsed) {
  const { self, covered } = selfTimes(spans);
  const perFrame = (us) => (us / frames / 1000).toFixed(2).padStart(6);
  console.log(`${title} per rendered frame: ${perFrame(elapsed)} ms, ${perFrame(covered)} ms in events, ` +
              `${perFrame(Math.max(elapsed - covered, 0))} ms outside any; own time (clock, CPU):`);
  const top = [...self.entries()].sort((a, b) => b[1].dur - a[1].dur).slice(0, Number(option('--top', '20')));
  console.log(top.map(([name, t]) => `${perFrame(t.dur)} ${perFrame(t.cpu)} ${name}`).join('\n'));
}

// The page's main thread and the GPU process's main thread (where a software rasterizer's work
// shows as waits) over `seconds` of the match, from a trace at the CPU throttling `rate`.
async function traceFrames(cdp, page, rate) {
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  const events = [];
  cdp.on('Tracing.dataCollected', (message) => events.push(...message.value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {
      recordMode: 'recordAsMuchAsPossible',
      includedCategories: ['devtools.timeline', 'blink', 'cc', 'gpu', 'v8', 'gpu.angle'],
    },
  });
  const before = await debug(page);
  const began = Date.now();
  await sleep(seconds * 1000);
  const after = await debug(page);
  const elapsed = (Date.now() - began) * 1000;
  await cdp.send('Tracing.end');
  await complete;
  if (option('--save-trace', '')) fs.writeFileSync(option('--save-trace', ''), JSON.stringify({ traceEvents: events }));
  const frames = Math.max(after.renderedFrames - before.renderedFrames, 1);
  console.log(`trace at ${rate}x: ${(frames / seconds).toFixed(0)} fps`);
  printThread('page main thread', threadSpans(events, 'CrRendererMain'), frames, elapsed);
  printThread('GPU process main thread', threadSpans(events, 'CrGpuMain'), frames, elapsed);
}

const server = createSiteServer(site);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: option('--browser', '/usr/bin/chromium'), headless: true });
const fmt = (f) => `${(f.simulate + f.draw).toFixed(2)} ms (${f.simulate.toFixed(2)} sim, ${f.draw.toFixed(2)} draw) ${f.fps.toFixed(0)} fps`;
try {
  for (let round = 0; round < rounds; ++round) {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await page.goto(`${url}?seed=3`);
    await playFromMenu(page, 1.0);
    const plain = await perFrame(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
    const throttled = await perFrame(page);
    console.log(`round ${round + 1}: 6x ${fmt(throttled)}; 1x ${fmt(plain)}`);
    if (trace) {
      await traceFrames(cdp, page, Number(option('--trace-rate', '6')));
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
    }
    if (profile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
      await sleep(seconds * 1000);
      const { profile: cpuProfile } = await cdp.send('Profiler.stop');
      console.log(topSelfTime(cpuProfile, 25).join('\n'));
      if (option('--save', '')) fs.writeFileSync(option('--save', ''), JSON.stringify(cpuProfile));
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await page.evaluate(countGlCalls);
      const a = await debug(page);
      await page.evaluate(() => { for (const k in window.gunrushGlCalls) delete window.gunrushGlCalls[k]; });
      const soundBefore = await page.evaluate(() => Module.gunrushAudio());
      await sleep(2000);
      const b = await debug(page);
      const calls = await page.evaluate(() => window.gunrushGlCalls);
      const soundAfter = await page.evaluate(() => Module.gunrushAudio());
      const frames = Math.max(b.renderedFrames - a.renderedFrames, 1);
      const clock = calls['(performance.now)'] || 0;
      delete calls['(performance.now)'];
      console.log('GL calls per frame: ' + Object.entries(calls).sort((x, y) => y[1] - x[1])
        .map(([name, n]) => `${name} ${(n / frames).toFixed(1)}`).join(', '));
      // The nodes that play sounds, made ahead of their start or at once (the stock ran dry).
      const nodes = (key) => ((soundAfter[key] ?? 0) - (soundBefore[key] ?? 0)) / frames;
      console.log(`clock readings per frame ${(clock / frames).toFixed(2)}; sound starts per frame ` +
                  `${(nodes('readyNodes') + nodes('madeNodes')).toFixed(2)}, ${nodes('madeNodes').toFixed(2)} of them making their node`);
    }
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
