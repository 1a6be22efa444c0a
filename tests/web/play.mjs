// Plays the web game in headless Chromium (WebGL 2 on SwiftShader): the park loads without
// console errors and shows sky above ground, a two-finger touch pops the skater, a name typed
// at the first start survives a reload, a replay linked from the address plays along its
// recorded path, and what a phone player meets: a high pixel ratio with touch, the browser's
// normal autoplay policy, settings and replays kept across a reload, the safe area around a
// notch, thumb-sized controls on every screen, and reloads that get 304 for unchanged files. Screenshots and figures go to the
// artifact folder.
// usage: node play.mjs URL ARTIFACT_FOLDER
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { band, decodePng } from './png.mjs';

const [base, artifacts] = process.argv.slice(2);
if (!base || !artifacts) {
  console.error('usage: node play.mjs URL ARTIFACT_FOLDER');
  process.exit(2);
}
fs.mkdirSync(artifacts, { recursive: true });
const results = [];
const figures = {};
let parkPage = null;  // the park page of the first check, played on by the second
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// PLANKRUNNER_WEB_ONLY=TEXT runs only the checks whose names hold TEXT (while working on one).
const only = process.env.PLANKRUNNER_WEB_ONLY;
async function check(name, body) {
  if (only && !name.includes(only)) return;
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok - ${name}`);
  } catch (e) {
    results.push({ name, ok: false });
    console.log(`not ok - ${name}: ${e.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'plankrunner-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=no-user-gesture-required', '--window-size=1280,720'],
  defaultViewport: { width: 1280, height: 720, hasTouch: true },
});

// A page whose console errors, failed requests and uncaught exceptions are all kept.
async function openPage(context, query) {
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720, hasTouch: true });
  page.problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => page.problems.push(`request failed: ${r.url()}`));
  await page.goto(base + query);
  await page.waitForFunction(() => window.plankrunnerTimings && window.plankrunnerTimings.firstFrame !== undefined,
    { timeout: 90000 });
  return page;
}
const state = (page) => page.evaluate(() => window.plankrunnerState());
// Waits until the game has drawn `count` more frames, so a slow software renderer still sees
// every step of a gesture.
async function waitFrames(page, count) {
  const start = (await state(page)).frame;
  while ((await state(page)).frame < start + count) await sleep(10);
}
const centre = (rect) => ({ x: (rect[0] + rect[2]) / 2, y: (rect[1] + rect[3]) / 2 });

async function waitForState(page, test, what, timeout = 15000) {
  const start = Date.now();
  for (;;) {
    const s = await state(page);
    if (s && test(s)) return s;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

await check('park 1 loads and runs with no console errors', async () => {
  const page = await openPage(browser.defaultBrowserContext(), '?scene=1&quality=0&sound=0');
  await page.waitForFunction(() => window.plankrunnerTimings.firstParkFrame !== undefined, { timeout: 30000 });
  figures.firstParkFrameMs = Math.round(await page.evaluate(() => window.plankrunnerTimings.firstParkFrame));
  figures.transferBytes = await page.evaluate(() => performance.getEntriesByType('navigation')
    .concat(performance.getEntriesByType('resource')).reduce((sum, e) => sum + e.transferSize, 0));
  await sleep(1000);
  const first = await state(page);
  const started = Date.now();
  await sleep(5000);
  const last = await state(page);
  figures.webFps = Math.round(((last.frame - first.frame) / ((Date.now() - started) / 1000)) * 10) / 10;
  const shot = await page.screenshot({ path: path.join(artifacts, 'web-park.png') });
  const image = decodePng(Buffer.from(shot));
  const sky = band(image, 0.02, 0.2), ground = band(image, 0.5, 0.58), whole = band(image, 0, 1);
  expect(whole.spread > 12, `the canvas looks blank (brightness spread ${whole.spread.toFixed(1)})`);
  expect(sky.b > sky.r + 25, `the top of the picture is not sky blue (${JSON.stringify(sky)})`);
  expect(Math.abs(ground.b - ground.r) < 25 && Math.abs(ground.b - sky.b) > 25,
    `the lower middle of the picture is not ground (${JSON.stringify(ground)})`);
  expect(page.problems.length === 0, page.problems.join('; '));
  parkPage = page;
});

await check('a two-finger touch (hold push, pull the tail stick down and let go) pops the skater', async () => {
  const page = parkPage;
  expect(page, 'the park did not load');
  const before = await waitForState(page, (s) => s.grounded === true && s.widgets.PushButton && s.widgets.RightStick,
    'a grounded skater with its touch controls');
  const push = centre(before.widgets.PushButton), stick = centre(before.widgets.RightStick);
  const stickHeight = before.widgets.RightStick[3] - before.widgets.RightStick[1];
  const touch = await page.createCDPSession();
  const send = (type, points) => touch.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const pushFinger = { x: push.x, y: push.y, id: 1 };
  await send('touchStart', [pushFinger]);
  await sleep(1200);
  const rolling = await state(page);
  // Watch every frame from here, so a short hop between two looks is not missed.
  await page.evaluate(() => {
    window.plankrunnerHop = { airborne: false, top: -1e9, tricks: [] };
    const watch = () => {
      const s = window.plankrunnerState();
      if (s && !s.grounded) window.plankrunnerHop.airborne = true;
      if (s && s.pos) window.plankrunnerHop.top = Math.max(window.plankrunnerHop.top, s.pos[1]);
      if (s && s.trick) window.plankrunnerHop.tricks.push(s.trick);
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  await send('touchStart', [pushFinger, { x: stick.x, y: stick.y, id: 2 }]);
  for (let step = 1; step <= 6; ++step) {
    await send('touchMove', [pushFinger, { x: stick.x, y: stick.y + (stickHeight * 0.45 * step) / 6, id: 2 }]);
    await waitFrames(page, 1);
  }
  await waitFrames(page, 6);
  // Both fingers let go together: which finger a partial touchEnd lifts differs between
  // Chromium versions, and the pop must not wait for the test's last event.
  await send('touchEnd', []);
  await sleep(1500);
  const hop = await page.evaluate(() => window.plankrunnerHop);
  await page.screenshot({ path: path.join(artifacts, 'web-after-pop.png') });
  figures.hop = { speedWhilePushing: rolling.speed, top: hop.top, groundY: before.pos[1], tricks: hop.tricks };
  expect(rolling.speed > 0.5, `holding push did not get the skater rolling (speed ${rolling.speed})`);
  expect(hop.airborne, 'the skater never left the ground');
  expect(hop.top > before.pos[1] + 0.08, `the board rose only to ${hop.top} from ${before.pos[1]}`);
  expect(page.problems.length === 0, page.problems.join('; '));
  await page.close();
});

await check('on a desktop browser the keyboard skates: Space pushes, the down arrow pops', async () => {
  const page = await openPage(browser.defaultBrowserContext(), '?scene=1&quality=0&sound=0');
  const before = await waitForState(page, (s) => s.grounded === true && s.park_frames > 10, 'a grounded skater');
  await page.click('#canvas');  // the page takes the keyboard once clicked, as for a player
  await page.keyboard.down('Space');
  await sleep(1000);
  const rolling = await state(page);
  await page.keyboard.up('Space');
  await page.evaluate(() => {
    window.plankrunnerHop = { airborne: false, top: -1e9 };
    const watch = () => {
      const s = window.plankrunnerState();
      if (s && !s.grounded) window.plankrunnerHop.airborne = true;
      if (s && s.pos) window.plankrunnerHop.top = Math.max(window.plankrunnerHop.top, s.pos[1]);
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  await page.keyboard.down('ArrowDown');
  await waitFrames(page, 8);
  await page.keyboard.up('ArrowDown');
  await sleep(1500);
  const hop = await page.evaluate(() => window.plankrunnerHop);
  expect(rolling.speed > 0.5, `holding Space did not get the skater rolling (speed ${rolling.speed})`);
  expect(hop.airborne && hop.top > before.pos[1] + 0.08, `the down arrow did not pop the board (top ${hop.top})`);
  expect(page.problems.length === 0, page.problems.join('; '));
  await page.close();
});

await check('a name typed at the first start and confirmed with Enter survives a reload', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, '?sound=0');
  const prompt = await waitForState(page, (s) => s.widgets.NameField && s.widgets.NameOk, 'the name prompt');
  const field = centre(prompt.widgets.NameField);
  await page.mouse.click(field.x, field.y);
  await sleep(200);
  await page.keyboard.type('Rosa Flip', { delay: 40 });
  await sleep(200);
  await page.screenshot({ path: path.join(artifacts, 'web-name-typed.png') });
  await page.keyboard.press('Enter', { delay: 120 });  // Enter confirms the name, like the button
  const showsName = (s) => Object.values(s.texts).some((text) => text.includes('Rosa Flip'));
  await waitForState(page, showsName, 'the name in the menu');
  await page.waitForFunction(() => !window.Module.plankrunnerPersisting(), { timeout: 10000 });
  await page.reload();
  await page.waitForFunction(() => window.plankrunnerTimings && window.plankrunnerTimings.firstFrame !== undefined,
    { timeout: 90000 });
  const after = await waitForState(page, (s) => s.scene === 0 && s.frame > 30, 'the menu after the reload');
  await page.screenshot({ path: path.join(artifacts, 'web-name-after-reload.png') });
  expect(showsName(after), `after the reload the menu shows ${JSON.stringify(after.texts)}`);
  expect(!after.widgets.NameField, 'the name prompt came back after the reload');
  expect(page.problems.length === 0, page.problems.join('; '));
  await context.close();
});

await check('on a phone, tapping the name field opens the keyboard and what is typed lands in the game', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1170, height: 540, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await page.goto(base + '?sound=0');
  const prompt = await waitForState(page, (s) => s.widgets.NameField && s.widgets.NameOk, 'the name prompt', 90000);
  const field = centre(prompt.widgets.NameField);
  await page.touchscreen.tap(field.x, field.y);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'keyboard', { timeout: 5000 })
    .catch(() => { throw new Error('the hidden keyboard field did not take the focus'); });
  // What a phone's on-screen keyboard sends: text input events, no key codes.
  await page.evaluate(() => {
    const field = document.getElementById('keyboard');
    for (const ch of 'Kim') {
      field.value = ch;
      field.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: ch }));
    }
  });
  await waitFrames(page, 3);
  const ok = centre(prompt.widgets.NameOk);
  await page.touchscreen.tap(ok.x, ok.y);
  const named = await waitForState(page, (s) => Object.values(s.texts).some((t) => t.includes('Kim')), 'the name Kim');
  expect(!named.widgets.NameField, 'the name prompt stayed open');
  await context.close();
});

await check('the park fits phone screens from 16:9 to 21:9, and an upright phone is asked to turn', async () => {
  const context = await browser.createBrowserContext();
  for (const [width, height, name] of [[960, 540, '16x9'], [1170, 540, '19.5x9'], [1260, 540, '21x9']]) {
    const page = await context.newPage();
    await page.setViewport({ width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    page.problems = [];
    page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
    await page.goto(base + '?scene=1&quality=0&sound=0');
    const s = await waitForState(page, (st) => st.park_frames > 10 && st.widgets.RightStick, 'the park', 90000);
    await page.screenshot({ path: path.join(artifacts, `web-park-${name}.png`) });
    for (const [widget, r] of Object.entries(s.widgets))
      expect(r[0] >= 0 && r[1] >= 0 && r[2] <= width && r[3] <= height,
        `${widget} at ${JSON.stringify(r)} leaves the ${width}x${height} screen`);
    const turn = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    expect(turn === 'none', `the turn prompt shows on a landscape ${name} screen`);
    expect(page.problems.length === 0, page.problems.join('; '));
    await page.close();
  }
  const upright = await context.newPage();
  await upright.setViewport({ width: 540, height: 1170, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await upright.goto(base + '?scene=1&quality=0&sound=0');
  await upright.waitForFunction(() => document.getElementById('turn'), { timeout: 30000 });
  const shown = await upright.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  await upright.screenshot({ path: path.join(artifacts, 'web-upright.png') });
  expect(shown === 'flex', 'an upright phone is not asked to turn');
  await context.close();
});

// A replay file's recorded body positions (docs/replays.md: the header, the names, the time
// stamps, then the positions).
function recordedPath(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const frames = view.getUint32(8, true), names = view.getUint16(14, true);
  let at = 16 + 5 * 4 + 32;
  for (let i = 0; i <= names; ++i) at += 2 + view.getUint16(at, true);
  at += frames * 4;
  const points = [];
  for (let i = 0; i < frames; ++i, at += 12)
    points.push([view.getFloat32(at, true), view.getFloat32(at + 4, true), view.getFloat32(at + 8, true)]);
  return points;
}
// How far a point is from the recorded path (its segments between frames).
function offPath(p, path) {
  let best = Infinity;
  for (let i = 0; i + 1 < path.length; ++i) {
    const a = path[i], b = path[i + 1];
    const ab = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const length2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    const t = length2 > 0 ? Math.max(0, Math.min(1, ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1] + (p[2] - a[2]) * ab[2]) / length2)) : 0;
    best = Math.min(best, Math.hypot(p[0] - a[0] - t * ab[0], p[1] - a[1] - t * ab[1], p[2] - a[2] - t * ab[2]));
  }
  return best;
}

await check('a replay linked from the address plays in its park from the start, along its recorded path', async () => {
  const replayFile = process.env.PLANKRUNNER_WATCH_REPLAY;
  expect(replayFile && fs.existsSync(replayFile), 'no recorded replay to watch (PLANKRUNNER_WATCH_REPLAY)');
  const recorded = recordedPath(fs.readFileSync(replayFile));
  const context = await browser.createBrowserContext();
  const page = await openPage(context, '?quality=0&sound=0&replay=' + encodeURIComponent(path.basename(replayFile)));
  const first = await waitForState(page, (s) => s.editor && s.playing, 'the editor playing the replay', 60000);
  expect(first.scene === 1, `the replay opened in scene ${first.scene}, not its park`);
  expect(first.replay_frame <= 2, `playback started at frame ${first.replay_frame}, not the start`);
  const seen = [first.puppet];
  let last = first;
  while (last.playing && seen.length < 400) {
    await sleep(100);
    last = await state(page);
    if (last.puppet) seen.push(last.puppet);
  }
  const worst = Math.max(...seen.map((p) => offPath(p, recorded)));
  const travelled = Math.hypot(...[0, 1, 2].map((k) => seen[seen.length - 1][k] - seen[0][k]));
  figures.watchedReplay = { samples: seen.length, worstOffPathMetres: worst, travelledMetres: travelled };
  expect(travelled > 2, `the puppet moved ${travelled.toFixed(2)} m`);
  expect(worst < 0.25, `the puppet strayed ${worst.toFixed(2)} m from the recorded path`);
  const s = await state(page);
  expect(s.widgets.SkateThisPark, 'no "Skate this park" button');
  expect(page.problems.length === 0, page.problems.join('; '));

  // A file that is not a replay gets the editor's one-line refusal, and the page says it.
  const bad = await context.newPage();
  await bad.goto(base + '?sound=0&replay=index.html');
  await bad.waitForFunction(() => document.getElementById('status').className === 'failed', { timeout: 60000 });
  const line = await bad.evaluate(() => document.getElementById('status-text').textContent);
  expect(/index\.html: is not a replay file/.test(line), `the refusal reads "${line}"`);
  const foreign = await context.newPage();
  await foreign.goto(base + '?sound=0&replay=' + encodeURIComponent('https://example.com/run.pkreplay'));
  const refused = await foreign.evaluate(() => document.getElementById('status-text').textContent);
  expect(/this site/.test(refused), `a replay of another site reads "${refused}"`);
  await context.close();
});

// Taps (touch) or clicks (mouse) the middle of a widget, or the point `at` (0..1 across it).
async function press(page, name, { touch = false, at = 0.5 } = {}) {
  const s = await waitForState(page, (st) => st.widgets[name], `the widget ${name}`);
  const r = s.widgets[name];
  const offset = await page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.left, y: box.top };
  });
  const x = offset.x + r[0] + (r[2] - r[0]) * at, y = offset.y + (r[1] + r[3]) / 2;
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y, { delay: 80 });
  await waitFrames(page, 3);
}
const text = (s, name) => s.texts[name];
async function waitSaved(page) {
  await page.waitForFunction(() => !window.Module.plankrunnerPersisting(), { timeout: 10000 });
}
async function reload(page) {
  await page.reload();
  await page.waitForFunction(() => window.plankrunnerTimings && window.plankrunnerTimings.firstFrame !== undefined,
    { timeout: 90000 });
}

await check('a reload asks again and gets 304 for every unchanged file', async () => {
  for (const file of ['', 'page.js', 'plankrunner.js', 'plankrunner.wasm', 'plankrunner.data']) {
    for (const encoding of ['gzip', 'identity']) {
      const first = await fetch(base + file, { headers: { 'Accept-Encoding': encoding } });
      await first.arrayBuffer();
      const etag = first.headers.get('etag'), modified = first.headers.get('last-modified');
      expect(first.status === 200 && etag && modified, `${file || 'index'} came without validators`);
      const byTag = await fetch(base + file, { headers: { 'Accept-Encoding': encoding, 'If-None-Match': etag } });
      expect(byTag.status === 304, `${file || 'index'} with its ETag answered ${byTag.status}`);
      const byDate = await fetch(base + file, { headers: { 'Accept-Encoding': encoding, 'If-Modified-Since': modified } });
      expect(byDate.status === 304, `${file || 'index'} with its date answered ${byDate.status}`);
      const stale = await fetch(base + file, { headers: { 'Accept-Encoding': encoding, 'If-None-Match': '"old"' } });
      expect(stale.status === 200, `${file || 'index'} with another ETag answered ${stale.status}`);
      await stale.arrayBuffer();
    }
  }
});

await check('settings changed in the browser are kept across a reload (Back, hidden tab, page left)', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, '?sound=0');
  await waitForState(page, (s) => s.widgets.NameField, 'the name prompt');
  await press(page, 'NameField');
  await page.keyboard.type('Kit', { delay: 40 });
  await page.keyboard.press('Enter', { delay: 120 });
  await waitForState(page, (s) => s.widgets.SettingsPage, 'the main menu');
  const popForceAfterReload = async () => {
    await waitSaved(page);
    await reload(page);
    await press(page, 'SettingsPage');
    const s = await waitForState(page, (st) => text(st, 'PopForceText'), 'the settings page');
    return text(s, 'PopForceText');
  };
  const ways = [
    ['Back', 1, async () => press(page, 'Back')],
    ['a hidden tab', 0, async () => page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    })],
    ['leaving the page', 1, async () => page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')))],
  ];
  await press(page, 'SettingsPage');
  for (const [way, end, leave] of ways) {
    // The slider's right end is the highest pop force, its left end the lowest.
    await press(page, 'PopForceSlider', { at: end ? 0.995 : 0.005 });
    const wanted = end ? 'Pop Force: 300' : 'Pop Force: 150';
    await waitForState(page, (s) => text(s, 'PopForceText') === wanted, `${wanted} on the settings page`);
    await leave();
    const kept = await popForceAfterReload();
    expect(kept === wanted, `after ${way} and a reload the settings page shows "${kept}", not "${wanted}"`);
  }
  await page.screenshot({ path: path.join(artifacts, 'web-settings-kept.png') });
  expect(page.problems.length === 0, page.problems.join('; '));
  await context.close();
});

await check('a replay saved in the browser is kept across a reload and offered for download', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, '?scene=1&quality=0&sound=0');
  await waitForState(page, (s) => s.park_frames > 60 && s.widgets.Pause, 'a park with some recording');
  await press(page, 'Pause');
  await press(page, 'ReplayEditor');
  await press(page, 'SaveReplay');
  const saved = await waitForState(page, (s) => /^Saved /.test(text(s, 'EditorMessage') || ''), 'the saved message');
  const name = text(saved, 'EditorMessage').slice('Saved '.length);
  await page.waitForSelector('#download', { visible: true, timeout: 5000 })
    .catch(() => { throw new Error('no download was offered for the saved replay'); });
  const offered = await page.evaluate(async () => {
    const link = document.getElementById('download');
    return { name: link.download, size: (await (await fetch(link.href)).arrayBuffer()).byteLength };
  });
  await page.screenshot({ path: path.join(artifacts, 'web-replay-saved.png') });
  expect(offered.name === name, `the download is named ${offered.name}, the saved replay ${name}`);
  await waitSaved(page);
  await reload(page);
  const kept = await page.evaluate((file) => {
    const FS = window.Module.FS;
    const folder = '/save/Plankrunner/Replays';
    const names = FS.analyzePath(folder).exists ? FS.readdir(folder) : [];
    return { names, size: names.includes(file) ? FS.stat(folder + '/' + file).size : -1 };
  }, name);
  expect(kept.size > 0, `after a reload the browser's replay folder holds ${JSON.stringify(kept.names)}, not ${name}`);
  expect(kept.size === offered.size, `the download has ${offered.size} bytes, the kept file ${kept.size}`);
  expect(page.problems.length === 0, page.problems.join('; '));
  await context.close();
});

await check('with a notch and a home indicator (safe-area insets) every widget stays in the safe area', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const [width, height] = [844, 390];
  const insets = { top: 0, left: 47, right: 47, bottom: 21 };  // a notched phone held sideways
  await page.setViewport({ width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
  for (const [query, ready] of [['?scene=1&quality=0&sound=0', (s) => s.park_frames > 10 && s.widgets.Pause],
    ['?sound=0', (s) => s.widgets.NameOk]]) {
    await page.goto(base + query);
    const s = await waitForState(page, ready, `the page ${query}`, 90000);
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
    await page.screenshot({ path: path.join(artifacts, `web-safe-area${query.includes('scene') ? '-park' : '-menu'}.png`) });
    const safe = { left: insets.left, top: insets.top, right: width - insets.right, bottom: height - insets.bottom };
    for (const [widget, r] of Object.entries(s.widgets)) {
      if (/Shade|Backdrop|Drag/.test(widget)) continue;  // full-screen shades and drag areas
      const [l, t, rr, b] = [r[0] + box.left, r[1] + box.top, r[2] + box.left, r[3] + box.top];
      expect(l >= safe.left - 0.5 && t >= safe.top - 0.5 && rr <= safe.right + 0.5 && b <= safe.bottom + 0.5,
        `${widget} at ${JSON.stringify([l, t, rr, b].map(Math.round))} leaves the safe area ${JSON.stringify(safe)}`);
    }
  }
  expect(page.problems.length === 0, page.problems.join('; '));
  await context.close();
});

await check('on a phone at pixel ratio 2.6 with the normal autoplay policy the first tap starts the sound', async () => {
  // A browser as a player has it: sound waits for a gesture that carries user activation.
  const phoneProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'plankrunner-phone-'));
  const phone = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: phoneProfile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=document-user-activation-required'],
  });
  try {
    const page = await phone.newPage();
    await page.setViewport({ width: 915, height: 412, hasTouch: true, isMobile: true, deviceScaleFactor: 2.6 });
    page.problems = [];
    page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
    page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
    // Puppeteer's own evaluate counts as a user gesture: this page is read without one.
    const cdp = await page.createCDPSession();
    const look = async (expression) => (await cdp.send('Runtime.evaluate',
      { expression, returnByValue: true, userGesture: false })).result.value;
    await page.goto(base + '?scene=1&quality=0');
    let s = null;
    for (const start = Date.now(); !(s && s.park_frames > 10 && s.widgets.PushButton); await sleep(200)) {
      expect(Date.now() - start < 90000, 'timed out waiting for the park');
      s = await look('window.plankrunnerState && window.plankrunnerState()');
    }
    const sound = () => look('window.Module.plankrunnerSoundState()');
    const before = await sound();
    const activated = await look('navigator.userActivation.hasBeenActive');
    expect(before === 'suspended' && !activated,
      `before any tap the sound is ${before}, activation ${activated} (the autoplay policy is not in force)`);
    const shot = decodePng(Buffer.from(await page.screenshot({ path: path.join(artifacts, 'web-phone-2.6.png') })));
    const sky = band(shot, 0.02, 0.2);
    expect(sky.b > sky.r + 25, `at pixel ratio 2.6 the top of the picture is not sky blue (${JSON.stringify(sky)})`);
    // A turn button stands out from the concrete: a rim darker and a line lighter than the
    // ground just above it.
    const luma = (x, y) => {
      const i = (y * shot.width + x) * 4;
      return 0.3 * shot.pixels[i] + 0.59 * shot.pixels[i + 1] + 0.11 * shot.pixels[i + 2];
    };
    const [l, t, r, b] = s.widgets.LeftButton.map((v) => Math.round(v * 2.6));
    let darkest = 255, lightest = 0;
    for (let y = t; y < b; ++y)
      for (let x = l; x < r; ++x) {
        darkest = Math.min(darkest, luma(x, y));
        lightest = Math.max(lightest, luma(x, y));
      }
    const above = [];
    for (let y = t - 30; y < t - 10; ++y) for (let x = l; x < r; ++x) above.push(luma(x, y));
    above.sort((p, q) => p - q);
    const ground = above[above.length >> 1];
    figures.phoneTurnButton = { darkest, lightest, ground };
    expect(darkest < ground - 50 && lightest > Math.min(ground + 25, 235),
      `the turn button ranges ${darkest.toFixed(0)}..${lightest.toFixed(0)} on ground ${ground.toFixed(0)}`);
    // One tap on the park, away from the controls: touchstart carries no activation, touchend does.
    await page.touchscreen.tap(457, 120);
    let after = await sound();
    for (const start = Date.now(); after !== 'running' && Date.now() - start < 5000; await sleep(100)) after = await sound();
    expect(after === 'running', `after the first tap the sound is ${after}`);
    expect(page.problems.length === 0, page.problems.join('; '));
  } finally {
    await phone.close();
    fs.rmSync(phoneProfile, { recursive: true, force: true });
  }
});

await check('on a phone every widget a thumb presses is at least 44 CSS pixels, held either way', async () => {
  const phones = [['landscape', { width: 915, height: 412, deviceScaleFactor: 2.625 }],
    ['upright', { width: 390, height: 844, deviceScaleFactor: 3 }]];
  for (const [shape, viewport] of phones) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ ...viewport, hasTouch: true, isMobile: true });
    page.problems = [];
    page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
    page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
    // Looks at the screen once `ready` holds: every pressable widget a thumb wide and high.
    const measure = async (screen, ready) => {
      const s = await waitForState(page, ready, `the ${screen} held ${shape}`, 90000);
      await waitFrames(page, 3);
      await page.screenshot({ path: path.join(artifacts, `web-thumbs-${shape}-${screen}.png`) });
      expect(s.pressable.length > 0, `the ${screen} held ${shape} reports nothing pressable`);
      for (const name of s.pressable) {
        const r = s.widgets[name], w = r[2] - r[0], h = r[3] - r[1];
        expect(w >= 43.5 && h >= 43.5,
          `held ${shape}, ${name} on the ${screen} is ${w.toFixed(1)}x${h.toFixed(1)} CSS pixels`);
      }
    };
    // Each page load asks an upright phone to turn; a player who plays upright says so, or the
    // prompt lies over the game and takes the presses meant for it.
    const open = async (query) => {
      await page.goto(base + query);
      if (shape !== 'upright') return;
      await page.waitForFunction(() => document.getElementById('turn-anyway'), { timeout: 30000 });
      await page.evaluate(() => document.getElementById('turn-anyway').click());
    };
    await open('?sound=0');
    await measure('name prompt', (s) => s.widgets.NameOk);
    // Pressed with the mouse, held over a frame boundary as the widgets need (a tap's touch
    // start and end can land in one frame on the software renderer).
    await press(page, 'NameOk');
    await measure('main page', (s) => s.widgets.FreeSkate && s.widgets.PrevMap);
    for (const [pageButton, ready] of [['SettingsPage', 'PopForceSlider'], ['CustomizePage', 'Deck list'],
      ['GoalsPage', 'GoalsNextPark']]) {
      await press(page, pageButton);
      await measure(pageButton, (s) => s.widgets[ready] && s.widgets.Back);
      await press(page, 'Back');
      await waitForState(page, (s) => s.widgets.FreeSkate, 'the main page again');
    }
    await open('?scene=1&quality=0&sound=0');
    await measure('park', (s) => s.park_frames > 60 && s.widgets.Pause && s.widgets.PushButton);
    await press(page, 'Pause');
    await measure('pause menu', (s) => s.widgets.ReplayEditor);
    await press(page, 'ReplayEditor');
    await measure('replay editor', (s) => s.widgets.Timeline && s.widgets.SaveReplay);
    expect(page.problems.length === 0, page.problems.join('; '));
    await context.close();
  }
});

// Sky above ground across the whole width (a black or partly drawn scene fails), and the park's
// own colours: the rider's dark blue shirt and the red of the board and the rails.
function checkParkPicture(image, what) {
  // The median of each channel, so a coin or a widget in the patch does not colour it.
  const median = (x0, x1, y0, y1) => {
    const channels = [[], [], []];
    for (let y = Math.floor(y0 * image.height); y < Math.floor(y1 * image.height); y += 2)
      for (let x = Math.floor(x0 * image.width); x < Math.floor(x1 * image.width); x += 2) {
        const i = (y * image.width + x) * 4;
        for (let c = 0; c < 3; ++c) channels[c].push(image.pixels[i + c]);
      }
    const [r, g, b] = channels.map((v) => v.sort((p, q) => p - q)[v.length >> 1]);
    return { r, g, b };
  };
  for (const [x0, x1, side] of [[0.02, 0.3, 'left'], [0.7, 0.98, 'right']]) {
    const sky = median(x0, x1, 0.02, 0.2), ground = median(x0, x1, 0.5, 0.56);
    expect(sky.b > sky.r + 25, `${what}: the top ${side} is not sky blue (${JSON.stringify(sky)})`);
    expect(Math.abs(ground.b - ground.r) < 25 && Math.abs(ground.b - sky.b) > 25,
      `${what}: the ${side} of the lower middle is not ground (${JSON.stringify(ground)})`);
  }
  let shirt = 0, red = 0;
  for (let i = 0; i < image.pixels.length; i += 4) {
    const r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
    if (r < 90 && b > r + 70 && b > g + 30) ++shirt;
    if (r > 140 && g < 100 && b < 100) ++red;
  }
  expect(shirt > 300 && red > 40, `${what}: the rider's blue (${shirt} pixels) or the red (${red}) is missing`);
}

await check('every quality level, and the default settings from the menu, draw the park in WebGL 2', async () => {
  // [what, address, through the menu, the level it must draw at]: a first visit by a link
  // draws at the same level as a first start through the menu.
  const cases = [0, 1, 2].map((q) => [`quality ${q}`, `?scene=1&quality=${q}&sound=0`, false, q]);
  cases.push(['a link without a quality', '?scene=1&sound=0', false, 0],
    ['the menu with the default settings', '?sound=0', true, 0]);
  // A phone's canvas has no depth buffer (its scene is drawn smaller and scaled up); at the full
  // render scale the scene still goes through a target of its own.
  const phone = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
  cases.push(['a phone at the full render scale', '?scene=1&quality=0&scale=1&sound=0', false, 0, phone]);
  for (const [what, query, throughMenu, level, viewport] of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport || { width: 1280, height: 720, hasTouch: true });
    const problems = [];
    page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text()); });
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(base + query);
    if (throughMenu) {
      // The widgets of this version see a button only if it is held over a frame boundary: a
      // click whose press and release land in one frame is lost, so press() holds it.
      await waitForState(page, (s) => s.widgets.NameOk, 'the name prompt', 90000);
      await waitFrames(page, 3);
      await press(page, 'NameOk');
      await waitForState(page, (s) => s.widgets.FreeSkate && s.widgets.SkateparkImg, 'the main menu', 90000);
      await waitFrames(page, 5);
      await page.screenshot({ path: path.join(artifacts, 'web-menu-default.png') });
      await press(page, 'FreeSkate');
    }
    const drawn = await waitForState(page, (s) => s.park_frames > 20, `the park at ${what}`, 90000);
    expect(drawn.quality === level, `${what}: the park draws at quality ${drawn.quality}, not ${level}`);
    if (query.includes('scale=1')) expect(drawn.render_scale === 1, `${what}: the scene is drawn at ${drawn.render_scale}`);
    if (viewport) {  // a canvas of two pixels per CSS pixel on the 2.6 screen
      const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      expect(size[0] === 1830 && size[1] === 824, `${what}: the canvas is ${size.join(' x ')}`);
    }
    const name = `web-park-${what.replace(/[^a-z0-9]+/g, '-')}.png`;
    const image = decodePng(Buffer.from(await page.screenshot({ path: path.join(artifacts, name) })));
    checkParkPicture(image, what);
    expect(problems.length === 0, `${what}: ${problems.join('; ')}`);
    await context.close();
  }
});

fs.writeFileSync(path.join(artifacts, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log(`figures: ${JSON.stringify(figures)}`);
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
