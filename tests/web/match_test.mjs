// A browser player and a desktop player meet in a random match through the real tallino-server:
// the page's bot over the server's WebSocket door, the native bot over ENet. Both finish the
// match's 30 games and each saw the other's score.
//   node match_test.mjs URL TALLINO TALLINO_SERVER
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, loadPage } from './browser.mjs';

const [url, program, serverProgram] = process.argv.slice(2);
const LEVEL = 0;
const MATCH_MS = 10 * 60 * 1000;  // two real-time players on a loaded 2-core machine
const LINE = /^level (\d+), games solved (\d+), score (\d+), opponent (\d+), winner (you|opponent)/;

function fail(message) {
  console.error('match_test: ' + message);
  process.exit(1);
}

// Starts the server on free ports and resolves with them once it says where it listens.
function startServer() {
  const server = spawn(serverProgram, ['--port', '0', '--http-port', '0', '--ws-port', '0'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + log)), 60000);
    const read = (chunk) => {
      log += chunk;
      const ws = /WebSocket sessions on [0-9.]+:(\d+)/.exec(log);
      const udp = /listening on [0-9.]+:(\d+)/.exec(log);
      if (ws && udp) {
        clearTimeout(timer);
        resolve({ server, webSocketPort: ws[1], udpPort: udp[1] });
      }
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('exit', (code) => reject(new Error(`the server exited (${code}): ${log}`)));
  });
}

// The native bot's run: resolves with its exit code and what it printed.
function nativeBot(udpPort) {
  const data = mkdtempSync(join(tmpdir(), 'tallino-native-'));
  // It waits as long as the page may take to load on a loaded machine.
  const bot = spawn(program, ['--headless', '--bot', '--bot-delay', '0.1', '--mode', 'match',
                              '--level', String(LEVEL), '--bot-wait', '600', '--data-dir', data,
                              '--server', `127.0.0.1:${udpPort}`],
                    { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  bot.stdout.on('data', (chunk) => { out += chunk; });
  bot.stderr.on('data', (chunk) => { err += chunk; });
  return new Promise((resolve) => bot.on('exit', (code) => resolve({ code, out, err })));
}

const { server, webSocketPort, udpPort } = await startServer();
const browser = await launch();
try {
  const native = nativeBot(udpPort);
  const page = await browser.newPage();
  await loadPage(page, `${url}?bot=match&level=${LEVEL}&bot-delay=0.1` +
                       `&server=127.0.0.1:${webSocketPort}`);
  await page.waitForFunction(() => document.title !== 'Tallino', null, { timeout: MATCH_MS });
  const title = await page.title();
  const desktop = await native;
  console.log('browser: ' + title);
  console.log('native: ' + desktop.out.trim());
  if (desktop.code !== 0) fail(`the native bot exited ${desktop.code}: ${desktop.err.slice(-2000)}`);
  const inPage = LINE.exec(title);
  const onDesktop = LINE.exec(desktop.out.trim());
  if (!inPage) fail(`the page's title is not a match line: "${title}"`);
  if (!onDesktop) fail(`the native bot's line is not a match line: "${desktop.out}"`);
  for (const line of [inPage, onDesktop]) {
    if (Number(line[1]) !== LEVEL) fail(`a bot played level ${line[1]}`);
    if (Number(line[2]) !== 30) fail(`a bot played ${line[2]} games, not the match's 30`);
    if (Number(line[4]) <= 0) fail('a bot never saw its opponent score');
  }
  // What each saw of the other never exceeds where the other ended.
  if (Number(inPage[4]) > Number(onDesktop[3])) fail('the page saw more than the desktop scored');
  if (Number(onDesktop[4]) > Number(inPage[3])) fail('the desktop saw more than the page scored');
} finally {
  await browser.close();
  server.kill('SIGTERM');
}
console.log('match_test: passed');
