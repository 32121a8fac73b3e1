// The page's components and its four bindings.
(function () {
  'use strict';
  const P = window.pallomir;
  // The bindings' wiring, the pickers' choices and their first style, written at build time
  // from the server's tables (page-contract.js).
  const CONTRACT = window.pallomirContract;
  const INITIAL_DROPDOWN_STYLE = CONTRACT.initialPickerStyle;
  // The chart never shrinks below this, even in a small window; it then scrolls.
  const MIN_CHART_HEIGHT = 360;
  const CHART_BOTTOM_GAP = 16;

  // A style map replaces the element's whole inline style.
  function applyStyle(element, style) {
    element.removeAttribute('style');
    for (const [name, value] of Object.entries(style || {})) element.style[name] = value;
  }

  // Plain elements: class list, inline style and text.
  function plainElement(id) {
    const element = document.getElementById(id);
    const componentClass = element.dataset.componentClass;
    return {
      get(prop) {
        if (prop === 'children') return element.textContent;
        return undefined;
      },
      set(prop, value) {
        if (prop === 'className') {
          element.className = componentClass ? componentClass + ' ' + value : value;
        } else if (prop === 'style') {
          applyStyle(element, value);
        } else if (prop === 'children') {
          element.textContent = value == null ? '' : String(value);
        }
      },
    };
  }

  function dropdown(id, { multiple, clearable, options, value, placeholder }) {
    let touched = value !== undefined;
    let last = value;
    const plugins = [];
    if (multiple) plugins.push('remove_button');
    if (clearable) plugins.push('clear_button');
    const select = new TomSelect('#' + id, {
      plugins,
      maxItems: multiple ? null : 1,
      valueField: 'value',
      labelField: 'label',
      searchField: ['label'],
      options: (options || []).map((o) => ({ label: o, value: o })),
      items: value === undefined ? [] : [value],
      placeholder,
      allowEmptyOption: false,
      onChange() {
        const current = select.getValue();
        if (!clearable && !multiple && current === '') {
          // A fixed picker cannot be emptied: put the last value back.
          select.setValue(last, true);
          return;
        }
        touched = true;
        last = current;
        P.changed(id, 'value');
      },
    });
    if (multiple) select.on('item_add', () => select.setTextboxValue(''));
    // The style map replaces the control's inline style; the list below it only takes the
    // same entries, since Tom Select shows and places it through its own inline style.
    let listKeys = [];
    function styleControl(style) {
      applyStyle(select.control, style);
      listKeys.forEach((name) => { select.dropdown.style[name] = ''; });
      listKeys = Object.keys(style || {});
      for (const [name, value] of Object.entries(style || {})) select.dropdown.style[name] = value;
    }
    return {
      tomSelect: select,
      get(prop) {
        if (prop !== 'value' || !touched) return undefined;
        const current = select.getValue();
        if (multiple) return Array.isArray(current) ? current : [];
        return current === '' ? null : current;
      },
      set(prop, v) {
        if (prop === 'options') {
          select.clearOptions();
          select.addOptions(v || []);
          select.refreshOptions(false);
        } else if (prop === 'style') {
          styleControl(v);
        }
      },
      initialise() {
        styleControl(INITIAL_DROPDOWN_STYLE);
      },
    };
  }

  // The store also marks the document with its theme, for the page's own stylesheet.
  function themeStore(initial) {
    let data = initial;
    const mark = () => { document.documentElement.dataset.theme = data === 'dark' ? 'dark' : 'light'; };
    mark();
    return {
      get: (prop) => (prop === 'data' ? data : undefined),
      set(prop, value) {
        if (prop !== 'data') return;
        data = value;
        mark();
      },
    };
  }

  // The status line: an error text is shown in the danger colour.
  const ERROR_STATUS = /^(Ошибка|Неподдерживаемый формат)/;
  function statusLine(id) {
    const base = plainElement(id);
    const element = document.getElementById(id);
    return {
      get: base.get,
      set(prop, value) {
        base.set(prop, value);
        if (prop === 'children') element.classList.toggle('status-error', ERROR_STATUS.test(element.textContent));
      },
    };
  }

  function themeSwitch() {
    const input = document.getElementById('theme-switch');
    input.checked = false;
    input.addEventListener('change', () => P.changed('theme-switch', 'value'));
    return { get: (prop) => (prop === 'value' ? input.checked : undefined), set() {} };
  }

  // The upload area: a click opens the file chooser, a drop takes the first file. `contents`
  // stands for the file's base64 data URL; a worker reads, encodes and sends it (sendUpload),
  // so a large file never holds up the page. Progress shows on the area while it works.
  function uploadArea() {
    const area = document.getElementById('upload-data');
    const input = area.querySelector('input[type=file]');
    const progress = area.querySelector('.upload-progress');
    const bar = progress.querySelector('.progress-bar');
    const barBox = progress.querySelector('.progress');
    const text = progress.querySelector('.upload-progress-text');
    const base = plainElement('upload-data');
    let contents;
    let filename;
    let pending = 0;

    function busy(on) {
      area.setAttribute('aria-busy', on ? 'true' : 'false');
      progress.hidden = !on;
      if (!on) show(0, '');
    }
    function show(fraction, caption, waiting = false) {
      const percent = Math.round(Math.max(0, Math.min(1, fraction)) * 100);
      bar.style.width = percent + '%';
      bar.classList.toggle('upload-waiting', waiting);
      barBox.setAttribute('aria-valuenow', String(percent));
      text.textContent = caption;
    }
    async function take(file) {
      if (!file) return;
      const mine = ++pending;
      busy(true);
      show(0, 'Чтение файла…');
      contents = { file };
      filename = file.name;
      try {
        await P.changed('upload-data', 'contents');
      } finally {
        if (mine === pending) busy(false);
      }
    }
    area.addEventListener('click', (event) => {
      if (event.target !== input) input.click();
    });
    area.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') input.click();
    });
    input.addEventListener('change', () => {
      take(input.files[0]);
      input.value = '';
    });
    area.addEventListener('dragover', (event) => {
      event.preventDefault();
      area.classList.add('drag-over');
    });
    area.addEventListener('dragleave', () => area.classList.remove('drag-over'));
    area.addEventListener('drop', (event) => {
      event.preventDefault();
      area.classList.remove('drag-over');
      take(event.dataTransfer.files[0]);
    });
    return {
      get(prop) {
        if (prop === 'contents') return contents;
        if (prop === 'filename') return filename;
        return undefined;
      },
      set: base.set,
      progress: show,
    };
  }

  // Carries update_columns: a file goes through the worker, anything else as plain JSON.
  function uploadSender(area, status) {
    let worker = null;
    let job = 0;
    let settleEarlier = null;
    // Ends the upload under way, if any, with a failure the worker could not report itself.
    let failCurrent = null;
    const CAPTIONS = { reading: 'Чтение файла', sending: 'Отправка на сервер', processing: 'Обработка на сервере…' };
    // A worker whose script did not load (the server refused or dropped the request) or that
    // broke is dropped, and the next upload starts a new one.
    const startWorker = () => {
      if (worker) return;
      const started = new Worker('/assets/upload-worker.js');
      const fail = (event) => {
        event.preventDefault();
        if (worker === started) worker = null;
        started.terminate();
        const reason = event.message
          ? `обработчик загрузки остановился: ${event.message}`
          : 'обработчик загрузки не запустился (сервер не отдал его)';
        if (failCurrent) failCurrent(reason);
      };
      started.addEventListener('error', fail);
      started.addEventListener('messageerror', fail);
      worker = started;
    };
    // Started as soon as the user heads for the upload area, while the file chooser is open
    // or the file is being dragged, rather than after the choice.
    const element = document.getElementById('upload-data');
    for (const event of ['pointerenter', 'focusin', 'dragenter']) element.addEventListener(event, startWorker, { once: true });
    return function sendUpload(name, inputs) {
      const [contents, filename] = inputs;
      if (!contents || !(contents.file instanceof Blob)) return P.postJson(name, inputs);
      startWorker();
      const mine = ++job;
      // A newer file replaces one still on its way; the worker drops the older request.
      if (settleEarlier) settleEarlier(null);
      return new Promise((settle) => {
        settleEarlier = settle;
        const resolve = (answer) => {
          settleEarlier = null;
          failCurrent = null;
          settle(answer);
        };
        failCurrent = (reason) => {
          status.set('children', `Ошибка загрузки файла: ${filename}. ${reason}`);
          resolve(null);
        };
        worker.onmessage = ({ data }) => {
          if (data.job !== mine) return;
          const fraction = data.total > 0 ? data.done / data.total : 0;
          if (data.phase === 'reading') area.progress(0.4 * fraction, `${CAPTIONS.reading}: ${Math.round(fraction * 100)}%`);
          else if (data.phase === 'sending') area.progress(0.4 + 0.5 * fraction, `${CAPTIONS.sending}: ${Math.round(fraction * 100)}%`);
          else if (data.phase === 'processing') area.progress(0.95, CAPTIONS.processing, true);
          else if (data.phase === 'answered' && data.status !== 200) {
            status.set('children', `Ошибка загрузки файла: ${filename}. ${P.describeFailure(data)}`);
            resolve(null);
          } else if (data.phase === 'answered') resolve({ status: data.status, text: data.text });
          else if (data.phase === 'failed') {
            status.set('children', `Ошибка загрузки файла: ${filename}. ${data.message}`);
            resolve(null);
          }
        };
        worker.postMessage({ type: 'upload', job: mine, url: '/api/binding/' + name, file: contents.file, filename });
      });
    };
  }

  // The chart library is by far the page's largest script. It is fetched and run once the page
  // has loaded, so the controls work at once; a figure that arrives earlier waits for it.
  const CHART_LIBRARY = '/assets/plotly.min.js';
  function chartLibrary() {
    const loaded = document.readyState === 'complete'
      ? Promise.resolve()
      : new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    return loaded.then(() => new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = CHART_LIBRARY;
      script.onload = () => resolve(window.Plotly);
      script.onerror = () => reject(new Error('библиотека диаграмм не загрузилась'));
      document.head.appendChild(script);
    }));
  }

  // The chart area: draws the figure as chart-render prepares it, shows the note about totals
  // that cannot be drawn, clears any hover box left from the previous figure, and fills the
  // height left in the window below the controls.
  function chartView() {
    const element = document.getElementById('graph');
    const notice = document.getElementById('chart-notice');
    const library = chartLibrary();
    let plotly = null;
    let figure;
    let waiting = false;
    library.then((loaded) => { plotly = loaded; }, (error) => {
      notice.textContent = `Диаграмма не построена: ${error.message}. Обновите страницу.`;
      notice.hidden = false;
    });
    function fitHeight() {
      const top = element.getBoundingClientRect().top + window.scrollY;
      const height = Math.max(MIN_CHART_HEIGHT, window.innerHeight - top - CHART_BOTTOM_GAP);
      element.style.height = height + 'px';
    }
    function draw() {
      const drawn = window.pallomirChart.prepare(figure);
      notice.textContent = drawn.notice ? drawn.notice.text : '';
      notice.hidden = !drawn.notice;
      fitHeight();
      if (element.classList.contains('js-plotly-plot')) plotly.Fx.unhover(element);
      plotly.react(element, drawn.data, drawn.layout, { responsive: true, displaylogo: false });
    }
    window.addEventListener('resize', fitHeight);
    return {
      get: (prop) => (prop === 'figure' ? figure : undefined),
      set(prop, value) {
        if (prop !== 'figure') return;
        figure = value;
        if (plotly) {
          draw();
        } else if (!waiting) {
          // Drawn once the library has run, with the latest figure by then.
          waiting = true;
          P.track(library.then(() => {
            waiting = false;
            draw();
          }, () => { waiting = false; }));
        }
      },
    };
  }

  // Binding requests that failed, each until the same binding next succeeds: the server
  // refused or dropped them, or no answer came.
  const FAILED_REQUEST = {
    update_graph: 'Диаграмма не обновлена',
    update_columns: 'Колонки файла не получены',
    toggle_theme: 'Тема не переключена',
    update_app_theme: 'Тема не применена',
  };
  function requestNotice() {
    const element = document.getElementById('request-notice');
    const failures = new Map();
    return function show(name, reason) {
      if (reason === null) failures.delete(name);
      else failures.set(name, `${FAILED_REQUEST[name] || name}: ${reason}.`);
      element.textContent = [...failures.values(), failures.size ? 'Повторите действие.' : ''].join(' ').trim();
      element.hidden = failures.size === 0;
    };
  }

  function build() {
    P.reportOutcomes(requestNotice());
    P.register('theme-store', themeStore('light'));
    P.register('theme-switch', themeSwitch());
    const area = uploadArea();
    const status = statusLine('uploaded-filename');
    P.register('upload-data', area);
    P.register('uploaded-filename', status);
    P.register('graph', chartView());
    for (const id of ['main-container', 'app-title', 'controls-card',
      'upload-label', 'level-label', 'value-label', 'chart-label', 'agg-label', 'palette-label']) {
      P.register(id, plainElement(id));
    }
    const dropdowns = {
      'level-dropdown': dropdown('level-dropdown', { multiple: true, clearable: true, placeholder: 'Выберите колонки' }),
      'value-dropdown': dropdown('value-dropdown', { clearable: true, placeholder: 'Выберите колонку' }),
      'chart-type': dropdown('chart-type', { options: CONTRACT.chartTypes, value: 'Treemap' }),
      'agg-type': dropdown('agg-type', { options: CONTRACT.aggregates, value: 'SUM' }),
      'palette-preset': dropdown('palette-preset', { options: CONTRACT.palettePresets, value: CONTRACT.palettePresets[0] }),
    };
    for (const [id, component] of Object.entries(dropdowns)) {
      component.initialise();
      P.register(id, component);
    }
    window.pallomirDropdowns = dropdowns;

    const senders = { update_columns: uploadSender(area, status) };
    for (const { name, triggers, readOnly, outputs } of CONTRACT.bindings) {
      P.defineBinding(name, triggers, readOnly, outputs, senders[name]);
    }
    P.start();
  }

  build();
})();
