// Sends an uploaded file to a binding off the page's main thread: reads the file in slices,
// encodes it as a base64 data URL into byte chunks, and posts the binding request built from
// those chunks, reporting progress all the way.
//
// In:  {type: 'upload', job, url, file, filename}   {type: 'cancel', job}
// Out: {job, phase: 'reading'|'sending'|'processing', done, total}
//      {job, phase: 'answered', status, text}   {job, phase: 'failed', message}
'use strict';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const CODES = new Uint8Array(64).map((_, i) => ALPHABET.charCodeAt(i));
// A multiple of 3 bytes, so that every slice encodes without padding except the last.
const SLICE_BYTES = 3 * 2 * 1024 * 1024;

let current = null;  // {job, request, cancelled}

function encodeBase64(bytes) {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  const whole = bytes.length - (bytes.length % 3);
  let o = 0;
  for (let i = 0; i < whole; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o] = CODES[n >>> 18];
    out[o + 1] = CODES[(n >>> 12) & 63];
    out[o + 2] = CODES[(n >>> 6) & 63];
    out[o + 3] = CODES[n & 63];
    o += 4;
  }
  const rest = bytes.length - whole;
  if (rest > 0) {
    const n = (bytes[whole] << 16) | (rest === 2 ? bytes[whole + 1] << 8 : 0);
    out[o] = CODES[n >>> 18];
    out[o + 1] = CODES[(n >>> 12) & 63];
    out[o + 2] = rest === 2 ? CODES[(n >>> 6) & 63] : 61;  // '='
    out[o + 3] = 61;
  }
  return out;
}

// The browser's own base64 encoder where it has one: several times faster than script.
const NATIVE_BASE64 = typeof Uint8Array.prototype.toBase64 === 'function';

async function encodeSlice(blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  return NATIVE_BASE64 ? bytes.toBase64() : encodeBase64(bytes);
}

async function encodeFile(state, file) {
  const mediaType = /^[\w.+-]+\/[\w.+-]+$/.test(file.type) ? file.type : 'application/octet-stream';
  const parts = [`data:${mediaType};base64,`];
  for (let offset = 0; offset < file.size; offset += SLICE_BYTES) {
    if (state.cancelled) return null;
    parts.push(await encodeSlice(file.slice(offset, offset + SLICE_BYTES)));
    postMessage({ job: state.job, phase: 'reading', done: Math.min(offset + SLICE_BYTES, file.size), total: file.size });
  }
  return parts;
}

function send(state, url, body) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    state.request = request;
    request.open('POST', url);
    request.setRequestHeader('Content-Type', 'application/json');
    request.upload.onprogress = (event) => {
      postMessage({ job: state.job, phase: 'sending', done: event.loaded, total: event.total || body.size });
    };
    request.upload.onload = () => postMessage({ job: state.job, phase: 'processing', done: 0, total: 0 });
    request.onload = () => resolve({ status: request.status, text: request.responseText });
    request.onerror = () => reject(new Error('нет связи с сервером'));
    request.onabort = () => resolve(null);
    request.send(body);
  });
}

async function upload({ job, url, file, filename }) {
  const state = { job, request: null, cancelled: false };
  current = state;
  try {
    postMessage({ job, phase: 'reading', done: 0, total: file.size });
    const parts = await encodeFile(state, file);
    if (parts === null) return;
    const body = new Blob(['{"inputs":["', ...parts, '",', JSON.stringify(filename), ']}'], { type: 'application/json' });
    parts.length = 0;
    const answer = await send(state, url, body);
    if (answer !== null && !state.cancelled) postMessage({ job, phase: 'answered', ...answer });
  } catch (error) {
    if (!state.cancelled) postMessage({ job, phase: 'failed', message: error && error.message ? error.message : String(error) });
  } finally {
    if (current === state) current = null;
  }
}

onmessage = ({ data }) => {
  if (data.type === 'upload') {
    if (current) cancel(current);
    upload(data);
  } else if (data.type === 'cancel' && current && current.job === data.job) {
    cancel(current);
  }
};

function cancel(state) {
  state.cancelled = true;
  if (state.request) state.request.abort();
}
