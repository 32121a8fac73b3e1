// Browser tests of the pallomir page in headless Chromium.
// Usage: node page_e2e_test.mjs SERVER_BINARY SCREENSHOT_FOLDER
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const [serverBinary, screenshotFolder] = process.argv.slice(2);
let server;
let baseUrl;
let context;
let profile;

const SALES = 'Region,City,Sales\nEast,A,10\nEast,B,30\nWest,C,20\n';
const OTHER = 'Region,City,Sales\nNorth,D,5\n';

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(serverBinary, ['0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.stdout.on('data', (chunk) => {
      const match = /listening on (\d+)/.exec(chunk.toString());
      if (match) resolve(`http://127.0.0.1:${match[1]}`);
    });
  });
}

before(async () => {
  baseUrl = await startServer();
  profile = mkdtempSync(join(tmpdir(), 'pallomir-e2e-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    viewport: { width: 1280, height: 900 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await context?.close();
  server?.kill();
  rmSync(profile, { recursive: true, force: true });
});

async function openPage() {
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  page.setDefaultNavigationTimeout(90000);
  page.on('pageerror', (error) => assert.fail(`page error: ${error}`));
  // Console errors and warnings, for the tests that expect a quiet console.
  page.consoleProblems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      page.consoleProblems.push(`${message.type()}: ${message.text()}`);
    }
  });
  await page.goto(baseUrl);
  await page.evaluate(() => window.pallomir.idle());
  return page;
}

const settled = (page) => page.evaluate(() => window.pallomir.idle());
const figure = (page) => page.evaluate(() => window.pallomir.get('graph', 'figure'));
const optionValues = (page, id) =>
  page.evaluate((i) => Object.keys(window.pallomirDropdowns[i].tomSelect.options), id);
const background = (page, selector) =>
  page.evaluate((s) => getComputedStyle(document.querySelector(s)).backgroundColor, selector);

async function upload(page, name, text) {
  await page.setInputFiles('#upload-data input[type=file]', { name, mimeType: 'text/csv', buffer: Buffer.from(text) });
  await page.waitForFunction((n) => document.getElementById('uploaded-filename').textContent.includes(n), name);
  await settled(page);
}

async function pick(page, id, value) {
  await page.click(`#${id}-ts-control`);
  await page.click(`#${id}-ts-dropdown [data-value="${value}"]`);
  await page.click('#app-title');  // closes the drop-down, as a user moving on would
  await settled(page);
}

async function choose(page, id, value) {
  await page.evaluate(([i, v]) => window.pallomirDropdowns[i].tomSelect.setValue(v), [id, value]);
  await settled(page);
}

test('first load shows the light theme and the empty state', async () => {
  const page = await openPage();
  assert.equal(await page.title(), 'Интерактивная древовидная диаграмма');
  assert.equal(await page.evaluate(() => window.pallomir.get('theme-store', 'data')), 'light');
  assert.equal(await page.isChecked('#theme-switch'), false);
  assert.equal(await page.textContent('#uploaded-filename'), '');
  assert.equal(await background(page, '#main-container'), 'rgb(255, 255, 255)');
  assert.equal(await background(page, '#upload-data'), 'rgb(255, 255, 255)');
  assert.equal(await page.getAttribute('#controls-card', 'class'), 'card shadow-sm mb-4 bg-white');
  assert.deepEqual(await optionValues(page, 'level-dropdown'), []);
  assert.deepEqual(await optionValues(page, 'palette-preset'), [
    'Business (спокойный)', 'Tech Style (яркий)', 'Analytics (контрастный)', 'Dark (ночной)', 'Soft (пастель)']);
  const fig = await figure(page);
  assert.equal(fig.layout.title.text, 'Загрузите файл и выберите параметры');
  assert.match(await page.textContent('#graph'), /Нет данных для отображения/);
  await page.close();
});

test('upload, pick, redraw on every control, dark theme, two pages', async () => {
  const page = await openPage();
  await upload(page, 'sales.csv', SALES);
  assert.equal(await page.textContent('#uploaded-filename'), 'Загружен: sales.csv');
  assert.deepEqual(await optionValues(page, 'level-dropdown'), ['Region', 'City', 'Sales']);
  assert.deepEqual(await optionValues(page, 'value-dropdown'), ['Region', 'City', 'Sales']);
  assert.equal((await figure(page)).layout.title.text, 'Загрузите файл и выберите параметры');  // no redraw

  await pick(page, 'level-dropdown', 'Region');
  await pick(page, 'level-dropdown', 'City');
  await pick(page, 'value-dropdown', 'Sales');
  let trace = (await figure(page)).data[0];
  assert.equal(trace.type, 'treemap');
  assert.deepEqual(trace.ids, ['Region_0', 'City_1', 'City_2', 'Region_3', 'City_4']);
  assert.deepEqual(trace.labels, ['East', 'A', 'B', 'West', 'C']);
  assert.deepEqual(trace.values, [40, 10, 30, 20, 20]);
  assert.ok((await page.locator('#graph .slice').count()) >= 5);
  await page.screenshot({ path: join(screenshotFolder, 'pallomir-light.png'), fullPage: true });

  await choose(page, 'chart-type', 'Sunburst');
  assert.equal((await figure(page)).data[0].type, 'sunburst');
  await choose(page, 'agg-type', 'COUNT');
  assert.deepEqual((await figure(page)).data[0].values, [2, 1, 1, 1, 1]);
  await choose(page, 'palette-preset', 'Soft (пастель)');
  assert.equal((await figure(page)).data[0].marker.colors[0], 'rgb(209, 238, 234)');  // Teal at 0
  await choose(page, 'chart-type', 'Treemap');

  await page.click('#theme-switch');
  await settled(page);
  assert.equal(await page.evaluate(() => window.pallomir.get('theme-store', 'data')), 'dark');
  assert.equal(await background(page, '#main-container'), 'rgb(44, 44, 44)');
  assert.equal(await page.getAttribute('#app-title', 'class'), 'mt-3 text-white');
  const dark = await figure(page);
  assert.equal(dark.layout.paper_bgcolor, '#2c2c2c');
  assert.deepEqual(dark.data[0].ids, trace.ids);
  await page.screenshot({ path: join(screenshotFolder, 'pallomir-dark.png'), fullPage: true });

  // A second page has its own theme and pickers but shares the table.
  const second = await openPage();
  assert.equal(await background(second, '#main-container'), 'rgb(255, 255, 255)');
  assert.deepEqual(await optionValues(second, 'level-dropdown'), []);
  await upload(second, 'other.csv', OTHER);
  assert.equal((await figure(second)).layout.title.text, 'Загрузите файл и выберите параметры');
  assert.deepEqual(await optionValues(page, 'level-dropdown'), ['Region', 'City', 'Sales']);
  await choose(page, 'agg-type', 'SUM');
  trace = (await figure(page)).data[0];
  assert.deepEqual(trace.labels, ['North', 'D']);
  assert.equal((await figure(page)).layout.paper_bgcolor, '#2c2c2c');

  await page.click('#theme-switch');
  await settled(page);
  assert.equal(await background(page, '#upload-data'), 'rgb(255, 255, 255)');
  await second.close();
  await page.close();
});

test('fixed pickers cannot be emptied; the level picker can be cleared', async () => {
  const page = await openPage();
  await upload(page, 'sales.csv', SALES);
  await pick(page, 'level-dropdown', 'Region');
  await pick(page, 'value-dropdown', 'Sales');
  assert.equal((await figure(page)).data[0].type, 'treemap');
  await page.evaluate(() => window.pallomirDropdowns['agg-type'].tomSelect.clear());
  await settled(page);
  assert.equal(await page.evaluate(() => window.pallomir.get('agg-type', 'value')), 'SUM');
  await page.evaluate(() => window.pallomirDropdowns['level-dropdown'].tomSelect.clear());
  await settled(page);
  assert.equal((await figure(page)).layout.title.text, 'Загрузите файл и выберите параметры');
  await page.close();
});

// Group totals that are zero or negative cannot be areas: for every chart kind the page
// either draws slices (and says how many groups it cannot show) or shows a visible message.
const TOTALS = [
  'Region,City,Profit,Name,Partly',
  'East,A,10,x,10',
  'East,B,-30,y,0',
  'West,C,20,z,0',
  'West,D,5,w,',
].join('\n') + '\n';

const notice = (page) => page.evaluate(() => {
  const element = document.getElementById('chart-notice');
  const box = element.getBoundingClientRect();
  return { text: element.textContent, visible: !element.hidden && box.height > 0 && box.width > 0 };
});

test('zero and negative totals: slices or a visible message, for every chart kind', async () => {
  const page = await openPage();
  await upload(page, 'totals.csv', TOTALS);
  await pick(page, 'level-dropdown', 'Region');
  await pick(page, 'level-dropdown', 'City');
  const cases = [
    // value column, expected: drawn with a note, or blocked; groups with a total of 0 or less
    { value: 'Profit', drawn: false, nonPositive: 2 },  // East -20, B -30
    { value: 'Name', drawn: false, nonPositive: 6 },    // "SUM" over text: every group is 0
    { value: 'Partly', drawn: true, nonPositive: 4 },   // B, West, C and D sum to 0
  ];
  for (const c of cases) {
    await choose(page, 'value-dropdown', c.value);
    for (const kind of ['Treemap', 'Sunburst', 'Icicle']) {
      const label = `${c.value} ${kind}`;
      await choose(page, 'chart-type', kind);
      const trace = (await figure(page)).data[0];
      assert.equal(trace.type, kind.toLowerCase(), label);
      assert.equal(trace.values.filter((v) => v === 1e-9).length, c.nonPositive, label);  // figure as sent
      const shown = await notice(page);
      assert.ok(shown.visible, `${label}: a visible note or message`);
      assert.match(shown.text, new RegExp(`${c.nonPositive} из 6`), label);
      const slices = await page.locator('#graph .slice').count();
      if (c.drawn) {
        assert.ok(slices >= 2, `${label}: slices drawn (${slices})`);
        assert.match(shown.text, /не видны на диаграмме/, label);
      } else {
        assert.equal(slices, 0, label);
        assert.match(shown.text, /^Диаграмма не построена: группы с нулевым или отрицательным итогом нельзя показать площадью/, label);
      }
    }
  }
  // Back to positive totals: the chart is drawn and the note goes away.
  await upload(page, 'sales.csv', SALES);
  await choose(page, 'value-dropdown', 'Sales');
  assert.ok((await page.locator('#graph .slice').count()) >= 5);
  assert.equal((await notice(page)).visible, false);
  assert.deepEqual(page.consoleProblems, []);
  await page.close();
});

test('the upload area is busy while a file is read and sent, then clears', async () => {
  const page = await openPage();
  await page.evaluate(() => {
    window.busyStates = [];
    const area = document.getElementById('upload-data');
    new MutationObserver(() => {
      const progress = area.querySelector('.upload-progress');
      window.busyStates.push(`${area.getAttribute('aria-busy')} ${progress.hidden ? 'hidden' : 'shown'}`);
    }).observe(area, { attributes: true, subtree: true, attributeFilter: ['aria-busy', 'hidden'] });
    // The bar pulses only while the server works on the file.
    window.barPulses = [];
    const bar = area.querySelector('.progress-bar');
    new MutationObserver(() => {
      const caption = area.querySelector('.upload-progress-text').textContent;
      window.barPulses.push(`${bar.classList.contains('upload-waiting')} ${caption}`);
    }).observe(bar, { attributes: true, attributeFilter: ['class'] });
  });
  const rows = Array.from({ length: 60000 }, (_, i) => `R${i % 7},C${i % 101},${i % 50}`);
  await upload(page, 'big.csv', `Region,City,Sales\n${rows.join('\n')}\n`);
  assert.equal(await page.textContent('#uploaded-filename'), 'Загружен: big.csv');
  const states = await page.evaluate(() => window.busyStates);
  assert.ok(states.includes('true shown'), `busy shown: ${states}`);
  assert.equal(states.at(-1), 'false hidden');
  assert.equal(await page.getAttribute('#upload-data', 'aria-busy'), 'false');
  assert.deepEqual(await optionValues(page, 'level-dropdown'), ['Region', 'City', 'Sales']);
  assert.deepEqual(await page.evaluate(() => window.barPulses), ['true Обработка на сервере…', 'false ']);

  // A second file chosen while the first is on its way replaces it; the area ends up idle.
  const input = '#upload-data input[type=file]';
  await page.setInputFiles(input, { name: 'first.csv', mimeType: 'text/csv', buffer: Buffer.from(`A,B\n${rows.join('\n')}\n`) });
  await page.setInputFiles(input, { name: 'other.csv', mimeType: 'text/csv', buffer: Buffer.from(OTHER) });
  await page.waitForFunction(() => document.getElementById('uploaded-filename').textContent === 'Загружен: other.csv');
  await settled(page);
  assert.equal(await page.getAttribute('#upload-data', 'aria-busy'), 'false');
  assert.equal(await page.textContent('#uploaded-filename'), 'Загружен: other.csv');
  assert.deepEqual(await optionValues(page, 'level-dropdown'), ['Region', 'City', 'Sales']);
  await page.close();
});

test('failed uploads show as errors in the danger colour and name the file once', async () => {
  const page = await openPage();
  const cases = [
    { name: 'broken.csv', text: 'A,B\n"x,1\n', status: /^Ошибка загрузки файла: broken\.csv\. line 2: / },
    { name: 'cp1251.csv', text: Buffer.from([0x41, 0x0a, 0xcf, 0xf0, 0x0a]), status: /^Ошибка загрузки файла: cp1251\.csv\. [^]*UTF-8/ },
    { name: 'notes.txt', text: 'A\n1\n', status: /^Неподдерживаемый формат файла: notes\.txt$/ },
  ];
  for (const theme of ['light', 'dark']) {
    if (theme === 'dark') {
      await page.click('#theme-switch');
      await settled(page);
    }
    for (const c of cases) {
      await upload(page, c.name, c.text);
      const status = await page.textContent('#uploaded-filename');
      assert.match(status, c.status);
      assert.equal(status.split(c.name).length - 1, 1, `${status}: the file named once`);
      assert.equal(await page.getAttribute('#uploaded-filename', 'class'), 'mt-2 mb-0 small status-error');
      const colour = await page.evaluate(() => getComputedStyle(document.getElementById('uploaded-filename')).color);
      assert.equal(colour, theme === 'light' ? 'rgb(220, 53, 69)' : 'rgb(241, 161, 168)', `${c.name} ${theme}`);
    }
    await upload(page, 'sales.csv', SALES);
    assert.equal(await page.getAttribute('#uploaded-filename', 'class'), 'mt-2 mb-0 small');
  }
  await page.close();
});

test('no console error or warning on load, hover or theme switch; hover shows a percent', async () => {
  const page = await openPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await upload(page, 'sales.csv', SALES);
  await pick(page, 'level-dropdown', 'Region');
  await pick(page, 'level-dropdown', 'City');
  await pick(page, 'value-dropdown', 'Sales');
  for (const kind of ['Treemap', 'Sunburst', 'Icicle']) {
    await choose(page, 'chart-type', kind);
    for (const theme of ['dark', 'light']) {
      await page.click('#theme-switch');
      await settled(page);
      assert.equal(await page.evaluate(() => window.pallomir.get('theme-store', 'data')), theme);
      // Every drawn slice, the implied root above the first level included.
      const slices = page.locator('#graph .slice');
      const count = await slices.count();
      assert.ok(count >= 5, `${kind}: ${count} slices`);
      let shares = 0;
      for (let i = 0; i < count; i++) {
        const box = await slices.nth(i).boundingBox();
        if (!box || box.width < 2 || box.height < 2) continue;  // e.g. the root the icicle leaves out
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        const hover = await page.evaluate(() => document.querySelector('#graph .hoverlayer')?.textContent ?? '');
        assert.doesNotMatch(hover, /trace 0/, `${kind} ${i}`);
        assert.doesNotMatch(hover, /0\.\d{4,}/, `${kind} ${i}: share as a raw fraction: ${hover}`);
        if (hover === '') continue;
        assert.match(hover, /Value: \d+\d+\.\d% of parent$/, `${kind} ${i}: ${hover}`);
        shares++;
      }
      assert.ok(shares >= 5, `${kind}: ${shares} hover boxes with a share`);
    }
    // A redraw leaves no hover box behind.
    await slices_hover_then_redraw(page);
  }
  // The chart fits in the window below the controls.
  const box = await page.evaluate(() => document.getElementById('graph').getBoundingClientRect().toJSON());
  assert.ok(box.bottom <= 800 && box.height >= 360, JSON.stringify(box));
  assert.deepEqual(page.consoleProblems, []);
  await page.close();
});

async function slices_hover_then_redraw(page) {
  const box = await page.locator('#graph .slice').last().boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  assert.ok(await page.evaluate(() => document.querySelector('#graph .hoverlayer').childElementCount > 0));
  await choose(page, 'palette-preset', 'Dark (ночной)');
  const left = await page.evaluate(() => document.querySelector('#graph .hoverlayer')?.childElementCount ?? 0);
  assert.equal(left, 0, 'stale hover box after redraw');
  await choose(page, 'palette-preset', 'Business (спокойный)');
}

// The upload worker sends the file as one base64 data URL, slice by slice; small slices put
// the slice edges (and the padding of the last one) inside these small files, and the large
// file spans several slices of the usual size, so the buffers the encoding reuses turn over.
// The body must be byte for byte the JSON a plain encoding gives.
test('the upload worker sends every file as its exact base64 data URL', async () => {
  const page = await openPage();
  const bodies = [];
  await page.route('**/api/binding/worker-check', async (route) => {
    bodies.push(route.request().postDataBuffer());
    await route.fulfill({ contentType: 'application/json', body: '{"noUpdate":true}' });
  });
  const bytesOf = (size) => Buffer.from(Array.from({ length: size }, (_, i) => (i * 37 + size * 11) & 255));
  const cases = [0, 1, 2, 3, 5, 6, 7, 11, 12, 13, 100].map((size) => ({ size, name: `f${size}.csv`, slice: 6 }));
  cases.push({ size: 3 * 786432 + 1001, name: 'отчёт "май"\\1.csv' });
  const answers = await page.evaluate(async (list) => {
    const app = [...document.scripts].find((s) => /\/assets\/app\.[0-9a-f]+\.js$/.test(s.src));
    const workerUrl = /\/assets\/upload-worker\.[0-9a-f]+\.js/.exec(await (await fetch(app.src)).text())[0];
    const worker = new Worker(workerUrl);
    const results = [];
    for (const { size, name, slice } of list) {
      const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 37 + size * 11) & 255);
      const file = new File([bytes], name, { type: 'text/csv' });
      results.push(await new Promise((resolve) => {
        worker.onmessage = ({ data }) => {
          if (data.phase === 'answered' || data.phase === 'failed') resolve(data.phase);
        };
        worker.postMessage({ type: 'upload', job: size, url: '/api/binding/worker-check', file, filename: name, sliceBytes: slice });
      }));
    }
    worker.terminate();
    return results;
  }, cases);
  assert.deepEqual(answers, cases.map(() => 'answered'));
  assert.equal(bodies.length, cases.length);
  cases.forEach(({ size, name }, i) => {
    const expected = Buffer.from(`{"inputs":["data:text/csv;base64,${bytesOf(size).toString('base64')}",${JSON.stringify(name)}]}`);
    assert.ok(bodies[i].equals(expected), `${size} bytes: the body differs from the plain encoding`);
  });
  await page.close();
});

// The chart library is fetched after the load event: until it has run, the controls work,
// and once it has, the latest figure is drawn; if it never arrives, the chart area says so.
test('the controls work before the chart library arrives; the chart then draws the latest figure', async () => {
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  page.on('pageerror', (error) => assert.fail(`page error: ${error}`));
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(message.text());
  });
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route(/\/assets\/plotly\.min\.[0-9a-f]+\.js$/, async (route) => {
    await held;
    await route.continue();
  });
  await page.goto(baseUrl, { waitUntil: 'load' });
  assert.equal(await page.evaluate(() => typeof window.Plotly), 'undefined');
  await page.setInputFiles('#upload-data input[type=file]', { name: 'sales.csv', mimeType: 'text/csv', buffer: Buffer.from(SALES) });
  await page.waitForFunction(() => document.getElementById('uploaded-filename').textContent === 'Загружен: sales.csv');
  await page.evaluate(() => {
    window.pallomirDropdowns['level-dropdown'].tomSelect.setValue(['Region', 'City']);
    window.pallomirDropdowns['value-dropdown'].tomSelect.setValue('Sales');
    window.pallomirDropdowns['chart-type'].tomSelect.setValue('Icicle');
  });
  await page.waitForFunction(() => window.pallomir.get('graph', 'figure')?.data?.[0]?.type === 'icicle');
  assert.equal(await page.locator('#graph .slice').count(), 0);
  release();
  await settled(page);
  assert.ok((await page.locator('#graph .slice').count()) >= 5);
  assert.deepEqual(await page.evaluate(() => document.getElementById('graph').data.map((t) => t.type)), ['icicle']);
  assert.deepEqual(problems, []);
  await page.close();

  const failed = await context.newPage();
  failed.on('pageerror', (error) => assert.fail(`page error: ${error}`));
  await failed.route(/\/assets\/plotly\.min\.[0-9a-f]+\.js$/, (route) => route.abort());
  await failed.goto(baseUrl);
  await failed.evaluate(() => window.pallomir.idle());
  const shown = await notice(failed);
  assert.ok(shown.visible);
  assert.match(shown.text, /^Диаграмма не построена: библиотека диаграмм не загрузилась/);
  await failed.close();
});

// Category texts are data: whatever markup they hold is drawn as the text itself, in the
// slices and in the hover boxes, for every chart kind; no link, style or entity takes effect.
const MARKUP = [
  'Label,Sales',
  '"<b>bold</b>",10',
  '"<a href=""https://example.com/"">link</a>",10',
  '"<span style=""color:red"">red</span>",10',
  'Fish &amp; Chips,10',
  'A & B < C > D,10',
].join('\n') + '\n';

test('labels with markup are drawn and hovered as plain text', async () => {
  const page = await openPage();
  await upload(page, 'markup.csv', MARKUP);
  await pick(page, 'level-dropdown', 'Label');
  await pick(page, 'value-dropdown', 'Sales');
  const labels = ['<a href="https://example.com/">link</a>', '<b>bold</b>',
    '<span style="color:red">red</span>', 'A & B < C > D', 'Fish &amp; Chips'];
  assert.deepEqual((await figure(page)).data[0].labels, labels);  // the figure as sent
  for (const kind of ['Treemap', 'Sunburst', 'Icicle']) {
    await choose(page, 'chart-type', kind);
    const drawn = await page.evaluate(() => ({
      texts: [...document.querySelectorAll('#graph .slicetext')].map((t) => t.textContent),
      links: document.querySelectorAll('#graph a').length,
    }));
    for (const label of labels) {
      assert.ok(drawn.texts.includes(label), `${kind}: "${label}" among ${JSON.stringify(drawn.texts)}`);
    }
    assert.equal(drawn.links, 0, `${kind}: links drawn`);
    const hovered = new Set();
    const slices = page.locator('#graph .slice');
    for (let i = 0; i < await slices.count(); i++) {
      const box = await slices.nth(i).boundingBox();
      if (!box || box.width < 2 || box.height < 2) continue;
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      const hover = await page.evaluate(() => {
        const layer = document.querySelector('#graph .hoverlayer');
        return { text: layer?.textContent ?? '', links: layer?.querySelectorAll('a').length ?? 0 };
      });
      assert.equal(hover.links, 0, `${kind}: a link in the hover box`);
      for (const label of labels) if (hover.text.startsWith(label + 'Value: ')) hovered.add(label);
    }
    assert.deepEqual([...hovered].sort(), [...labels].sort(), `${kind}: hover texts`);
  }
  await page.close();
});

// A request the server refuses (a full server answers 503) or drops, and an upload worker whose
// script does not come, end with a message in the page instead of a hang or a silent console.
test('refused and dropped requests and a worker that does not start are shown in the page', async () => {
  const page = await openPage();
  const input = '#upload-data input[type=file]';
  const status = () => page.textContent('#uploaded-filename');
  const requestNotice = () => page.evaluate(() => {
    const element = document.getElementById('request-notice');
    return element.hidden ? null : element.textContent;
  });
  const busyRefusal = { status: 503, contentType: 'application/json', body: '{"error":"too many connections"}' };

  const workerScript = /\/assets\/upload-worker\.[0-9a-f]+\.js$/;
  await page.route(workerScript, (route) => route.fulfill(busyRefusal));
  await page.setInputFiles(input, { name: 'sales.csv', mimeType: 'text/csv', buffer: Buffer.from(SALES) });
  await page.waitForFunction(() => document.getElementById('uploaded-filename').textContent.startsWith('Ошибка'));
  await settled(page);
  assert.equal(await status(), 'Ошибка загрузки файла: sales.csv. обработчик загрузки не запустился (сервер не отдал его)');
  assert.equal(await page.getAttribute('#upload-data', 'aria-busy'), 'false');
  await page.unroute(workerScript);
  await upload(page, 'sales.csv', SALES);
  assert.equal(await status(), 'Загружен: sales.csv');

  await page.route('**/api/binding/update_columns', (route) => route.fulfill(busyRefusal));
  await upload(page, 'other.csv', OTHER);
  assert.equal(await status(), 'Ошибка загрузки файла: other.csv. сервер занят другими запросами, повторите через несколько секунд');
  await page.unroute('**/api/binding/update_columns');

  await pick(page, 'level-dropdown', 'Region');
  await pick(page, 'value-dropdown', 'Sales');
  assert.equal(await requestNotice(), null);
  await page.route('**/api/binding/update_graph', (route) => route.fulfill(busyRefusal));
  await choose(page, 'chart-type', 'Sunburst');
  assert.equal(await requestNotice(), 'Диаграмма не обновлена: сервер занят другими запросами, повторите через несколько секунд. Повторите действие.');
  await page.unroute('**/api/binding/update_graph');
  await page.route('**/api/binding/update_graph', (route) => route.abort('connectionreset'));
  await choose(page, 'chart-type', 'Icicle');
  assert.equal(await requestNotice(), 'Диаграмма не обновлена: нет связи с сервером. Повторите действие.');
  await page.unroute('**/api/binding/update_graph');
  await choose(page, 'chart-type', 'Treemap');
  assert.equal(await requestNotice(), null);
  assert.equal((await figure(page)).data[0].type, 'treemap');
  await page.close();
});
