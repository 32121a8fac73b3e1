// Bundles the chart renderer with only the hierarchy traces into one minified script.
// Usage: node bundle_plotly.mjs NODE_MODULES OUTPUT_FILE
// Works offline from the pinned packages in node_modules.
import { readFileSync } from 'node:fs';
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

// The icicle gives the renderer's own root above several first-level nodes a column of its
// own, which the page does not show: at the top of the tree the first level starts at the edge.
// Each change names the exact text it replaces, so a different renderer version fails here.
const ICICLE_CHANGES = [
  {
    file: /plotly\.js[\\/]src[\\/]traces[\\/]icicle[\\/]draw_descendants\.js$/,
    from: '        maxDepth: trace._maxDepth\n    });',
    to: '        maxDepth: trace._maxDepth,\n        skipRoot: cd0.hasMultipleRoots && helpers.isHierarchyRoot(entry)\n    });',
  },
  {
    file: /plotly\.js[\\/]src[\\/]traces[\\/]icicle[\\/]partition\.js$/,
    from: '    var result = d3Hierarchy',
    to: [
      '    var skipped = opts.skipRoot && entry.height > 0 ? entry.height + 1 : 0;',
      '    if(skipped) {',
      '        if(swapXY) newWidth = newWidth * skipped / (skipped - 1);',
      '        else newHeight = newHeight * skipped / (skipped - 1);',
      '    }',
      '    var result = d3Hierarchy',
    ].join('\n'),
  },
  {
    file: /plotly\.js[\\/]src[\\/]traces[\\/]icicle[\\/]partition\.js$/,
    from: '    if(swapXY || flipX || flipY) {',
    to: [
      '    if(skipped) {',
      '        var layer = (swapXY ? newWidth : newHeight) / skipped;',
      '        result.each(function(node) {',
      '            node.y0 = Math.max(0, node.y0 - layer);',
      '            node.y1 = Math.max(0, node.y1 - layer);',
      '        });',
      '    }',
      '    if(swapXY || flipX || flipY) {',
    ].join('\n'),
  },
];

const patchIcicle = {
  name: 'icicle-first-level',
  setup(build) {
    build.onLoad({ filter: /plotly\.js[\\/]src[\\/]traces[\\/]icicle[\\/](draw_descendants|partition)\.js$/ }, (args) => {
      let text = readFileSync(args.path, 'utf8');
      for (const change of ICICLE_CHANGES.filter((c) => c.file.test(args.path))) {
        if (!text.includes(change.from)) throw new Error(`${args.path} has no text "${change.from}"`);
        text = text.replace(change.from, change.to);
      }
      return { contents: text, loader: 'js' };
    });
  },
};

try {
  await esbuild.build({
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
    plugins: [patchIcicle],
    logLevel: 'error',
    outfile: output,
  });
} catch (error) {
  console.error(`bundling the chart renderer failed: ${error.message}`);
  process.exit(1);
}
