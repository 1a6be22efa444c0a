// The web game's frame rate against the browser's ceiling (a clear and one full-screen textured
// quad on a canvas of the same size, bench/web/ceiling.html), in headless Chromium on SwiftShader,
// for each build given: park 1 at each quality level and size, and an emulated phone (915 x 412
// CSS pixels at a device pixel ratio of 2.625, touch) with the default settings.
// usage: node frame-ratio.mjs CEILING_URL ARTIFACTS LABEL=GAME_URL [LABEL=GAME_URL ...]
// Prints one JSON line per measurement and writes them all to ARTIFACTS/web-frame-ratio.json.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const [ceilingUrl, artifacts, ...builds] = process.argv.slice(2);
if (!ceilingUrl || !artifacts || builds.length === 0) {
  console.error('usage: node frame-ratio.mjs CEILING_URL ARTIFACTS LABEL=GAME_URL [LABEL=GAME_URL ...]');
  process.exit(2);
}
fs.mkdirSync(artifacts, { recursive: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const seconds = Number(process.env.MEASURE_SECONDS || 4);
const sizes = [[1280, 720], [2400, 1080], [1080, 2400]];
// RATIO_PARTS picks what is measured: "sizes" (park 1 per quality and size), "phone" (the
// emulated phone), both by default; PHONE_REPEATS measures the phone that many times.
const parts = (process.env.RATIO_PARTS || 'sizes,phone').split(',');
const phoneRepeats = Math.max(1, Number(process.env.PHONE_REPEATS || 1));
const qualities = [0, 1, 2];

// Headless Chromium draws in software and shows a frame only at the next 60 Hz tick after the
// page's drawing and the compositor's have both finished, so slow frames land on 60 / n (30, 20,
// 15, 12 fps). RATIO_PACING=unthrottled lets frames go out as soon as they are done: the game's
// own rate without the ticks, but the ceiling page then counts animation frames the compositor
// may never show (hundreds a second), so its ratio means nothing; the ticks stay by default.
const pacing = process.env.RATIO_PACING === 'unthrottled' ? ['--disable-gpu-vsync', '--disable-frame-rate-limit'] : [];
// Headless Chromium composites its whole window for every frame that changes, whatever part of
// it the page covers: in a window larger than the viewport every page pays for pixels nobody
// sees (a page moving one small box in a 2400 x 2400 window shows 20 frames a second here, in a
// window of the phone's size 60). So each viewport is measured in a browser whose window is the
// viewport's size, as on the device.
const profiles = [];
const browsers = new Map();
async function browserFor(viewport) {
  const size = `${viewport.width},${viewport.height}`;
  if (!browsers.has(size)) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'plankrunner-ratio-'));
    profiles.push(profile);
    browsers.set(size, await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      userDataDir: profile,
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
        '--autoplay-policy=no-user-gesture-required', `--window-size=${size}`, ...pacing],
    }));
  }
  return browsers.get(size);
}

// Frames counted by `count()` over the measuring time, per second.
async function rate(page, count) {
  const first = await page.evaluate(count);
  const start = Date.now();
  await sleep(seconds * 1000);
  const last = await page.evaluate(count);
  return Math.round(((last - first) / ((Date.now() - start) / 1000)) * 10) / 10;
}
const gameFrames = () => (window.plankrunnerState() || { frame: 0 }).frame;
const state = (page) => page.evaluate(() => window.plankrunnerState && window.plankrunnerState());
async function waitFor(page, test, what, timeout = 120000) {
  const start = Date.now();
  for (;;) {
    const s = await state(page).catch(() => null);
    if (s && test(s)) return s;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function ceiling(viewport) {
  const context = await (await browserFor(viewport)).createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.goto(ceilingUrl);
  await page.waitForFunction(() => window.ceilingFrames > 10, { timeout: 60000 });
  const fps = await rate(page, () => window.ceilingFrames);
  const size = await page.evaluate(() => window.ceilingSize);
  await context.close();
  return { fps, size };
}

// A fresh profile each time: no settings file, as for a player following a link.
async function game(url, viewport, query, shot, throughMenu = false) {
  const context = await (await browserFor(viewport)).createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  let logged;  // the last level the game's log named, for builds whose page state has none
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text());
    const level = /Graphics quality (\d+)/.exec(m.text());
    if (level) logged = Number(level[1]);
  });
  await page.setViewport(viewport);
  await page.goto(url + query);
  if (throughMenu) {
    // A first start: past the name prompt, then Free skate in the first park.
    const tap = async (name) => {
      const s = await waitFor(page, (st) => st.widgets && st.widgets[name], name);
      const r = s.widgets[name];
      const x = (r[0] + r[2]) / 2, y = (r[1] + r[3]) / 2;
      // A press and release within one frame is lost on the widgets: hold the button a while.
      if (viewport.hasTouch) await page.touchscreen.tap(x, y); else await page.mouse.click(x, y, { delay: 120 });
    };
    await tap('NameOk');
    await sleep(500);
    await tap('FreeSkate');
  }
  await waitFor(page, (s) => s.park_frames > 10, 'the park');
  // The automatic render scale settles within seconds; a link starts it in the park, the menu
  // path in the menu, so both wait as long before counting.
  await sleep(6000);
  const fps = await rate(page, gameFrames);
  await page.screenshot({ path: path.join(artifacts, shot) });
  const { render_scale: scale, quality = logged } = await page.evaluate(() => window.plankrunnerState());
  await context.close();
  return { fps, scale, quality, problems: problems.slice(0, 3) };
}

const rows = [];
function report(row) {
  row.pacing = pacing.length ? 'unthrottled' : 'vsync';
  rows.push(row);
  console.log(JSON.stringify(row));
}
for (const build of builds) {
  const [label, url] = build.split(/=(.*)/s);
  for (const [width, height] of parts.includes('sizes') ? sizes : []) {
    const viewport = { width, height, deviceScaleFactor: 1 };
    for (const quality of qualities) {
      const g = await game(url, viewport, `?scene=1&quality=${quality}&sound=0`, `${label}-web-q${quality}-${width}x${height}.png`);
      const c = await ceiling(viewport);
      report({ build: label, where: 'web', width, height, quality, fps: g.fps, ceiling: c.fps,
        ratio: Math.round((g.fps / c.fps) * 100) / 100, scale: g.scale, drawnAt: g.quality, problems: g.problems });
    }
  }
  const phone = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
  for (let repeat = 0; parts.includes('phone') && repeat < phoneRepeats; ++repeat) {
    const c = await ceiling(phone);
    for (const [what, query, menu] of [['phone, default settings (menu, Free skate)', '?sound=0', true],
      ['phone, a link (?scene=1)', '?scene=1&sound=0', false]]) {
      const g = await game(url, phone, query, `${label}-web-phone-${menu ? 'menu' : 'link'}.png`, menu);
      report({ build: label, where: what, width: 915, height: 412, dpr: 2.625, fps: g.fps, ceiling: c.fps,
        ratio: Math.round((g.fps / c.fps) * 100) / 100, ceilingSize: c.size, scale: g.scale, drawnAt: g.quality,
        problems: g.problems });
    }
  }
}
fs.writeFileSync(path.join(artifacts, 'web-frame-ratio.json'), JSON.stringify(rows, null, 2) + '\n');
for (const browser of browsers.values()) await browser.close();
for (const profile of profiles) fs.rmSync(profile, { recursive: true, force: true });
