// The two processes every browser benchmark of the web tool needs: pallomir's test server on
// a free port, and headless Chromium.
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

// Starts the test server binary; resolves to {server, baseUrl} once it listens.
export async function startTestServer(serverBinary) {
  const server = spawn(serverBinary, ['0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const baseUrl = await new Promise((resolve, reject) => {
    server.on('error', reject);
    server.stdout.on('data', (chunk) => {
      const match = /listening on (\d+)/.exec(chunk.toString());
      if (match) resolve(`http://127.0.0.1:${match[1]}`);
    });
  });
  return { server, baseUrl };
}

// Debian's Chromium, headless, with nothing running beside the page.
export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
}
