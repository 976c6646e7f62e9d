// The browser build's figures: what is downloaded before the first frame (raw and gzip), the
// time from the address to an interactive "Main" in headless Chromium on 127.0.0.1, and the
// engine's frame time on the "Game" screen (the work of one browser frame, median and p95).
//   node page_bench.mjs URL SITE_DIR [RUNS]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, loadPage, waitForConsole } from './browser.mjs';

const [url, site, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.floor(values.length * p)];

let raw = 0;
let compressed = 0;
for (const name of ['index.html', 'tallino.js', 'tallino.wasm', 'tallino.data']) {
  const bytes = readFileSync(join(site, name));
  raw += bytes.length;
  compressed += gzipSync(bytes, { level: 9 }).length;
  console.log(`${name}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzip`);
}
console.log(`download before the first frame: ${(raw / 1e6).toFixed(2)} MB, ` +
            `${(compressed / 1e6).toFixed(2)} MB gzip`);

const browser = await launch();
try {
  const loads = [];
  for (let run = 0; run < runs; ++run) {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    const page = await context.newPage();
    const mainShown = waitForConsole(page, "[BeforeLoad] name='Main'", 120000);
    const start = Date.now();
    await page.goto(`${url}?no-first-game=1`);
    await mainShown;
    // Interactive: the frame after the load has been drawn.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    loads.push((Date.now() - start) / 1000);
    await context.close();
  }
  console.log(`load to interactive Main: median ${median(loads).toFixed(2)} s ` +
              `(${loads.map((s) => s.toFixed(2)).join(', ')})`);

  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  const playing = waitForConsole(page, 'EquationSolver: equation solved', 300000);
  await loadPage(page, `${url}?bot=train&level=2&seed=17`);
  await playing;
  const frames = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    let begun = 0;
    Module.preMainLoop = () => { begun = performance.now(); };
    Module.postMainLoop = () => {
      times.push(performance.now() - begun);
      if (times.length === 600) resolve(times);
    };
  }));
  console.log(`Game frame: median ${median(frames).toFixed(2)} ms, ` +
              `p95 ${percentile(frames, 0.95).toFixed(2)} ms over ${frames.length} frames`);
  await context.close();
} finally {
  await browser.close();
}
