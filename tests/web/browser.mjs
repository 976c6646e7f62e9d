// Headless Chromium for the browser tests: the system's browser (CHROMIUM, else chromium on
// PATH), with the flags a machine without the outside network needs.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString().trim();
}

export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// Opens the address and waits until the game's module runs (the loading sheet is gone).
export async function loadPage(page, url) {
  if (!page.tallinoLogged) {
    page.tallinoLogged = true;
    page.on('pageerror', (error) => console.error('page error: ' + error.message));
  }
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'),
                             null, { timeout: 120000 });
}

// Resolves once the page logs a line containing `text`.
export function waitForConsole(page, text, timeout) {
  return page.waitForEvent('console', { predicate: (message) => message.text().includes(text), timeout });
}

// A screenshot once two in a row are the same: page turns and pops have ended.
export async function settledScreenshot(page, file) {
  let previous = null;
  for (let attempt = 0; attempt < 120; ++attempt) {
    await page.screenshot({ path: file });
    const current = readFileSync(file);
    if (previous !== null && current.equals(previous)) return;
    previous = current;
    await page.waitForTimeout(250);
  }
}
