// Sends an uploaded file to a binding off the page's main thread: reads the file in slices,
// encodes each as base64 into a stream the browser makes the request body of, and posts that
// body (the whole file as a base64 data URL inside JSON), reporting progress all the way.
//
// In:  {type: 'upload', job, url, file, filename[, sliceBytes]}   {type: 'cancel', job}
//      (sliceBytes, a positive multiple of 3, replaces the usual slice size)
// Out: {job, phase: 'reading'|'sending'|'processing', done, total}
//      {job, phase: 'answered', status, text}   {job, phase: 'failed', message}
'use strict';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const CODES = new Uint8Array(64).map((_, i) => ALPHABET.charCodeAt(i));
// Two base64 characters for every 12-bit value, laid out so that one 16-bit store writes both
// in order whatever the platform's byte order.
const LITTLE_ENDIAN = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
const PAIRS = new Uint16Array(4096).map((_, i) =>
  LITTLE_ENDIAN ? CODES[i >> 6] | (CODES[i & 63] << 8) : (CODES[i >> 6] << 8) | CODES[i & 63]);
// A multiple of 3 bytes, so that every slice encodes without padding except the last. Small
// slices keep the buffers read into and encoded into small, so they stay in the CPU's cache
// and in memory already touched; the stream hands the browser each encoded slice as it is
// made, so their count costs little.
const SLICE_BYTES = 3 * 256 * 1024;
// Reading progress goes to the page at most this often: a message per slice would redraw the
// bar some two hundred times for a large file, on the page's thread.
const PROGRESS_MS = 50;

let current = null;  // {job, request, cancelled, reader}

// Encodes bytes[0, length) as base64 into `out` (room for 4 bytes per 3) and returns the
// length written. Fresh memory is slow to touch, far slower than the encoding itself, so the
// caller hands in the same few buffers for every slice.
function encodeBase64Into(bytes, length, out) {
  const pairs = new Uint16Array(out.buffer, out.byteOffset, out.length >> 1);
  const whole = length - (length % 3);
  let p = 0;
  for (let i = 0; i < whole; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    pairs[p] = PAIRS[n >>> 12];
    pairs[p + 1] = PAIRS[n & 4095];
    p += 2;
  }
  let o = p * 2;
  const rest = length - whole;
  if (rest > 0) {
    const n = (bytes[whole] << 16) | (rest === 2 ? bytes[whole + 1] << 8 : 0);
    out[o] = CODES[n >>> 18];
    out[o + 1] = CODES[(n >>> 12) & 63];
    out[o + 2] = rest === 2 ? CODES[(n >>> 6) & 63] : 61;  // '='
    out[o + 3] = 61;
    o += 4;
  }
  return o;
}

// Reads the file slice by slice into one buffer that is handed back each time: a byte stream
// read into our own buffer where the browser offers it, otherwise a fresh buffer per slice.
function sliceReader(state, file, sliceBytes) {
  let stream = null;
  try {
    stream = file.stream().getReader({ mode: 'byob' });
  } catch {
    stream = null;  // no byte stream: read slices as array buffers
  }
  state.reader = stream;
  let buffer = new ArrayBuffer(sliceBytes);
  let offset = 0;
  return async function next() {
    if (!stream) {
      if (offset >= file.size) return null;
      const bytes = new Uint8Array(await file.slice(offset, offset + sliceBytes).arrayBuffer());
      offset += bytes.length;
      return bytes;
    }
    let filled = 0;
    while (filled < sliceBytes) {
      const { done, value } = await stream.read(new Uint8Array(buffer, filled, sliceBytes - filled));
      if (value) buffer = value.buffer;
      if (done) break;
      filled += value.byteLength;
    }
    return filled === 0 ? null : new Uint8Array(buffer, 0, filled);
  };
}

// The whole request body, `{"inputs":["data:TYPE;base64,…","NAME"]}`, as a blob that the
// browser builds from a stream of encoded slices. Blob parts made here would each be copied
// into fresh memory of this worker before the browser copies them again; a stream goes to the
// browser's blob store with no copy of our own. Resolves to null once cancelled.
async function encodeBody(state, file, filename, sliceBytes) {
  const mediaType = /^[\w.+-]+\/[\w.+-]+$/.test(file.type) ? file.type : 'application/octet-stream';
  const text = new TextEncoder();
  const head = text.encode(`{"inputs":["data:${mediaType};base64,`);
  const tail = text.encode(`",${JSON.stringify(filename)}]}`);
  const next = sliceReader(state, file, sliceBytes);
  // No chunk is queued ahead: the stream asks for the next slice only once the browser has
  // taken the previous one, so of the buffers taking turns at most the last one or two
  // enqueued can still be in use, and the third is free to overwrite.
  const buffers = [0, 1, 2].map(() => new Uint8Array((sliceBytes / 3) * 4));
  let turn = 0;
  let done = 0;
  let reported = performance.now();
  let started = false;
  let failure = null;  // the reading error itself, rather than the stream's own wording of it
  const stream = new ReadableStream({
    async pull(controller) {
      if (!started) {
        started = true;
        controller.enqueue(head);
        return;
      }
      let bytes;
      try {
        bytes = await next();
      } catch (error) {
        failure = error;
        throw error;
      }
      if (state.cancelled) {
        controller.error(new Error('cancelled'));
      } else if (bytes === null) {
        controller.enqueue(tail);
        controller.close();
      } else {
        const encoded = buffers[turn++ % buffers.length];
        controller.enqueue(encoded.subarray(0, encodeBase64Into(bytes, bytes.length, encoded)));
        done += bytes.length;
        if (done === file.size || performance.now() - reported >= PROGRESS_MS) {
          reported = performance.now();
          postMessage({ job: state.job, phase: 'reading', done, total: file.size });
        }
      }
    },
  }, { highWaterMark: 0 });
  try {
    const body = await new Response(stream, { headers: { 'Content-Type': 'application/json' } }).blob();
    return state.cancelled ? null : body;
  } catch (error) {
    if (state.cancelled) return null;
    throw failure || error;
  }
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

async function upload({ job, url, file, filename, sliceBytes }) {
  const state = { job, request: null, cancelled: false, reader: null };
  current = state;
  try {
    postMessage({ job, phase: 'reading', done: 0, total: file.size });
    const validSlice = Number.isInteger(sliceBytes) && sliceBytes > 0 && sliceBytes % 3 === 0;
    const body = await encodeBody(state, file, filename, validSlice ? sliceBytes : SLICE_BYTES);
    if (body === null) return;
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
  if (state.reader) state.reader.cancel().catch(() => {});
  if (state.request) state.request.abort();
}
