// Loads the page in traced mode in headless Chromium and writes <pre id="trace"> to a file.
// node page_trace.js URL OUT
const fs = require('fs');
const { chromium } = require('playwright-core');

(async () => {
  const [url, out] = process.argv.slice(2);
  if (!url || !out) {
    console.error('usage: node page_trace.js URL OUT');
    process.exit(64);
  }
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
  });
  try {
    const page = await browser.newPage();
    // The runner's messages reach the console as warnings; a missing favicon is no news.
    page.on('console', (m) => {
      const t = m.text();
      if ((m.type() === 'warning' || m.type() === 'error') && !t.startsWith('Failed to load resource')) {
        console.error(t);
      }
    });
    await page.goto(url);
    await page.waitForFunction(() => document.title === 'trace done' || document.title === 'trace failed',
                               null, { timeout: 0 });
    const title = await page.title();
    if (title !== 'trace done') {
      console.error('page_trace: ' + url + ': ' + title + ': ' + (await page.textContent('#status')));
      process.exitCode = 1;
      return;
    }
    // Whole or not at all: a temp file beside, then a rename.
    fs.writeFileSync(out + '.tmp', await page.textContent('#trace'));
    fs.renameSync(out + '.tmp', out);
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error('page_trace: ' + e.message);
  process.exit(1);
});
