// Runs the page's traced mode in headless Chromium on a key file and writes the page's trace
// (the text of <pre id="trace">) to OUT.
// node page_trace.js WEB_DIR KEYS SEED FRAMES OUT
const fs = require('fs');
const { serve, pageFiles, launch } = require('./server');

(async () => {
  const [webDir, keys, seed, frames, out] = process.argv.slice(2);
  if (!out) {
    console.error('usage: node page_trace.js WEB_DIR KEYS SEED FRAMES OUT');
    process.exit(64);
  }
  const files = pageFiles(webDir);
  files['/run.keys'] = keys;
  const server = await serve(files);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    // The runner's messages reach the console as warnings.
    page.on('console', (m) => {
      if (m.type() === 'warning' || m.type() === 'error') console.error(m.text());
    });
    const query = new URLSearchParams({ trace: 'run.keys', seed: seed, frames: frames });
    await page.goto(server.url + '/index.html?' + query);
    await page.waitForFunction(() => document.title === 'trace done' || document.title === 'trace failed',
                               null, { timeout: 0 });
    if ((await page.title()) !== 'trace done') {
      throw new Error('the page says: ' + (await page.textContent('#status')));
    }
    // Whole or not at all: a temp file beside, then a rename.
    fs.writeFileSync(out + '.tmp', await page.textContent('#trace'));
    fs.renameSync(out + '.tmp', out);
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => {
  console.error('page_trace: ' + e.message);
  process.exit(1);
});
