// The chart renderer with only the trace types the page draws: treemap, sunburst and icicle.
// Bundled at build time into one script that defines the global `Plotly`.
'use strict';

var Plotly = require('plotly.js/lib/core');

Plotly.register([require('plotly.js/lib/treemap'), require('plotly.js/lib/sunburst'), require('plotly.js/lib/icicle')]);

module.exports = Plotly;
