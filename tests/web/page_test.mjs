// The browser build in a real browser: headless Chromium (the system's, driven by Playwright)
// loads the served page, the page's bot plays a training round on the virtual clock and puts its
// line in the title; a reload finds the preferences the round wrote; screenshots of the main
// screen on a phone (360x640) and of a round on a desktop (1920x1080).
//   node page_test.mjs URL SHOTS_DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, loadPage, settledScreenshot, waitForConsole } from './browser.mjs';

const [url, shots] = process.argv.slice(2);
const LEVEL = 1;
const ROUND_MS = 10 * 60 * 1000;  // a loaded 2-core machine
mkdirSync(shots, { recursive: true });

function fail(message) {
  console.error('page_test: ' + message);
  process.exit(1);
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
