// The browser build in a real browser: headless Chromium (the system's, driven by Playwright)
// loads the served page, the page's bot plays a training round on the virtual clock and puts its
// line in the title; a reload finds the preferences the round wrote; the browser's language is
// the game's; a tap, a click and the back key move through the screens; screenshots of the main screen on a phone (360x640) and of a
// round on a desktop (1920x1080).
//   node page_test.mjs URL SHOTS_DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { launch, loadPage, settledScreenshot, waitForConsole } from './browser.mjs';

const [url, shots] = process.argv.slice(2);
const LEVEL = 1;
const ROUND_MS = 10 * 60 * 1000;  // a loaded 2-core machine
mkdirSync(shots, { recursive: true });

function fail(message) {
  console.error('page_test: ' + message);
  process.exit(1);
}

// The mean of red, green and blue at one point of the page, from a one-pixel screenshot.
async function brightness(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  let at = 8;
  const chunks = [];
  let colour = 2;
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IHDR') colour = png[at + 8 + 9];
    if (type === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const row = inflateSync(Buffer.concat(chunks));  // the filter byte, then the pixel
  if (colour !== 2 && colour !== 6) fail('unexpected PNG colour type ' + colour);
  return (row[1] + row[2] + row[3]) / 3;
}

// Polls `check` until it holds or `timeout` ms pass.
async function waitUntil(check, timeout) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    if (await check()) return true;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  return false;
}

// The value of a key in a copy of the page's preferences, read by sqlite3.
async function storedPreference(page, key) {
  const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/data/prefs.db')));
  const file = join(mkdtempSync(join(tmpdir(), 'tallino-web-')), 'prefs.db');
  writeFileSync(file, Buffer.from(bytes));
  return execFileSync('sqlite3', [file, `SELECT value FROM prefs WHERE key = '${key}'`]).toString().trim();
}

const browser = await launch();
try {
  // A training round by the page's bot, on a phone-sized page.
  const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 });
  const page = await phone.newPage();
  await loadPage(page, `${url}?bot=train&level=${LEVEL}&fast=1&seed=17`);
  // The title changes once: to the bot's line, or to why the game ended without one.
  await page.waitForFunction(() => document.title !== 'Tallino', null, { timeout: ROUND_MS });
  const title = await page.title();
  const line = /^level (\d+), games solved (\d+), score (\d+)$/.exec(title);
  if (!line) fail(`the title is not the bot's line: "${title}"`);
  if (Number(line[1]) !== LEVEL) fail(`the bot played level ${line[1]}, not ${LEVEL}`);
  if (Number(line[2]) < 1) fail(`the bot solved no game: "${title}"`);
  console.log('bot: ' + title);

  // Everything the round wrote is in IndexedDB before the reload.
  await page.waitForFunction(() => Module.tallinoSaved > 0 && Module.tallinoStorageIdle(), null,
                             { timeout: 60000 });
  // The player's id is made on the first start and kept: a game that finds none makes a new one.
  const id = await storedPreference(page, 'playerId');
  if (id === '') fail('no player id was stored');

  // A reload starts the game on the saved data; the main screen on the phone.
  const mainShown = waitForConsole(page, "[BeforeLoad] name='Main'", ROUND_MS);
  await loadPage(page, url);
  await mainShown;
  const reloaded = await storedPreference(page, 'playerId');
  if (reloaded !== id) fail(`after the reload the player id is "${reloaded}", not ${id}`);
  console.log('reload: player id ' + reloaded + ' kept');
  await settledScreenshot(page, join(shots, 'web-main-360x640.png'));
  await phone.close();

  // A player's own input on an Italian touch screen the page's size: the browser's language is
  // the game's; a tap on "Student" opens the mode screen, a mouse click on "Training" the round,
  // and the back key (Escape) asks to leave it.
  const tablet = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true,
                                            locale: 'it-IT' });
  const player = await tablet.newPage();
  const italian = waitForConsole(player, 'lang/ITALIAN.json', ROUND_MS);
  // Taps land once the page turn has ended: a screenshot that stays the same says so.
  const scratch = join(mkdtempSync(join(tmpdir(), 'tallino-web-')), 'settle.png');
  const ready = waitForConsole(player, "[BeforeLoad] name='Main'", ROUND_MS);
  await loadPage(player, `${url}?no-first-game=1`);
  await italian;
  await ready;
  await settledScreenshot(player, scratch);
  const modes = waitForConsole(player, "[BeforeLoad] name='Select'", 60000);
  await player.touchscreen.tap(270, 440);
  await modes;
  await settledScreenshot(player, scratch);
  const round = waitForConsole(player, "[BeforeLoad] name='Game'", 60000);
  await player.mouse.click(270, 290);
  await round;
  // The question dims the page: the paper's corner turns from near white to grey.
  const corner = () => brightness(player, 20, 20);
  // Bright once the page turn into the round has passed the corner.
  if (!(await waitUntil(async () => (await corner()) >= 200, 60000))) {
    fail('the round\'s paper is not bright before the back key');
  }
  await player.keyboard.press('Escape');
  const dimmed = await waitUntil(async () => (await corner()) < 200, 60000);
  if (!dimmed) fail('the back key did not bring up the question');
  await tablet.close();

  // A round on the real clock on a wide desktop window: the page letterboxed in the middle.
  const desktop = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const wide = await desktop.newPage();
  const solved = waitForConsole(wide, 'EquationSolver: equation solved', ROUND_MS);
  await loadPage(wide, `${url}?bot=train&level=2&seed=17`);
  await solved;
  await wide.screenshot({ path: join(shots, 'web-game-1920x1080.png') });
  await desktop.close();
} finally {
  await browser.close();
}
console.log('page_test: passed');
