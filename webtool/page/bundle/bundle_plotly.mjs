// Bundles the chart renderer with only the hierarchy traces into one minified script.
// Usage: node bundle_plotly.mjs NODE_MODULES OUTPUT_FILE
// Works offline from the pinned packages in node_modules.
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [nodeModules, output] = process.argv.slice(2);
if (!nodeModules || !output) {
  console.error('usage: node bundle_plotly.mjs NODE_MODULES OUTPUT_FILE');
  process.exit(2);
}
const require = createRequire(join(nodeModules, 'noop.js'));
const esbuild = require('esbuild');
const here = dirname(fileURLToPath(import.meta.url));

try {
  esbuild.buildSync({
    entryPoints: [join(here, 'plotly-hierarchy.js')],
    nodePaths: [nodeModules],
    bundle: true,
    minify: true,
    format: 'iife',
    globalName: 'Plotly',
    target: 'es2018',
    platform: 'browser',
    // Some of the renderer's small dependencies test for a Node-style `global`.
    define: { global: 'window' },
    // The map traces' stylesheet comes along with the core; the page draws no map.
    loader: { '.css': 'empty' },
    legalComments: 'none',
    logLevel: 'error',
    outfile: output,
  });
} catch (error) {
  console.error(`bundling the chart renderer failed: ${error.message}`);
  process.exit(1);
}
