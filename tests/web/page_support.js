// What the page's tests share beyond the server: the test's frame, checks, the viewer's state and
// the canvas, the traced page's frames, the native runner's replay.
const crypto = require('crypto');
const { spawnSync } = require('child_process');
const path = require('path');
const { serve, pageFiles, launch } = require('./server');

function check(ok, what) {
  if (!ok) throw new Error(what);
}

// A test of the page, `node NAME.js USAGE`: the page's files from the first argument (a build's
// web/ folder) served, headless Chromium with one page of 1280x800, and
// `body({page, url, args, step, browser, server})` the test, `args` the rest of the command line,
// `browser` for pages of other sizes (`watchErrors(page)` holds their errors against the test
// too), `server` to stop the server ({close()}). Errors of the
// page's scripts and on its console fail it at the end; a failure exits 1 after "NAME: ".
// `served(args)`, when given, names more files to serve: {'/PATH': FILE}.
function pageTest(name, usage, body, served = () => ({})) {
  (async () => {
    const args = process.argv.slice(2);
    if (args.length < usage.split(' ').filter((w) => !w.startsWith('[')).length) {
      console.error(`usage: node ${name}.js ${usage}`);
      process.exit(64);
    }
    const server = await serve(Object.assign(pageFiles(args[0]), served(args.slice(1))));
    const browser = await launch();
    const problems = [];
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      const watchErrors = (p) => {
        p.on('pageerror', (e) => problems.push('page error: ' + e.message));
        p.on('console', (m) => {
          if (m.type() === 'error') problems.push('console error: ' + m.text());
        });
      };
      watchErrors(page);
      await body({ page, url: server.url, args: args.slice(1), step: (w) => console.log(`${name}: ${w}`),
                   browser, server, watchErrors });
      check(problems.length === 0, problems.join('\n'));
    } finally {
      await browser.close();
      await server.close();
    }
  })().catch((e) => {
    console.error(`${name}: ${e.message}`);
    process.exit(1);
  });
}

// The viewer's state (Module.qavViewer) and the SHA-256 of the canvas's picture as RGB, both of
// one moment: the viewer's loop runs between the page's tasks, never inside this one.
async function viewerFrame(page) {
  const { state, rgb } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = new Array(rgba.length / 4 * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4) {
      rgb[j++] = rgba[i];
      rgb[j++] = rgba[i + 1];
      rgb[j++] = rgba[i + 2];
    }
    return { state: Object.assign({}, Module.qavViewer), rgb: rgb };
  });
  state.picture = crypto.createHash('sha256').update(Buffer.from(rgb)).digest('hex');
  return state;
}

// Waits until the viewer's state passes `pred` (a function of the state, run in the page).
async function untilViewer(page, pred, what, timeout = 20000) {
  await page.waitForFunction(`Module.qavViewer && (${pred})(Module.qavViewer)`, null, { timeout })
    .catch(async () => {
      const v = await page.evaluate(() => [window.Module && Module.qavViewer,
                                           document.getElementById('prompt').textContent]);
      throw new Error('timed out waiting until ' + what + '; the viewer: ' + JSON.stringify(v));
    });
  return viewerFrame(page);
}

// The traced page's frames (trace.html?watch): `now()` the last frame shown ({frame, frames,
// keys, state}, `keys` the scan codes the game held in it), `until(pred, arg, what)` waits for a
// frame that passes `pred` (run in the page on Module.qavWatch), `log()` starts keeping every
// frame and `logged()` gives those kept ({frame, keys, state}) and starts again.
function frames(page) {
  const now = () => page.evaluate(() => {
    const w = Module.qavWatch;
    return w ? { frame: w.frame, frames: w.frames, keys: w.keys, state: JSON.parse(w.line) } : null;
  });
  const until = (pred, arg, what, timeout = 15000) =>
    page.waitForFunction(pred, arg, { timeout }).catch(async () => {
      const w = await now().catch(() => null);
      throw new Error('timed out waiting until ' + what + (w ? '; the last frame: ' + JSON.stringify(w) : ''));
    });
  const log = () => page.evaluate(() => { Module.qavWatch.log = []; });
  const logged = () => page.evaluate(() => {
    const kept = Module.qavWatch.log.map((f) => ({ frame: f.frame, keys: f.keys, state: JSON.parse(f.line) }));
    Module.qavWatch.log = [];
    return kept;
  });
  return { now, until, log, logged };
}

// The scan codes of the keys the tests hold, as the game's key table holds them.
const SCAN = { ArrowUp: 0x48, ArrowDown: 0x50, ArrowLeft: 0x4B, ArrowRight: 0x4D, Space: 0x39,
               KeyB: 0x30, Comma: 0x33, Slash: 0x35, Numpad5: 0x4C, KeyD: 0x20, Escape: 0x01 };

// qav9j-sim --replay FILE over DATA_DIR, in FILE's folder (its messages name the file as the
// page's do): the exit code and the messages without "qav9j-sim: ".
function simReplay(sim, dataDir, file) {
  const r = spawnSync(path.resolve(sim), ['--data', path.resolve(dataDir), '--replay', path.basename(file)],
                      { cwd: path.dirname(file), stdio: ['ignore', 'ignore', 'pipe'] });
  if (r.error) throw r.error;
  const messages = r.stderr.toString().split('\n').filter((l) => l)
    .map((l) => l.replace(/^qav9j-sim: /, ''));
  return { code: r.status, messages: messages };
}

module.exports = { pageTest, check, viewerFrame, untilViewer, simReplay, frames, SCAN };
