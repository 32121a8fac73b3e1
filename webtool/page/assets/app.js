// The page's components and its four bindings.
(function () {
  'use strict';
  const P = window.pallomir;

  const PALETTE_PRESETS = [
    'Business (спокойный)', 'Tech Style (яркий)', 'Analytics (контрастный)', 'Dark (ночной)',
    'Soft (пастель)',
  ];
  const INITIAL_DROPDOWN_STYLE = { color: 'black', backgroundColor: 'white' };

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

  function themeStore(initial) {
    let data = initial;
    return {
      get: (prop) => (prop === 'data' ? data : undefined),
      set(prop, value) {
        if (prop === 'data') data = value;
      },
    };
  }

  function themeSwitch() {
    const input = document.getElementById('theme-switch');
    input.checked = false;
    input.addEventListener('change', () => P.changed('theme-switch', 'value'));
    return { get: (prop) => (prop === 'value' ? input.checked : undefined), set() {} };
  }

  // The upload area: a click opens the file chooser, a drop takes the first file; the file is
  // read as a base64 data URL and `contents` and `filename` are set together.
  function uploadArea() {
    const area = document.getElementById('upload-data');
    const input = area.querySelector('input[type=file]');
    const base = plainElement('upload-data');
    let contents;
    let filename;
    function take(file) {
      if (!file) return;
      const reader = new FileReader();
      reader.onload = () => {
        contents = reader.result;
        filename = file.name;
        P.changed('upload-data', 'contents');
      };
      reader.readAsDataURL(file);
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
    };
  }

  function chartView() {
    const element = document.getElementById('graph');
    let figure;
    return {
      get: (prop) => (prop === 'figure' ? figure : undefined),
      set(prop, value) {
        if (prop !== 'figure') return;
        figure = value;
        Plotly.react(element, value.data || [], value.layout || {}, { responsive: true, displaylogo: false });
      },
    };
  }

  function build() {
    P.register('theme-store', themeStore('light'));
    P.register('theme-switch', themeSwitch());
    P.register('upload-data', uploadArea());
    P.register('graph', chartView());
    for (const id of ['main-container', 'app-title', 'controls-card', 'uploaded-filename',
      'upload-label', 'level-label', 'value-label', 'chart-label', 'agg-label', 'palette-label']) {
      P.register(id, plainElement(id));
    }
    const dropdowns = {
      'level-dropdown': dropdown('level-dropdown', { multiple: true, clearable: true, placeholder: 'Выберите колонки' }),
      'value-dropdown': dropdown('value-dropdown', { clearable: true, placeholder: 'Выберите колонку' }),
      'chart-type': dropdown('chart-type', { options: ['Sunburst', 'Treemap', 'Icicle'], value: 'Treemap' }),
      'agg-type': dropdown('agg-type', { options: ['SUM', 'COUNT', 'AVG'], value: 'SUM' }),
      'palette-preset': dropdown('palette-preset', { options: PALETTE_PRESETS, value: PALETTE_PRESETS[0] }),
    };
    for (const [id, component] of Object.entries(dropdowns)) {
      component.initialise();
      P.register(id, component);
    }
    window.pallomirDropdowns = dropdowns;

    const labels = ['upload-label', 'level-label', 'value-label', 'chart-label', 'agg-label', 'palette-label'];
    const pickers = ['level-dropdown', 'value-dropdown', 'chart-type', 'agg-type', 'palette-preset'];
    P.defineBinding('toggle_theme', [['theme-switch', 'value']], [], [['theme-store', 'data']]);
    P.defineBinding('update_app_theme', [['theme-store', 'data']], [], [
      ['main-container', 'style'], ['app-title', 'className'], ['controls-card', 'className'],
      ['upload-data', 'style'], ['uploaded-filename', 'style'],
      ...labels.map((id) => [id, 'style']), ...pickers.map((id) => [id, 'style']),
    ]);
    P.defineBinding('update_columns', [['upload-data', 'contents']], [['upload-data', 'filename']], [
      ['level-dropdown', 'options'], ['value-dropdown', 'options'], ['uploaded-filename', 'children'],
    ]);
    P.defineBinding('update_graph', [
      ['level-dropdown', 'value'], ['value-dropdown', 'value'], ['chart-type', 'value'],
      ['agg-type', 'value'], ['palette-preset', 'value'], ['theme-store', 'data'],
    ], [], [['graph', 'figure']]);
    P.start();
  }

  build();
})();
