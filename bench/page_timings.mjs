// Browser timings of the pallomir page in headless Chromium (run on demand, not a test):
//   1. page ready: navigation to the load event, and to the first chart drawn, cold and warm cache;
//   2. an upload of a large CSV: from choosing the file to the column choices, and the longest
//      main-thread block meanwhile.
// Usage: node bench/page_timings.mjs PALLOMIR_TEST_SERVER CSV_FILE [RUNS] [upload|page]
//   (upload or page: only that half; with both, the upload runs at most 3 times)
import { statSync } from 'node:fs';
import { basename } from 'node:path';
import { launchChromium, startTestServer } from './browser_session.mjs';
import { cpuOfChildren } from './process_cpu.mjs';

const [serverBinary, csvFile, runsText, only] = process.argv.slice(2);
if (!serverBinary || !csvFile) {
  console.error('usage: node bench/page_timings.mjs PALLOMIR_TEST_SERVER CSV_FILE [RUNS]');
  process.exit(2);
}
const runs = Number(runsText || 5);

const { server, baseUrl } = await startTestServer(serverBinary);
const browser = await launchChromium();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const format = (values) => `median ${median(values).toFixed(0)} ms (${values.map((v) => v.toFixed(0)).join(', ')})`;

async function pageReady(context) {
  const page = await context.newPage();
  await page.goto(baseUrl);
  const figures = await page.evaluate(async () => {
    await window.pallomir.idle();
    const navigation = performance.getEntriesByType('navigation')[0];
    return { load: navigation.loadEventEnd, ready: performance.now() };
  });
  await page.close();
  return figures;
}

try {
  if (only !== 'upload') await pageTimings();
  if (only !== 'page') await uploadTimings();
} finally {
  await browser.close();
  server.kill();
}

async function pageTimings() {
  const cold = { load: [], ready: [] };
  const warm = { load: [], ready: [] };
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    for (const [target, figures] of [[cold, await pageReady(context)], [warm, await pageReady(context)]]) {
      target.load.push(figures.load);
      target.ready.push(figures.ready);
    }
    await context.close();
  }
  console.log(`page load event, cold cache:   ${format(cold.load)}`);
  console.log(`page load event, warm cache:   ${format(warm.load)}`);
  console.log(`first chart drawn, cold cache: ${format(cold.ready)}`);
  console.log(`first chart drawn, warm cache: ${format(warm.ready)}`);
}

async function uploadTimings() {
  const megabytes = (statSync(csvFile).size / 1e6).toFixed(0);
  const choices = [];
  const blocks = [];
  const phases = { reading: [], sending: [], server: [] };
  const cpus = [];
  for (let run = 0; run < (only === 'upload' ? runs : Math.min(runs, 3)); run++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    if (process.env.WORKER_OVERRIDE) {
      const text = (await import('node:fs')).readFileSync(process.env.WORKER_OVERRIDE, 'utf8');
      await page.route('**/upload-worker.*', (route) => route.fulfill({ contentType: 'text/javascript', body: text }));
    }
    await page.goto(baseUrl);
    // The page settles first (the chart library runs after the load event), so that only
    // the upload's own work is timed.
    await page.evaluate(() => window.pallomir.idle());
    await page.evaluate(() => {
      const input = document.querySelector('#upload-data input[type=file]');
      const status = document.getElementById('uploaded-filename');
      window.uploadTiming = { longest: 0 };
      // Long tasks (50 ms and more) while the upload runs; the first is counted from the choice.
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          if (window.uploadTiming.chosen !== undefined && entry.startTime >= window.uploadTiming.chosen) {
            window.uploadTiming.longest = Math.max(window.uploadTiming.longest, entry.duration);
          }
        }
      }).observe({ type: 'longtask' });
      input.addEventListener('change', () => { window.uploadTiming.chosen = performance.now(); }, { capture: true });
      // When each phase shown on the upload area starts: reading, sending, server processing.
      const caption = document.querySelector('#upload-data .upload-progress-text');
      window.uploadTiming.phases = {};
      new MutationObserver(() => {
        const phase = caption.textContent.split(':')[0].replace('…', '');
        if (phase && !(phase in window.uploadTiming.phases)) window.uploadTiming.phases[phase] = performance.now();
      }).observe(caption, { childList: true, characterData: true, subtree: true });
      new MutationObserver(() => {
        if (status.textContent.startsWith('Загружен') || status.textContent.startsWith('Ошибка')) {
          window.uploadTiming.answered = performance.now();
          window.uploadTiming.status = status.textContent;
        }
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
    // The user points at the upload area to open the file chooser, which starts the worker.
    await page.hover('#upload-data');
    await page.waitForTimeout(200);
    const cpuBefore = cpuOfChildren();
    await page.setInputFiles('#upload-data input[type=file]', csvFile);
    await page.waitForFunction(() => window.uploadTiming.answered !== undefined, null, { timeout: 120000 });
    cpus.push(cpuOfChildren() - cpuBefore);
    await page.waitForTimeout(200);  // let the last long task be reported
    const timing = await page.evaluate(() => window.uploadTiming);
    if (!timing.status.startsWith('Загружен')) throw new Error(timing.status);
    choices.push(timing.answered - timing.chosen);
    // Each phase until the next one shows: reading and encoding, sending, the server's work
    // and the page's filling of the column choices.
    const { 'Отправка на сервер': sending, 'Обработка на сервере': processing } = timing.phases;
    if (sending !== undefined && processing !== undefined) {
      phases.reading.push(sending - timing.chosen);
      phases.sending.push(processing - sending);
      phases.server.push(timing.answered - processing);
    }
    const marks = Object.entries(timing.phases).map(([phase, at]) => `${phase} from ${(at - timing.chosen).toFixed(0)} ms`);
    console.log(`  run ${run + 1}: ${marks.join(', ')}, choices at ${(timing.answered - timing.chosen).toFixed(0)} ms, cpu ${cpus.at(-1)} ms`);
    blocks.push(timing.longest);
    await context.close();
  }
  console.log(`upload of ${basename(csvFile)} (${megabytes} MB), choice to column choices: ${format(choices)}`);
  if (phases.reading.length === choices.length) {
    console.log(`upload phases: reading and encoding ${format(phases.reading)}; sending ${format(phases.sending)}; ` +
      `server and column choices ${format(phases.server)}`);
  }
  console.log(`browser and server CPU time (user + system) per upload: ${format(cpus)}`);
  console.log(`longest main-thread block during the upload (long tasks of 50 ms and more; 0: none): ${format(blocks)}`);
}
