// The page side of the binding contract: components expose properties, bindings name their
// triggering inputs, read-only inputs and outputs, and run on the server.
(function () {
  'use strict';

  const components = new Map();  // id -> {get(prop), set(prop, value)}
  const bindings = [];
  let inFlight = 0;
  let idleWaiters = [];
  let started = null;
  // Told of every binding request that failed, with the reason in words, and of every one
  // that succeeded (set by the page: failures must show in it, not only in the console).
  let onOutcome = () => {};

  function register(id, accessor) {
    components.set(id, accessor);
  }

  function getProp(id, prop) {
    const value = components.get(id).get(prop);
    return value === undefined ? null : value;
  }

  // `send(name, inputs)`, optional, carries the request instead of a plain JSON post (the
  // upload sends its file from a worker); it resolves to {status, text}, or to null when it
  // has already told the user what went wrong.
  function defineBinding(name, triggers, readOnly, outputs, send) {
    // The wiring comes from the server's table: a component it names must be on the page.
    for (const [id] of [...triggers, ...readOnly, ...outputs]) {
      if (!components.has(id)) throw new Error(`${name}: the page has no component ${id}`);
    }
    bindings.push({ name, triggers, readOnly, outputs, send: send || postJson, latest: 0, ranOnce: false });
  }

  async function postJson(name, inputs) {
    const response = await fetch('/api/binding/' + name, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ inputs }),
    });
    return { status: response.status, text: await response.text() };
  }

  // Why a request failed, in the user's words: {status, text} of an answer other than 200, or
  // an error thrown on the way (status 0 when no answer came at all).
  function describeFailure({ status, text }) {
    if (status === 0) return 'нет связи с сервером';
    if (status === 413) return 'файл слишком велик для сервера';
    if (status === 503) return 'сервер занят другими запросами, повторите через несколько секунд';
    if (status === 408) return 'сервер не дождался данных запроса';
    try {
      return JSON.parse(text).error || `ответ сервера ${status}`;
    } catch {
      return `ответ сервера ${status}`;
    }
  }

  function describeError(error) {
    // fetch() rejects with a TypeError when no answer came: refused, closed or reset.
    if (error instanceof TypeError) return describeFailure({ status: 0 });
    return error && error.message ? error.message : String(error);
  }

  function triggeredBy(changes) {
    return bindings.filter((b) =>
      b.triggers.some(([id, prop]) => changes.some((c) => c[0] === id && c[1] === prop)));
  }

  function settle() {
    if (inFlight === 0) {
      const waiters = idleWaiters;
      idleWaiters = [];
      waiters.forEach((resolve) => resolve());
    }
  }

  // Runs one binding with the current values; only the answer of its latest run is applied.
  async function run(binding) {
    binding.ranOnce = true;
    const ticket = ++binding.latest;
    const inputs = [...binding.triggers, ...binding.readOnly].map(([id, prop]) => getProp(id, prop));
    inFlight++;
    try {
      const response = await binding.send(binding.name, inputs);
      if (response === null) return;
      if (response.status !== 200) {
        console.error(binding.name + ': ' + response.status + ' ' + response.text);
        if (ticket === binding.latest) onOutcome(binding.name, describeFailure(response));
        return;
      }
      const answer = JSON.parse(response.text);
      if (ticket !== binding.latest) return;
      onOutcome(binding.name, null);
      if (answer.noUpdate) return;
      binding.outputs.forEach(([id, prop], i) => components.get(id).set(prop, answer.outputs[i]));
      await Promise.all(triggeredBy(binding.outputs).map(run));
    } catch (error) {
      console.error(binding.name + ': ' + error);
      if (ticket === binding.latest) onOutcome(binding.name, describeError(error));
    } finally {
      inFlight--;
      settle();
    }
  }

  // A property changed in the page (by the user): run every binding it triggers.
  function changed(id, prop) {
    return Promise.all(triggeredBy([[id, prop]]).map(run));
  }

  // Every binding once with the initial values, in table order; one that already ran as a
  // consequence of an earlier one is not run again.
  function start() {
    started = (async () => {
      for (const binding of bindings) {
        if (!binding.ranOnce) await run(binding);
      }
    })();
    return started;
  }

  // Work started by a component that the page is not settled without (the first chart waits
  // for the chart library): counted like a binding request until it ends.
  function track(promise) {
    inFlight++;
    return Promise.resolve(promise).catch((error) => {
      console.error(String(error));
    }).finally(() => {
      inFlight--;
      settle();
    });
  }

  // Resolves once no binding request or tracked work is pending (used by the browser tests).
  async function idle() {
    await started;
    await new Promise((resolve) => {
      idleWaiters.push(resolve);
      settle();
    });
  }

  // `handler(name, reason)`: reason is the failure in words, or null when the request succeeded.
  function reportOutcomes(handler) {
    onOutcome = handler;
  }

  window.pallomir = {
    register, defineBinding, changed, start, idle, track, postJson, get: getProp,
    describeFailure, describeError, reportOutcomes,
  };
})();
