// Where the time of a large upload goes inside the browser, step by step (run on demand, not a
// test): each variant runs in a worker on the same chosen file and times reading, encoding,
// blob making and sending separately, so the upload worker's ways can be compared.
// worker is the page's own upload worker; the others rebuild one way each inside a worker of
// their own (js_blobs: blob parts as the upload worker made them before it streamed).
// Figures: milliseconds per step, and cpu: the browser's and server's CPU time (user + system)
// for the whole variant, which a busy machine's waiting does not inflate.
// Usage: node bench/upload_steps.mjs PALLOMIR_TEST_SERVER CSV_FILE [RUNS] [VARIANT...]
import { launchChromium, startTestServer } from './browser_session.mjs';
import { cpuOf, usageOfChildren } from './process_cpu.mjs';

const [serverBinary, csvFile, runsText, ...chosen] = process.argv.slice(2);
if (!serverBinary || !csvFile) {
  console.error('usage: node bench/upload_steps.mjs PALLOMIR_TEST_SERVER CSV_FILE [RUNS] [VARIANT...]');
  process.exit(2);
}
const runs = Number(runsText || 5);

// Runs inside the worker: every variant returns {step: milliseconds}.
const WORKER = `
'use strict';
const SLICE = 3 * 4 * 1024 * 1024;
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const CODES = new Uint8Array(64).map((_, i) => ALPHABET.charCodeAt(i));
const PAIRS = new Uint16Array(4096).map((_, i) => CODES[i >> 6] | (CODES[i & 63] << 8));
function encodeInto(bytes, length, out) {
  const pairs = new Uint16Array(out.buffer, out.byteOffset, out.length >> 1);
  const whole = length - (length % 3);
  let p = 0;
  for (let i = 0; i < whole; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    pairs[p] = PAIRS[n >>> 12];
    pairs[p + 1] = PAIRS[n & 4095];
    p += 2;
  }
  return p * 2;  // the benchmark file's tail padding does not matter for timing
}
async function* byobSlices(file, size) {
  const reader = file.stream().getReader({ mode: 'byob' });
  let buffer = new ArrayBuffer(size);
  for (;;) {
    let filled = 0;
    while (filled < size) {
      const { done, value } = await reader.read(new Uint8Array(buffer, filled, size - filled));
      if (value) buffer = value.buffer;
      if (done) break;
      filled += value.byteLength;
    }
    if (filled === 0) return;
    yield new Uint8Array(buffer, 0, filled);
  }
}
async function* syncSlices(file, size) {
  const reader = new FileReaderSync();
  for (let at = 0; at < file.size; at += size) yield new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + size)));
}
async function* sliceSlices(file, size) {
  for (let at = 0; at < file.size; at += size) yield new Uint8Array(await file.slice(at, at + size).arrayBuffer());
}
function send(body) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    const t = { start: performance.now() };
    request.open('POST', self.origin + '/api/binding/update_columns');
    request.setRequestHeader('Content-Type', 'application/json');
    request.upload.onload = () => { t.sent = performance.now(); };
    request.onload = () => { t.answered = performance.now(); resolve({ t, status: request.status, length: request.responseText.length }); };
    request.onerror = () => reject(new Error('send failed'));
    request.send(body);
  });
}
function wrap(parts, name) {
  return new Blob(['{"inputs":["data:text/csv;base64,', ...parts, '",', JSON.stringify(name), ']}'], { type: 'application/json' });
}
const variants = {
  // Reading alone, two ways.
  async read_byob(file) {
    const t0 = performance.now(); let n = 0;
    for await (const bytes of byobSlices(file, SLICE)) n += bytes.length;
    return { read: performance.now() - t0, n };
  },
  async read_slices(file) {
    const t0 = performance.now(); let n = 0;
    for await (const bytes of sliceSlices(file, SLICE)) n += bytes.length;
    return { read: performance.now() - t0, n };
  },
  async read_sync(file) {
    const t0 = performance.now(); let n = 0;
    for await (const bytes of syncSlices(file, SLICE)) n += bytes.length;
    return { read: performance.now() - t0, n };
  },
  // The upload worker as it is: JS encoding into a reused buffer, one blob copy per slice.
  async js_blobs(file) { return pipeline(file, 'js'); },
  // JS encoding into a reused buffer, parts of 1 MB (each slice cut into blobs of that size).
  async js_blobs_1m(file) { return pipeline(file, 'js', 1 << 20); },
  async js_blobs_4m(file) { return pipeline(file, 'js', 4 << 20); },
  // The browser's share alone: the same already encoded buffer streamed into a blob as many
  // times as the file's encoding needs, with no reading or encoding.
  async stream_only(file) {
    const chunk = new Uint8Array(1 << 20).fill(65);
    let left = Math.ceil(file.size / 3) * 4;
    const t0 = performance.now();
    const stream = new ReadableStream({
      pull(controller) {
        if (left <= 0) { controller.close(); return; }
        controller.enqueue(chunk.subarray(0, Math.min(left, chunk.length)));
        left -= chunk.length;
      },
    }, { highWaterMark: 0 });
    const body = await new Response(stream).blob();
    return { stream_total: performance.now() - t0, n: body.size };
  },
  // Reading and encoding alone, as the upload worker does them, keeping nothing.
  async read_encode_only(file) {
    const t = { read: 0, encode: 0 };
    const out = new Uint8Array(1 << 20);
    const slices = byobSlices(file, 3 << 18);
    for (;;) {
      let t0 = performance.now();
      const { done, value } = await slices.next();
      t.read += performance.now() - t0;
      if (done) break;
      t0 = performance.now();
      encodeInto(value, value.length, out);
      t.encode += performance.now() - t0;
    }
    return t;
  },
  async stream_ring_1m(file) { return streamed(file, 3 << 18, false); },
  async stream_ring_3m(file) { return streamed(file, 3 << 20, false); },
  async stream_fresh_1m(file) { return streamed(file, 3 << 18, true); },
  async stream_ring_12m(file) { return streamed(file, 3 << 22, false); },
  // Encoding every slice into one buffer that holds the whole body, one blob of it.
  async js_one_blob(file) { return whole(file, 'blob'); },
  // The same buffer sent as it is.
  async js_one_xhr(file) { return whole(file, 'xhr'); },
  // Native encoding (Uint8Array.prototype.toBase64), a string per slice as a blob part.
  async native_strings(file) { return pipeline(file, 'native'); },
  // Native encoding, each string turned into its own small blob first.
  async native_blobs(file) { return pipeline(file, 'native-blob'); },
  // The browser's own data URL of the whole file in one call.
  async reader_data_url(file) {
    const t = {}; let t0 = performance.now();
    const url = new FileReaderSync().readAsDataURL(file);
    t.read_encode = performance.now() - t0;
    t0 = performance.now();
    const body = new Blob(['{"inputs":["', url, '",', JSON.stringify(file.name), ']}'], { type: 'application/json' });
    t.body = performance.now() - t0;
    return finish(t, body);
  },
};
// The encoded slices go into a stream that the browser turns into a blob itself: the renderer
// keeps no copy of its own. CHUNK: bytes read per pull; fresh: a new output buffer per chunk
// (otherwise a ring of reused ones).
async function streamed(file, chunk, fresh, ahead = 0) {
  const t = { read: 0, encode: 0 };
  const t0all = performance.now();
  const slices = byobSlices(file, chunk);
  const ring = fresh ? [] : Array.from({ length: ahead + 4 }, () => new Uint8Array((chunk / 3) * 4));
  let turn = 0;
  const head = new TextEncoder().encode('{"inputs":["data:text/csv;base64,');
  const tail = new TextEncoder().encode('",' + JSON.stringify(file.name) + ']}');
  let started = false;
  const stream = new ReadableStream({
    async pull(controller) {
      if (!started) { started = true; controller.enqueue(head); return; }
      let t0 = performance.now();
      const { done, value } = await slices.next();
      t.read += performance.now() - t0;
      if (done) { controller.enqueue(tail); controller.close(); return; }
      t0 = performance.now();
      const out = fresh ? new Uint8Array((chunk / 3) * 4) : ring[turn++ % ring.length];
      const length = encodeInto(value, value.length, out);
      t.encode += performance.now() - t0;
      controller.enqueue(out.subarray(0, length));
    },
  }, { highWaterMark: ahead });
  const body = await new Response(stream).blob();
  t.stream_total = performance.now() - t0all;
  return finish(t, body);
}
async function whole(file, how) {
  const t = { read: 0, encode: 0 };
  let t0 = performance.now();
  const head = new TextEncoder().encode('{"inputs":["data:text/csv;base64,');
  const tail = new TextEncoder().encode('",' + JSON.stringify(file.name) + ']}');
  const length = head.length + Math.ceil(file.size / 3) * 4 + tail.length;
  // One byte in front when the head's length is odd, so that the encoding writes 16-bit pairs.
  const out = new Uint8Array(new ArrayBuffer(length + (head.length & 1)), head.length & 1, length);
  out.set(head, 0);
  t.alloc = performance.now() - t0;
  let o = head.length;
  const slices = byobSlices(file, SLICE);
  for (;;) {
    t0 = performance.now();
    const { done, value } = await slices.next();
    t.read += performance.now() - t0;
    if (done) break;
    t0 = performance.now();
    o += encodeInto(value, value.length, out.subarray(o));
    t.encode += performance.now() - t0;
  }
  out.set(tail, length - tail.length);
  t0 = performance.now();
  const body = how === 'blob' ? new Blob([out], { type: 'application/json' }) : out;
  t.body = performance.now() - t0;
  return finish(t, body);
}
async function pipeline(file, way, partBytes = 0, sliceBytes = SLICE) {
  const t = { read: 0, encode: 0, part: 0 };
  const encoded = new Uint8Array((sliceBytes / 3) * 4);
  const parts = [];
  const slices = byobSlices(file, sliceBytes);
  for (;;) {
    let t0 = performance.now();
    const { done, value } = await slices.next();
    t.read += performance.now() - t0;
    if (done) break;
    t0 = performance.now();
    if (way === 'js') {
      const length = encodeInto(value, value.length, encoded);
      t.encode += performance.now() - t0; t0 = performance.now();
      if (partBytes) for (let at = 0; at < length; at += partBytes) parts.push(new Blob([encoded.subarray(at, Math.min(length, at + partBytes))]));
      else parts.push(new Blob([encoded.subarray(0, length)]));
    } else {
      const text = value.toBase64();
      t.encode += performance.now() - t0; t0 = performance.now();
      parts.push(way === 'native-blob' ? new Blob([text]) : text);
    }
    t.part += performance.now() - t0;
  }
  const t0 = performance.now();
  const body = wrap(parts, file.name);
  t.body = performance.now() - t0;
  return finish(t, body);
}
async function finish(t, body) {
  t.size = body.size ?? body.length;
  const answer = await send(body);
  if (answer.status !== 200) throw new Error('status ' + answer.status);
  t.send = answer.t.sent - answer.t.start;
  t.server = answer.t.answered - answer.t.sent;
  return t;
}
onmessage = async ({ data }) => {
  try {
    const t0 = performance.now();
    // js:SLICE_KB:PART_KB, the upload worker's way with other slice and part sizes (KB of 1024)
    const sized = /^js:(\\d+):(\\d+)$/.exec(data.variant);
    // stream:SLICE_KB, the streamed way with another slice size
    const streamSized = /^stream:(\\d+)(?::(\\d+))?$/.exec(data.variant);
    const t = sized ? await pipeline(data.file, 'js', sized[2] * 1024, sized[1] * 1024)
      : streamSized ? await streamed(data.file, streamSized[1] * 1024, false, Number(streamSized[2] || 0))
      : await variants[data.variant](data.file);
    t.total = performance.now() - t0;
    postMessage(t);
  } catch (error) { postMessage({ error: String(error) }); }
};
`;

// The page's own upload worker on the chosen file, timed from its progress messages: reading
// and encoding until the first 'sending', sending until 'processing', the server until the
// answer; total from the request to the answer.
function pageWorker(page) {
  return page.evaluate(async () => {
    const app = [...document.scripts].find((s) => /\/assets\/app\.[0-9a-f]+\.js$/.test(s.src));
    const workerUrl = /\/assets\/upload-worker\.[0-9a-f]+\.js/.exec(await (await fetch(app.src)).text())[0];
    const worker = new Worker(workerUrl);
    await new Promise((resolve) => setTimeout(resolve, 100));  // started, as when the user heads for the area
    const file = document.getElementById('probe').files[0];
    const at = {};
    const t0 = performance.now();
    const answer = await new Promise((resolve) => {
      worker.onmessage = ({ data }) => {
        if (!(data.phase in at)) at[data.phase] = performance.now();
        if (data.phase === 'answered' || data.phase === 'failed') resolve(data);
      };
      worker.postMessage({ type: 'upload', job: 1, url: '/api/binding/update_columns', file, filename: file.name });
    });
    worker.terminate();
    if (answer.phase !== 'answered' || answer.status !== 200) return { error: JSON.stringify(answer).slice(0, 200) };
    return {
      read_encode: at.sending - t0,
      send: at.processing - at.sending,
      server: at.answered - at.processing,
      total: at.answered - t0,
    };
  });
}

const { server, baseUrl } = await startTestServer(serverBinary);
const browser = await launchChromium();
// Left out unless named: js_one_xhr (some 20 s a run), the read_* and js_blobs_* variants.
const ALL = ['worker', 'read_encode_only', 'stream_only', 'stream_ring_1m', 'js_blobs', 'js_one_blob', 'native_strings', 'reader_data_url'];
const variants = chosen.length ? chosen : ALL;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const results = Object.fromEntries(variants.map((v) => [v, []]));
  for (let run = 0; run < runs; run++) {
    for (const variant of variants) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(baseUrl);
      await page.evaluate(() => window.pallomir.idle());
      await page.evaluate(() => {
        const input = document.createElement('input');
        input.type = 'file';
        input.id = 'probe';
        document.body.append(input);
      });
      await page.setInputFiles('#probe', csvFile);
      const before = usageOfChildren();
      const serverBefore = cpuOf(server.pid);
      const t = variant === 'worker' ? await pageWorker(page) : await page.evaluate(async ({ code, variant }) => {
        const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
        const file = document.getElementById('probe').files[0];
        const answer = await new Promise((resolve) => {
          worker.onmessage = ({ data }) => resolve(data);
          worker.postMessage({ variant, file });
        });
        worker.terminate();
        return answer;
      }, { code: WORKER, variant });
      if (t.error) throw new Error(`${variant}: ${t.error}`);
      const after = usageOfChildren();
      t.cpu = after.cpu - before.cpu;
      t.server_cpu = cpuOf(server.pid) - serverBefore;
      t.kfaults = (after.faults - before.faults) / 1000;
      results[variant].push(t);
      console.log(`run ${run + 1} ${variant}: ${Object.entries(t).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ')}`);
      await context.close();
    }
  }
  console.log(`\nmedians over ${runs} runs (ms), load average ${(await import('node:os')).loadavg().map((l) => l.toFixed(2)).join(' ')}:`);
  for (const variant of variants) {
    const keys = Object.keys(results[variant][0]).filter((k) => k !== 'size' && k !== 'n');
    const cells = keys.map((k) => {
      const values = results[variant].map((t) => t[k]);
      return `${k} ${median(values).toFixed(0)} [${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}]`;
    });
    console.log(`${variant.padEnd(16)} ${cells.join(', ')}`);
  }
} finally {
  await browser.close();
  server.kill();
}
