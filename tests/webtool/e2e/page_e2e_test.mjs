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
