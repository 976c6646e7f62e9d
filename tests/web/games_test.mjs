// The page plays against the shared games service of a real tallino-server, as the desktop game
// does: the page's bot signs in with the name its address gives, plays a ranked training round of
// level 0 dealt by the server, and the server's own high-score board, read over HTTP, lists it.
// The server answers the page's origin only through --cors-origin. A reload finds the account
// the round made, kept in IndexedDB, and the server still knows its token.
//   node games_test.mjs URL TALLINO_SERVER CONFIG
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, loadPage } from './browser.mjs';

const [url, serverProgram, fixture] = process.argv.slice(2);
const NAME = 'Ada Web';  // a blank, sent encoded in the address
const ROUND_MS = 10 * 60 * 1000;  // a real-time round on a loaded 2-core machine

// What the page logs when it can't play ranked: the test fails at once rather than at its end.
const TROUBLE =
  /blocked by CORS|not ranked|Sign-in failed|Games service: .*(refused|not delivered|can't be)/;

// Thrown, so that the browser and the server are stopped on the way out.
function fail(message) {
  throw new Error(message);
}

// The server on free ports, its rounds of level 0 short; resolves with its HTTP port.
function startServer() {
  const folder = mkdtempSync(join(tmpdir(), 'tallino-web-games-'));
  const config = JSON.parse(readFileSync(fixture, 'utf8'));
  config.Level0_duration = 15;
  writeFileSync(join(folder, 'config.json'), JSON.stringify(config));
  const origin = new URL(url).origin;
  const server = spawn(serverProgram, ['--port', '0', '--http-port', '0', '--config',
                                       join(folder, 'config.json'), '--db',
                                       join(folder, 'games.db'), '--cors-origin', origin],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + log)), 60000);
    const read = (chunk) => {
      log += chunk;
      const http = /HTTP on [0-9.]+:(\d+)/.exec(log);
      if (http) {
        clearTimeout(timer);
        resolve({ server, httpPort: http[1] });
      }
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('exit', (code) => reject(new Error(`the server exited (${code}): ${log}`)));
  });
}

// The level-0 high-score board as the server serves it (with a player's token: its own row too).
async function board(base, token) {
  const headers = token ? { Authorization: 'Bearer ' + token } : {};
  const answer = await fetch(`${base}/v1/boards/high-score?level=0`, { headers });
  if (answer.status !== 200) fail(`the board answered ${answer.status}: ${await answer.text()}`);
  return answer.json();
}

// Polls `check` until it gives a value or `timeout` ms pass.
async function waitFor(check, timeout) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const value = await check();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  return null;
}

const { server, httpPort } = await startServer();
const base = `http://127.0.0.1:${httpPort}`;
const browser = await launch();
try {
  const page = await browser.newPage();
  const trouble = [];
  page.on('console', (message) => {
    if (TROUBLE.test(message.text())) trouble.push(message.text());
  });
  const untroubled = () => {
    if (trouble.length > 0) fail('the page logged: ' + trouble.join(' | '));
  };
  await loadPage(page, `${url}?bot=train&level=0&bot-delay=0.2` +
                       `&games-url=${encodeURIComponent(base)}&name=${encodeURIComponent(NAME)}`);
  await waitFor(async () => {
    untroubled();
    return (await page.title()) !== 'Tallino';
  }, ROUND_MS);
  const title = await page.title();
  console.log('bot: ' + title);
  const line = /^level 0, games solved (\d+), score (\d+)$/.exec(title);
  if (!line) fail(`the title is not the bot's line: "${title}"`);
  if (Number(line[1]) < 1) fail(`the bot solved no game: "${title}"`);

  // The result reaches the server at the round's time-out; the board lists it once ranked.
  const ranked = await waitFor(async () => {
    untroubled();
    return (await board(base)).entries.find((row) => row.name === NAME);
  }, ROUND_MS);
  if (!ranked) fail(`the board never listed ${NAME}: ${JSON.stringify(await board(base))}`);
  if (ranked.score !== Number(line[2])) {
    fail(`the board holds ${ranked.score} for ${NAME}, the page scored ${line[2]}`);
  }
  console.log(`board: ${NAME} rank ${ranked.rank}, score ${ranked.score}`);

  // The account is in IndexedDB: a reload reads it back, and its token is the player's.
  await page.waitForFunction(() => Module.tallinoStorageIdle(), null, { timeout: 60000 });
  await loadPage(page, url);
  const account = JSON.parse(await page.evaluate(
    () => new TextDecoder().decode(Module.FS.readFile('/data/games-account.json'))));
  if (account.name !== NAME || account.url !== base) {
    fail(`the reloaded account is ${account.name} of ${account.url}`);
  }
  const own = await board(base, account.token);
  if (!own.me || own.me.name !== NAME) {
    fail('the stored token is not the player\'s: ' + JSON.stringify(own.me));
  }
  console.log('games_test: passed');
} catch (error) {
  console.error('games_test: ' + error.message);
  process.exitCode = 1;
} finally {
  await browser.close();
  server.kill('SIGTERM');
}
