// Runs the page's traced mode in headless Chromium on a key file and writes the page's trace
// (the text of <pre id="trace">) to OUT. WORLD, when given, is the world it plays over: one of
// our worlds by name (index.html?land=NAME), or a landscape file or a picture, chosen with the
// page's file button first, as a player would, and then traced over (?dropped).
// node page_trace.js WEB_DIR KEYS SEED FRAMES OUT [WORLD]
const fs = require('fs');
const { serve, pageFiles, launch } = require('./server');

// A world given as a path (with a "/" or a "."), not as one of our worlds' names.
const isFile = (world) => /[\/.]/.test(world);

// Chooses `file` with the page's world button: resolves when the page plays it, or fails with
// what the page said of it.
async function chooseWorld(page, url, file) {
  await page.goto(url + '/index.html');
  await page.setInputFiles('#world-file', file);
  await page.waitForFunction(() => /[?&]dropped(&|=|$)/.test(location.search) ||
                                   document.getElementById('world-status').className === 'error',
                             null, { timeout: 20000 });
  if (!/[?&]dropped(&|=|$)/.test(new URL(page.url()).search)) {
    throw new Error(`the page does not play ${file}: ${await page.textContent('#world-status')}\n` +
                    await page.textContent('#world-report'));
  }
}

// The page's trace of `frames` frames of the key file served as /run.keys, over `world` (see
// above; a file must have been chosen on this page already).
async function pageTrace(page, url, seed, frames, world) {
  const query = new URLSearchParams({ trace: 'run.keys', seed: seed, frames: frames });
  if (world && isFile(world)) query.set('dropped', '');
  else if (world) query.set('land', world);
  await page.goto(url + '/trace.html?' + query);
  await page.waitForFunction(() => document.title === 'trace done' || document.title === 'trace failed',
                             null, { timeout: 0 });
  if ((await page.title()) !== 'trace done') {
    throw new Error('the page says: ' + (await page.textContent('#status')));
  }
  return page.textContent('#trace');
}

module.exports = { chooseWorld, pageTrace };

if (require.main === module) {
  (async () => {
    const [webDir, keys, seed, frames, out, world] = process.argv.slice(2);
    if (!out) {
      console.error('usage: node page_trace.js WEB_DIR KEYS SEED FRAMES OUT [WORLD]');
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
      if (world && isFile(world)) await chooseWorld(page, server.url, world);
      const trace = await pageTrace(page, server.url, seed, frames, world);
      // Whole or not at all: a temp file beside, then a rename.
      fs.writeFileSync(out + '.tmp', trace);
      fs.renameSync(out + '.tmp', out);
    } finally {
      await browser.close();
      await server.close();
    }
  })().catch((e) => {
    console.error('page_trace: ' + e.message);
    process.exit(1);
  });
}
