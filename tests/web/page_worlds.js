// Other worlds in the page, against the native programs. A world of the player's own, chosen
// with the file button or dropped on the page: bitmaps and PNGs of every maker (painted here,
// our PNG writer's, ImageMagick's in the RGB and the palette kind, with its gamma and colour
// chunks), and a landscape file as it is. Each: the page shows what dromland2 prints for it, its
// landscape is dromland2's conversion byte for byte, and its traced run equals qav9j-sim's over
// that conversion. Damaged pictures: dromland2's error on the page, the game's own world still
// playing. The menu: our worlds, each played over its file, the way back, a name the page does
// not have. Recordings over a dropped world and one of ours hold the landscape and replay equal
// in qav9j-sim from a folder without it, and in the page's viewer.
// node page_worlds.js WEB_DIR SIM DATA_DIR DROMLAND2 KEYS
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { pageTest, check, untilViewer } = require('./page_support');
const { pageTrace } = require('./page_trace');

const FRAMES = 300;  // of the key file, for each traced world

// A 24-bit bitmap, bottom-up, of `paint(x, y)` -> [r, g, b].
function bitmap(width, height, paint) {
  const row = Math.ceil(width * 3 / 4) * 4;
  const b = Buffer.alloc(54 + row * height);
  b.write('BM', 0);
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(width, 18);
  b.writeInt32LE(height, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [r, g, bl] = paint(x, y);
      const o = 54 + (height - 1 - y) * row + x * 3;
      b[o] = bl;
      b[o + 1] = g;
      b[o + 2] = r;
    }
  }
  return b;
}

// An 8-bit PNG of `paint(x, y)` -> [r, g, b, a], with alpha when `alpha`, and a gAMA chunk of
// `gamma` (1: linear light, which colour management would change into other values).
function png(width, height, paint, { alpha = false, gamma = 0 } = {}) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, crc]);
  };
  const n = alpha ? 4 : 3;
  const raw = Buffer.alloc((width * n + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const p = paint(x, y);
      for (let i = 0; i < n; i++) raw[y * (width * n + 1) + 1 + x * n + i] = p[i];
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = alpha ? 6 : 2;
  const g = Buffer.alloc(4);
  g.writeUInt32BE(Math.round(gamma * 100000));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
                        chunk('IHDR', ihdr)].concat(gamma ? [chunk('gAMA', g)] : [])
                       .concat([chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// Hills, a lake over the building at column 500 and a column without land at 2590: a world
// with warnings of both kinds, and a flat runway around the start column.
function painted(x, y) {
  if (x === 2590) return [0, 0, 0];
  const ground = Math.abs(x - 1080) < 120 ? 150 : Math.round(140 + 35 * Math.sin(x / 70));
  if (x > 470 && x < 530 && y >= 135 && y < 175) return [20, 40, 210];
  if (y >= ground || (x > 470 && x < 530 && y >= 175)) return y > ground + 20 ? [120, 90, 60] : [40, 160, 40];
  return [0, 0, 0];
}

// The same hills in colours on either side of the converter's line between water and land
// (blue above red and green by more than 20), which any change of a colour's value would move.
function onTheLine(x, y) {
  const [r, g, b] = painted(x, y);
  if (b > r + 20 && b > g + 20) return [100, 100, 121, 255];
  return r + g + b === 0 ? [0, 0, 0, 255] : [100, 100, 120, 255];
}

function run(program, args, options = {}) {
  const r = spawnSync(program, args, Object.assign({ encoding: 'latin1' }, options));
  if (r.error) throw r.error;
  return r;
}

pageTest('page_worlds', 'WEB_DIR SIM DATA_DIR DROMLAND2 KEYS', async ({ page, url, args, step }) => {
  const [sim, dataDir, dromland2, keys] = args.map((a) => path.resolve(a));
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'page_worlds-'));
  const pictures = path.join(tmp, 'pictures');
  fs.mkdirSync(pictures);
  const at = (name) => path.join(pictures, name);
  const magick = run('sh', ['-c', 'command -v convert']).status === 0;
  try {
    // --- the pictures, made here
    fs.writeFileSync(at('painted.bmp'), bitmap(2599, 200, painted));
    fs.writeFileSync(at('linear.png'), png(2599, 200, onTheLine, { gamma: 1 }));
    // A transparent sky: black, so the conversion is still dromland2's, and the page says that
    // transparent pixels may convert otherwise here.
    fs.writeFileSync(at('clear.png'), png(2599, 200, (x, y) => {
      const c = painted(x, y);
      return c.concat(c[0] + c[1] + c[2] === 0 ? 0 : 255);
    }, { alpha: true }));
    fs.copyFileSync(path.join(dataDir, 'canyon.ln2'), at('canyon.ln2'));
    check(run(dromland2, ['--export', path.join(dataDir, 'mountains.ln2'), at('mountains.png')]).status === 0,
          'dromland2 --export wrote no PNG');
    if (magick) {
      const im = (a) => check(run('convert', a).status === 0, 'convert failed: ' + a.join(' '));
      im([path.join(dataDir, 'nland2.bmp'), '-crop', '1800x160+300+40', '+repage', at('cropped.png')]);
      im([path.join(dataDir, 'islands.bmp'), '-flop', 'PNG8:' + at('palette.png')]);
    } else {
      step('SKIP: ImageMagick\'s convert is not installed, so no PNG of its making');
    }
    fs.writeFileSync(at('cut.bmp'), fs.readFileSync(at('painted.bmp')).subarray(0, 3000));
    fs.writeFileSync(at('words.bmp'), 'these are words, not a picture\n');
    if (magick) fs.writeFileSync(at('cut.png'), fs.readFileSync(at('cropped.png')).subarray(0, 2000));

    // dromland2 on a picture, in its folder, as a painter runs it: its lines (standard output and
    // error as they came) and its landscape file.
    const native = (name) => {
      const out = path.join(tmp, name.replace(/\.[^.]*$/, '') + '.native.ln2');
      const r = run('sh', ['-c', '"$0" "$1" "$2" 2>&1', dromland2, name, out], { cwd: pictures });
      return { code: r.status, lines: r.stdout.split('\n').filter((l) => l),
               land: r.status === 0 ? fs.readFileSync(out) : null, file: out };
    };
    const simTrace = (land, frames) => {
      const out = path.join(tmp, 'native.trace');
      const r = run(sim, ['--data', dataDir, '--seed', '-1', '--keys', keys, '--frames', String(frames),
                          '--trace', out].concat(land ? ['--land', land] : []));
      check(r.status === 0, 'qav9j-sim failed: ' + r.stderr);
      return fs.readFileSync(out, 'latin1');
    };
    const groundOf = (line) => JSON.parse(line).ground;
    const ownGround = groundOf(simTrace(null, 1).split('\n')[0]);

    const report = () => page.evaluate(() =>
      Array.from(document.querySelectorAll('#world-report span'), (s) => [s.className, s.textContent.replace(/\n$/, '')]));
    const keptWorld = () => page.evaluate(() => JSON.parse(sessionStorage.getItem('qav9j.dropped')));
    const until = (pred, what, arg) => page.waitForFunction(pred, arg, { timeout: 20000 }).catch(async () => {
      const said = await page.evaluate(() => [location.href, document.getElementById('world-status').textContent,
                                              document.getElementById('prompt').textContent]);
      throw new Error('timed out waiting until ' + what + ': ' + JSON.stringify(said));
    });
    // A file from the file button, or dropped on the page as a player drops one.
    const choose = async (name, how) => {
      if (how === 'button') {
        await page.setInputFiles('#world-file', at(name));
        return;
      }
      const dt = await page.evaluateHandle(({ name, b64 }) => {
        const d = new DataTransfer();
        d.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
        return d;
      }, { name, b64: fs.readFileSync(at(name)).toString('base64') });
      await page.dispatchEvent('body', 'drop', { dataTransfer: dt });
    };
    const gameStarts = async () => {
      await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
      await page.keyboard.press('Enter');
      await until(() => Module.qavWatch && Module.qavWatch.frames > 3, 'Enter starts the game');
      return page.evaluate(() => JSON.parse(Module.qavWatch.line));
    };

    // The conversion module is fetched only for a picture: never for the game alone, nor for a
    // landscape file.
    let fetched = [];
    page.on('request', (r) => {
      if (/\/convert\.(js|wasm)$/.test(new URL(r.url()).pathname)) fetched.push(path.basename(r.url()));
    });

    // --- worlds of the player's own
    const worlds = [
      { name: 'painted.bmp', how: 'drop' },
      { name: 'mountains.png', how: 'button', same: path.join(dataDir, 'mountains.ln2') },
      { name: 'canyon.ln2', how: 'drop', same: path.join(dataDir, 'canyon.ln2') },
      { name: 'linear.png', how: 'button' },
      { name: 'clear.png', how: 'drop', note: true },
    ].concat(magick ? [{ name: 'cropped.png', how: 'button' }, { name: 'palette.png', how: 'drop' }] : []);
    for (const w of worlds) {
      const isLand = w.name.endsWith('.ln2');
      const made = isLand ? { code: 0, lines: [], land: fs.readFileSync(at(w.name)), file: at(w.name) }
                          : native(w.name);
      check(made.code === 0, `dromland2 refuses ${w.name}: ${made.lines.join('\n')}`);
      await page.goto(url + '/trace.html?watch&seed=-1');
      await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
      check(fetched.length === 0, 'the page fetched ' + fetched + ' before any picture was chosen');
      // The canvas's width with what the page says of the world, and without it.
      const canvas = () => page.evaluate(() => {
        const c = document.getElementById('screen'), worlds = document.getElementById('worlds');
        const width = c.getBoundingClientRect().width;
        worlds.style.display = 'none';
        const without = c.getBoundingClientRect().width;
        worlds.style.display = '';
        return [width, without];
      });
      await choose(w.name, w.how);
      await until(() => /[?&]dropped(&|$)/.test(location.search), `the page plays ${w.name}`);
      const wanted = isLand ? '' : 'convert.js,convert.wasm';
      check(fetched.sort().join() === wanted, `${w.name}: the page fetched [${fetched}], not [${wanted}]`);
      fetched = [];
      check(new URL(page.url()).search === '?watch&seed=-1&dropped',
            `${w.name}: the page's address ${page.url()} does not keep the seed and ?watch`);
      const line = await page.textContent('#world');
      check(line === `World: ${w.name}, yours${isLand ? '.' : ', converted by dromland2:'}`,
            `${w.name}: the page says "${line}"`);
      const said = await report();
      // What the page says of the world stays beside the canvas without taking its room.
      const [width, without] = await canvas();
      check(width === without, `${w.name}: the canvas is ${width} wide beside the world's lines, ${without} without`);
      if (w.note) {
        const note = said.pop();
        check(note[0] === 'note' && new RegExp(`^Note: \\d+ pixels of ${w.name} are not fully opaque: `).test(note[1]),
              `${w.name}: the page does not note its transparent pixels: ${JSON.stringify(note)}`);
      }
      check(JSON.stringify(said.map((s) => s[1])) === JSON.stringify(made.lines),
            `${w.name}: the page shows ${JSON.stringify(said)}, dromland2 prints ${JSON.stringify(made.lines)}`);
      check(said.every(([kind, text]) => kind === (/^dromland2: warning: /.test(text) ? 'warning' : 'out')),
            `${w.name}: a line shown as the wrong kind: ${JSON.stringify(said)}`);
      const kept = Buffer.from((await keptWorld()).land, 'base64');
      check(kept.equals(made.land), `${w.name}: the page's landscape is not dromland2's`);
      if (w.same) check(kept.equals(fs.readFileSync(w.same)), `${w.name}: not ${path.basename(w.same)} again`);
      const first = await gameStarts();
      const expected = simTrace(made.file, FRAMES);
      check(first.ground === groundOf(expected.split('\n')[0]) && first.ground !== ownGround,
            `${w.name}: the game's ground is not the world's`);
      const traced = await pageTrace(page, url, '-1', FRAMES, made.file);
      check(traced === expected, `${w.name}: the page's traced run differs from qav9j-sim --land's`);
      step(`${w.name} (${w.how}): ${said.length} lines as dromland2's, its landscape of ` +
           `${kept.length} bytes, ${FRAMES} traced frames equal`);
    }

    // --- damaged pictures: dromland2's words, and the game's own world goes on
    const damaged = [
      { name: 'cut.bmp', how: 'drop' },
      { name: 'words.bmp', how: 'button' },
    ].concat(magick ? [{ name: 'cut.png', how: 'drop',
                         says: /^dromland2: Cannot load picture "cut\.png": the browser cannot decode it as a PNG \(.+\)$/ }]
                    : []);
    for (const d of damaged) {
      await page.goto(url + '/trace.html?watch&seed=-1');
      await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
      await choose(d.name, d.how);
      await until(() => document.getElementById('world-status').className === 'error', `${d.name} is refused`);
      const said = await report();
      if (d.says) {
        check(said.length === 1 && d.says.test(said[0][1]), `${d.name}: the page says ${JSON.stringify(said)}`);
      } else {
        const made = native(d.name);
        check(made.code === 1 && made.lines.length === 1, `dromland2 does not refuse ${d.name}`);
        check(JSON.stringify(said.map((s) => s[1])) === JSON.stringify(made.lines),
              `${d.name}: the page shows ${JSON.stringify(said)}, dromland2 prints ${made.lines}`);
      }
      check(said[0][0] === 'error', `${d.name}: the error is not shown as one`);
      check(new URL(page.url()).search === '?watch&seed=-1' &&
            (await page.textContent('#world')) === 'World: the game\'s own (nqav2.ln2).',
            `${d.name}: the page left the game's own world`);
      const first = await gameStarts();
      check(first.ground === ownGround, `${d.name}: the game does not play its own world`);
      step(`${d.name} (${d.how}) refused: ${said[0][1]}; the game plays on`);
    }

    // A landscape file larger than a recording holds is not played, saying why.
    fs.writeFileSync(at('huge.ln2'), Buffer.concat([fs.readFileSync(at('canyon.ln2')), Buffer.alloc(1 << 20)]));
    await page.goto(url + '/index.html');
    await until(() => document.getElementById('world').textContent.includes('own'), 'the page is up');
    await choose('huge.ln2', 'button');
    await until(() => document.getElementById('prompt').textContent.includes('huge.ln2'), 'the page refuses huge.ln2');
    const huge = await page.textContent('#prompt');
    check(huge === `The landscape huge.ln2 is ${20808 + (1 << 20)} bytes, more than the ${1 << 20} a ` +
                   'recording holds, so it is not played.', 'huge.ln2: the page says ' + huge);

    // --- a recording over a dropped world, and one over ours: the landscape inside
    const record = async (what) => {
      await page.keyboard.down('ArrowUp');
      await until(() => JSON.parse(Module.qavWatch.line).Drom.EngineSpeed >= 300, 'Up opens the engine');
      await page.keyboard.up('ArrowUp');
      await page.keyboard.down('Space');
      await until(() => JSON.parse(Module.qavWatch.line).bullets > 0, 'Space fires');
      await page.keyboard.up('Space');
      const f = await page.evaluate(() => Module.qavWatch.frame);
      await until((f) => Module.qavWatch.frame >= f + 60, 'two seconds of play', f);
      await page.keyboard.press('Escape');
      await until(() => !document.getElementById('save').disabled, 'the Save button is on after Esc');
      const last = await page.evaluate(() => Module.qavWatch.line);
      const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save').click()]);
      // Replayed where no landscape file is: an empty folder of its own.
      const folder = fs.mkdtempSync(path.join(tmp, 'replay-'));
      const file = path.join(folder, download.suggestedFilename());
      await download.saveAs(file);
      const text = fs.readFileSync(file, 'latin1');
      const size = text.match(/^land (\d+)$/m);
      const land = size && Buffer.from(text.match(/^l [0-9a-f]+$/gm).map((l) => l.slice(2)).join(''), 'hex');
      const r = run(sim, ['--data', dataDir, '--replay', path.basename(file), '--trace', 'replay.trace'],
                    { cwd: folder });
      const replayed = fs.readFileSync(path.join(folder, 'replay.trace'), 'latin1').trim().split('\n');
      step(`${what}: recorded ${text.length} bytes, qav9j-sim --replay: exit code ${r.status} ${r.stderr.trim()}`);
      check(r.status === 0 && r.stdout.includes('the replay ended as recorded'),
            `${what}: the recording does not replay equal in qav9j-sim`);
      check(replayed[replayed.length - 1] === last, `${what}: the replay's last frame is not the page's`);
      return { land: size && land.length === Number(size[1]) ? land : null, text };
    };
    await page.goto(url + '/trace.html?watch&seed=-1');
    await choose('painted.bmp', 'button');
    await until(() => /[?&]dropped(&|$)/.test(location.search), 'the page plays painted.bmp');
    await gameStarts();
    const overPainted = await record('over painted.bmp');
    check(overPainted.land && overPainted.land.equals(native('painted.bmp').land),
          'the recording over painted.bmp does not hold its landscape');
    // The page's viewer plays it from the browser's list, over the landscape it holds.
    await page.goto(url + '/index.html');
    await until(() => document.querySelector('#kept li'), 'the list shows the recording');
    await page.locator('#kept li button', { hasText: 'Watch' }).first().click();
    await untilViewer(page, (v) => v.frames > 0, 'the viewer shows the recording');
    await page.keyboard.press('End');
    const atEnd = await untilViewer(page, (v) => v.atEnd, 'End goes to the end');
    check(atEnd.title.endsWith(', ended as recorded'), 'the page\'s viewer says ' + atEnd.title);
    step('watched in the page: ' + atEnd.title);

    // --- the menu: the game's own world and ours, and the way back
    await page.goto(url + '/trace.html?watch&seed=-1');
    await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
    const options = await page.locator('#world-menu option').allTextContents();
    check(JSON.stringify(options) === '["The game\'s own","Islands","Mountains","Canyon"]',
          'the menu offers ' + JSON.stringify(options));
    check(await page.locator('#world-back').isHidden(), 'the way back is offered on the game\'s own world');
    const ours = ['islands', 'mountains', 'canyon'];
    for (const name of ours) {
      await page.goto(url + '/trace.html?watch&seed=-1');
      await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
      await page.selectOption('#world-menu', name);
      await until((n) => new URLSearchParams(location.search).get('land') === n, `the menu goes to ${name}`, name);
      check(new URL(page.url()).search === `?watch&seed=-1&land=${name}`, 'the menu\'s address is ' + page.url());
      const line = await page.textContent('#world');
      const label = name[0].toUpperCase() + name.slice(1);
      check(line === `World: ${label} (${name}.ln2), one of ours.`, `${name}: the page says "${line}"`);
      check(await page.inputValue('#world-menu') === name, `${name}: the menu shows another world`);
      const first = await gameStarts();
      check(first.ground === groundOf(simTrace(path.join(dataDir, name + '.ln2'), 1).split('\n')[0]),
            `${name}: the game's ground is not the world's`);
      if (name === 'islands') {
        const over = await record('over islands');
        check(over.land && over.land.equals(fs.readFileSync(path.join(dataDir, 'islands.ln2'))),
              'the recording over islands does not hold islands.ln2');
      }
      step(`the menu plays ${name}`);
    }
    // The way back keeps the seed and the watch, and the game's own world is recorded as always.
    await page.goto(url + '/trace.html?watch&seed=-1&land=canyon');
    await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
    await page.locator('#world-back').click();
    await until(() => !location.search.includes('land'), 'the way back');
    check(new URL(page.url()).search === '?watch&seed=-1', 'the way back goes to ' + page.url());
    check((await page.textContent('#world')) === 'World: the game\'s own (nqav2.ln2).', 'the way back\'s world');
    check((await gameStarts()).ground === ownGround, 'the way back does not play the game\'s own world');
    const own = await record('over the game\'s own world');
    check(!own.land && !/^land /m.test(own.text), 'the recording over the game\'s own world holds a landscape');
    // A name the page does not have, and a dropped world no longer kept: the game's own world.
    for (const [query, says] of [
      ['?watch&seed=-1&land=moon', 'There is no world "moon" here. '],
      ['?watch&seed=-1&land=../nqav2', 'There is no world "../nqav2" here. '],
    ]) {
      await page.goto(url + '/trace.html' + query);
      await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
      const line = await page.textContent('#world');
      check(line === says + 'World: the game\'s own (nqav2.ln2).', `${query}: the page says "${line}"`);
      check((await gameStarts()).ground === ownGround, `${query}: not the game's own world`);
    }
    await page.evaluate(() => sessionStorage.clear());
    await page.goto(url + '/trace.html?watch&seed=-1&dropped');
    await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
    check((await page.textContent('#world')).startsWith('The world dropped on this page is no longer kept'),
          'a dropped world no longer kept: the page says ' + await page.textContent('#world'));
    check((await gameStarts()).ground === ownGround, 'a dropped world no longer kept: not the game\'s own world');
    // The traced mode runs over no other world than the one asked for.
    for (const [world, says] of [['moon', 'There is no world "moon" here.'],
                                 ['gone.ln2', 'The world dropped on this page is no longer kept in this tab: drop it again.']]) {
      const refused = await pageTrace(page, url, '-1', 10, world).then(() => 'a trace', (e) => e.message);
      check(refused === 'the page says: ' + says, `the traced mode over ${world}: ${refused}`);
    }
    step('the way back, a world the page does not have and one no longer kept play the game\'s own');
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}, (args) => ({ '/run.keys': args[3] }));  // the key file of the traced runs
