// The player's page installs and plays offline. Chromium finds it installable (its manifest names
// the game, its icons are the game's of the sizes it states, it starts standalone), and the page
// shows the project's version. Loaded once, its service worker takes it over and keeps its files
// under the version; then the server is stopped and the page reloaded: it starts and plays with no
// network at all (a game played with the keyboard and saved replays equal in qav9j-sim, the
// engine opened in it), and the sound box, volume and last world are still as they were left. A
// new version served on the same address replaces the old one at the next visit: its page, its
// service worker and its cache, the old cache gone, and it too plays offline.
// node page_offline.js WEB_DIR SIM DATA_DIR VERSION
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pageTest, check, simReplay } = require('./page_support');
const { serve, pageFiles } = require('./server');

pageTest('page_offline', 'WEB_DIR SIM DATA_DIR VERSION', async ({ page, url, args, step, server }) => {
  const [sim, dataDir, version] = args;
  const web = path.dirname(pageFiles(process.argv[2])['/index.html']);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'page_offline-'));
  try {
    const until = (pred, what, arg) => page.waitForFunction(pred, arg, { timeout: 20000 }).catch(async () => {
      const said = await page.evaluate(() => [location.href, document.getElementById('status').textContent,
                                              document.getElementById('prompt').textContent]).catch(() => null);
      throw new Error('timed out waiting until ' + what + ': ' + JSON.stringify(said));
    });
    const caches = () => page.evaluate(async () => {
      const out = {};
      for (const name of await caches.keys()) {
        out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
      }
      return out;
    });

    // --- installable, and which version
    await page.goto(url + '/index.html?land=islands');
    await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
    const cdp = await page.context().newCDPSession(page);
    // The test's browser profile is a private one, which installs nothing: that says nothing of
    // the page.
    const errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
      .filter((e) => e.errorId !== 'in-incognito');
    check(errors.length === 0, 'Chromium cannot install the page: ' + JSON.stringify(errors));
    const manifest = JSON.parse(fs.readFileSync(path.join(web, 'manifest.webmanifest'), 'utf8'));
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(web, icon.src));
      const size = `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
      check(icon.sizes === size && icon.type === 'image/png', `${icon.src} is ${size}, the manifest says ${icon.sizes}`);
    }
    check(manifest.name === 'QAV9J' && manifest.display === 'standalone' && manifest.theme_color &&
          manifest.background_color && manifest.start_url, 'the manifest lacks what an installed page needs');
    const footer = await page.textContent('#version');
    check(footer === `QAV9J ${version}`, `the page says "${footer}", not the project's version ${version}`);
    step(`installable (${manifest.icons.map((i) => i.sizes).join(', ')} icons, starting at ${manifest.start_url}), ` +
         `"${footer}"`);

    // --- kept by its service worker; the sound and the world set as a player leaves them
    await until(() => navigator.serviceWorker.controller, 'the service worker controls the page');
    const kept = await caches();
    const name = `qav9j-${version}`;
    const page1 = ['controls.js', 'icon-192.png', 'icon-512.png', 'index.data', 'index.html', 'index.js',
                   'index.wasm', 'manifest.webmanifest', 'offline.js', 'recordings.js', 'worlds.js'];
    check(JSON.stringify(Object.keys(kept)) === JSON.stringify([name]) &&
          page1.every((f) => kept[name].includes(f)), 'the cache holds ' + JSON.stringify(kept));
    step(`kept in ${name}: ${kept[name].join(' ')}`);
    await page.locator('#sound').uncheck();
    await page.evaluate(() => {
      const volume = document.getElementById('volume');
      volume.value = 30;
      volume.dispatchEvent(new Event('change'));
    });

    // --- no network at all: the server is gone, and the installed page's start comes up
    await server.close();
    await page.goto(url + '/' + manifest.start_url);
    await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the page starts offline');
    const offline = await page.evaluate(() => [document.getElementById('world').textContent,
                                               document.getElementById('sound').checked,
                                               document.getElementById('volume').value]);
    check(JSON.stringify(offline) === JSON.stringify(['World: Islands (islands.ln2), one of ours.', false, '30']),
          'offline, the page shows ' + JSON.stringify(offline));
    const played = await play('offline');
    step(`offline: ${offline[0]} Sound ${offline[1] ? 'on' : 'off'}, volume ${offline[2]}; ${played}`);

    // --- a new version on the same address: its page and its cache at the next visit
    const next = `${version}-next`;
    const files = pageFiles(web);
    for (const [file, from, to] of [['index.html', `QAV9J ${version}<`, `QAV9J ${next}<`],
                                    ['sw.js', `'qav9j-${version}'`, `'qav9j-${next}'`]]) {
      const text = fs.readFileSync(files['/' + file], 'utf8');
      check(text.includes(from), `${file} does not hold ${from}`);
      files['/' + file] = path.join(tmp, file);
      fs.writeFileSync(files['/' + file], text.replace(from, to));
    }
    const again = await serve(files, Number(new URL(url).port));
    try {
      await page.goto(url + '/index.html');
      await until((v) => document.getElementById('version').textContent === 'QAV9J ' + v, 'the new version shows', next);
      // The new service worker installs from the network, then drops the old cache.
      for (let tries = 0; ; tries++) {
        const now = await caches();
        if (JSON.stringify(Object.keys(now)) === JSON.stringify([`qav9j-${next}`]) &&
            page1.every((f) => now[`qav9j-${next}`].includes(f))) break;
        check(tries < 200, 'the new version\'s cache did not replace the old one: ' + JSON.stringify(now));
        await page.waitForTimeout(100);
      }
    } finally {
      await again.close();
    }
    await page.goto(url + '/index.html');
    await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the new version starts offline');
    check((await page.textContent('#version')) === `QAV9J ${next}`, 'offline, the old version came back');
    const last = await caches();
    check(JSON.stringify(Object.keys(last)) === JSON.stringify([`qav9j-${next}`]),
          'the caches are ' + Object.keys(last));
    step(`the next version replaced it: "${await page.textContent('#version')}", ` +
         `cache ${Object.keys(last)}; offline again it starts`);
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }

  // A few seconds of play with the keyboard, Esc, and the saved recording replayed in
  // qav9j-sim: equal, with the engine opened in it.
  async function play(what) {
    await page.keyboard.press('Enter');
    await page.waitForTimeout(500);
    await page.keyboard.down('ArrowUp');
    await page.waitForTimeout(500);
    await page.keyboard.up('ArrowUp');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('save').disabled, null, { timeout: 20000 });
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save').click()]);
    const file = path.join(tmp, download.suggestedFilename());
    await download.saveAs(file);
    const replayed = simReplay(sim, dataDir, file);
    check(replayed.code === 0 && replayed.messages.length === 0,
          `${what}: the game played does not replay equal: ${replayed.messages}`);
    const trace = path.join(tmp, 'replay.trace');
    const r = require('child_process').spawnSync(path.resolve(sim),
      ['--data', path.resolve(dataDir), '--replay', file, '--trace', trace]);
    check(r.status === 0, `${what}: qav9j-sim --replay --trace failed`);
    const lines = fs.readFileSync(trace, 'utf8').trim().split('\n');
    const engine = Math.max(...lines.map((l) => JSON.parse(l).Drom.EngineSpeed));
    check(engine > 50, `${what}: the engine never opened in the game played`);
    return `played ${lines.length} frames, the engine up to ${engine}, replayed equal in qav9j-sim`;
  }
});
