// How a figure from the server is handed to the chart renderer. The figure itself stays as
// the server sent it; only the copy that is drawn is adjusted here.
(function () {
  'use strict';

  const HIERARCHY_TYPES = new Set(['treemap', 'sunburst', 'icicle']);
  // The server lifts a total of zero or less to this value so that every node stays positive.
  const NON_POSITIVE_FLOOR = 1e-9;
  // The renderer's own tolerance when it checks that a parent covers its children.
  const ALMOST_EQUAL = 1 - 1e-6;

  // Counts the nodes whose total is zero or negative, and tells whether the renderer can
  // lay the tree out with these values: every parent at least the sum of its children, and
  // at least one first-level node with an area.
  function inspectHierarchy(trace, values) {
    const ids = trace.ids || [];
    const parents = trace.parents || [];
    const valueOf = new Map();
    const childSum = new Map();
    let nonPositive = 0;
    let positiveTopLevel = 0;
    ids.forEach((id, i) => {
      const value = values[i];
      valueOf.set(id, value);
      if (value <= 0) nonPositive++;
      const parent = parents[i] || '';
      if (parent === '' && value > 0) positiveTopLevel++;
      childSum.set(parent, (childSum.get(parent) || 0) + value);
    });
    let parentsCoverChildren = true;
    for (const [parent, sum] of childSum) {
      if (parent !== '' && valueOf.has(parent) && valueOf.get(parent) < sum * ALMOST_EQUAL) {
        parentsCoverChildren = false;
      }
    }
    return {
      nodes: ids.length,
      nonPositive,
      drawable: parentsCoverChildren && positiveTopLevel > 0,
    };
  }

  // A total of zero or less is drawn as 0, not as the server's tiny positive stand-in: a
  // group that sums to 0 with children that sum to 0 then still fits its parent.
  function drawnValues(trace) {
    return (trace.values || []).map((v) => (Number(v) <= NON_POSITIVE_FLOOR ? 0 : Number(v)));
  }

  // The hover text: the share of the parent as a percent with one decimal, and no extra box
  // with the trace name. Given per node, so the renderer's implied root above the first
  // level (which is no node of the figure) shows no hover at all.
  function hoverTemplates(trace) {
    const template = String(trace.hovertemplate || '')
      .split('%{percentParent}').join('%{percentParent:.1%}') + '<extra></extra>';
    return (trace.ids || []).map(() => template);
  }

  // The renderer reads its texts as a small markup language (tags, entities, links). Texts from
  // the data are shown as they are: their markup characters become entities, which the
  // renderer turns back into the characters themselves.
  function escapeMarkup(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  // Node labels, with any per-node texts; the hover template is the server's own markup.
  function escapedTexts(trace) {
    const escaped = { labels: (trace.labels || []).map(escapeMarkup) };
    for (const key of ['text', 'hovertext']) {
      if (Array.isArray(trace[key])) escaped[key] = trace[key].map(escapeMarkup);
      else if (typeof trace[key] === 'string') escaped[key] = escapeMarkup(trace[key]);
    }
    return escaped;
  }

  // The title may name a column of the data (the failure figure names a missing one).
  function escapedLayout(layout) {
    const title = layout.title;
    if (title == null) return layout;
    const escaped = typeof title === 'string'
      ? escapeMarkup(title)
      : Object.assign({}, title, title.text == null ? {} : { text: escapeMarkup(title.text) });
    return Object.assign({}, layout, { title: escaped });
  }

  function blockedLayout(layout) {
    return Object.assign({}, layout, {
      xaxis: { visible: false },
      yaxis: { visible: false },
    });
  }

  // Returns {data, layout, notice}: what to draw and, when some totals cannot be shown as
  // areas, the text to show with the chart; `blocked` when nothing could be drawn at all.
  function prepare(figure) {
    const data = (figure && figure.data) || [];
    const layout = escapedLayout(Object.assign({}, (figure && figure.layout) || {}));
    const trace = data[0];
    if (!trace || !HIERARCHY_TYPES.has(trace.type)) return { data, layout, notice: null };

    const values = drawnValues(trace);
    const found = inspectHierarchy(trace, values);
    if (!found.drawable) {
      return {
        data: [],
        layout: blockedLayout(layout),
        notice: {
          blocked: true,
          text: 'Диаграмма не построена: группы с нулевым или отрицательным итогом нельзя показать площадью. ' +
            `Таких групп: ${found.nonPositive} из ${found.nodes}. ` +
            'Выберите другую колонку значений или агрегацию COUNT.',
        },
      };
    }
    const drawn = Object.assign({}, trace, escapedTexts(trace),
      { values, hovertemplate: hoverTemplates(trace), hoverinfo: 'none' });
    const notice = found.nonPositive === 0 ? null : {
      blocked: false,
      text: 'Группы с нулевым или отрицательным итогом не видны на диаграмме: ' +
        `${found.nonPositive} из ${found.nodes}.`,
    };
    return { data: [drawn, ...data.slice(1)], layout, notice };
  }

  window.pallomirChart = { prepare, inspectHierarchy, escapeMarkup };
})();
