// The page on a phone's touch screen, held upright and sideways (touch emulation): the buttons
// beside the canvas, never over it, thumb-sized and all in view; the canvas at 4:3, the whole
// width when upright and the whole height sideways; the keyboard's table closed. Then play
// through the buttons, checked against the frame's own trace line (trace.html?watch): "engine up"
// held until a frame holds Up raises the engine and stops with the finger; two fingers at once
// take off; two more, turning and firing, hold both keys in the same frames with a shot among
// them; the pause button pauses and goes on as the Pause key does; a touch on the canvas, a
// drag across it and a double tap do nothing: no key, no scrolling, no zoom. A picture of each
// way up is kept in SHOTS_DIR.
// node page_touch.js WEB_DIR SHOTS_DIR
const path = require('path');
const { pageTest, check, frames, SCAN } = require('./page_support');

const PHONES = [
  { name: 'upright', width: 390, height: 844 },
  { name: 'sideways', width: 844, height: 390 },
];
// The buttons and the keys they hold.
const BUTTONS = ['ArrowLeft', 'ArrowRight', 'Comma', 'Slash', 'Numpad5', 'KeyD', 'ArrowUp', 'Space',
                 'ArrowDown', 'KeyB', 'Pause'];

pageTest('page_touch', 'WEB_DIR SHOTS_DIR', async ({ url, args, step, browser, watchErrors }) => {
  const [shots] = args;
  for (const phone of PHONES) {
    const context = await browser.newContext({ viewport: { width: phone.width, height: phone.height },
                                               hasTouch: true, isMobile: true });
    const page = await context.newPage();
    watchErrors(page);
    const cdp = await context.newCDPSession(page);
    const f = frames(page);
    const say = (w) => step(`${phone.name}: ${w}`);

    await page.goto(url + '/trace.html?watch&seed=-1');
    await f.until(() => document.getElementById('prompt').textContent.includes('Enter'), null, 'the prompt');

    // --- the layout
    const layout = await page.evaluate(() => {
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, key: e.dataset.key };
      };
      return { canvas: box(document.getElementById('screen')), start: box(document.getElementById('start')),
               buttons: Array.from(document.querySelectorAll('.pad button'), box),
               keysOpen: document.getElementById('keys').open, view: { w: innerWidth, h: innerHeight } };
    });
    const { canvas, view } = layout;
    const apart = (a, b) => a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    check(JSON.stringify(layout.buttons.map((b) => b.key).sort()) === JSON.stringify(BUTTONS.slice().sort()),
          'the buttons hold ' + layout.buttons.map((b) => b.key));
    for (const b of layout.buttons.concat([Object.assign({ key: 'Start' }, layout.start)])) {
      check(b.w >= 44 && b.h >= 44, `${phone.name}: the button ${b.key} is ${b.w}x${b.h}, less than a thumb`);
      check(b.x >= 0 && b.y >= 0 && b.x + b.w <= view.w && b.y + b.h <= view.h,
            `${phone.name}: the button ${b.key} is not all in view: ${JSON.stringify(b)}`);
      check(apart(b, canvas), `${phone.name}: the button ${b.key} overlaps the canvas`);
    }
    for (const a of layout.buttons) {
      for (const b of layout.buttons) check(a === b || apart(a, b), `${a.key} overlaps ${b.key}`);
    }
    check(Math.abs(canvas.w / canvas.h - 4 / 3) < 0.01, `${phone.name}: the canvas is ${canvas.w}x${canvas.h}, not 4:3`);
    check(canvas.x >= 0 && canvas.y >= 0 && canvas.x + canvas.w <= view.w + 0.5 && canvas.y + canvas.h <= view.h + 0.5,
          `${phone.name}: the canvas is not all in view: ${JSON.stringify(canvas)}`);
    if (phone.width < phone.height) {
      check(Math.abs(canvas.w - view.w) < 0.5, `upright: the canvas is ${canvas.w} wide, the screen ${view.w}`);
    } else {
      check(Math.abs(canvas.h - view.h) < 0.5, `sideways: the canvas is ${canvas.h} high, the screen ${view.h}`);
    }
    check(!layout.keysOpen, `${phone.name}: the keyboard's table is open on a touch screen`);
    say(`canvas ${canvas.w}x${canvas.h} at ${canvas.x},${canvas.y}; ${layout.buttons.length} buttons of ` +
        `${Math.min(...layout.buttons.map((b) => Math.min(b.w, b.h)))} px or more beside it`);

    // --- touches, through the DevTools protocol as a touch screen sends them
    const at = (key) => page.evaluate((k) => {
      const r = document.querySelector(`.pad button[data-key="${k}"]`).getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, key);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    // Fingers down on the buttons of `keys`, each a touch point of its own.
    const hold = async (...keys) => {
      const points = [];
      for (const [i, k] of keys.entries()) points.push(Object.assign({ id: i + 1 }, await at(k)));
      await touch('touchStart', points);
    };
    const lift = () => touch('touchEnd', []);
    const tap = async (point) => {
      await touch('touchStart', [Object.assign({ id: 1 }, point)]);
      await lift();
    };
    const holds = (scan) => `Module.qavWatch && Module.qavWatch.keys.includes(${scan})`;

    const start = layout.start;
    await tap({ x: start.x + start.w / 2, y: start.y + start.h / 2 });
    await f.until(() => Module.qavWatch && Module.qavWatch.frames > 3, null, 'a tap on Start starts the game');
    const ground = await f.now();

    // "engine up", held until a frame holds Up; with the finger gone the engine stays.
    await hold('ArrowUp');
    await f.until(holds(SCAN.ArrowUp), null, 'a frame holds Up');
    const held = await page.evaluate(() => document.querySelector('.pad button[data-key="ArrowUp"]').classList.contains('held'));
    const firstHeld = await f.now();
    await f.until((n) => Module.qavWatch.frame >= n + 2, firstHeld.frame, 'two more frames');
    await lift();
    await f.until((s) => !Module.qavWatch.keys.includes(s), SCAN.ArrowUp, 'a frame without Up');
    const lifted = await f.now();
    await f.until((n) => Module.qavWatch.frame >= n + 5, lifted.frame, 'five more frames');
    const later = await f.now();
    say(`engine ${ground.state.Drom.EngineSpeed} on the runway, ${lifted.state.Drom.EngineSpeed} once ` +
        `"engine up" was let go, ${later.state.Drom.EngineSpeed} five frames later`);
    check(held, 'the button does not show that it is held');
    check(lifted.state.Drom.EngineSpeed > ground.state.Drom.EngineSpeed, '"engine up" did not raise the engine');
    check(later.state.Drom.EngineSpeed === lifted.state.Drom.EngineSpeed && later.keys.length === 0,
          'the engine went on changing after the finger was lifted');

    // Take off with two fingers, the engine open and the nose up for a moment.
    await hold('ArrowUp', 'Comma');
    await f.until(`${holds(SCAN.ArrowUp)} && ${holds(SCAN.Comma)}`, null, 'a frame holds Up and comma');
    const lifting = await f.now();
    await f.until((n) => Module.qavWatch.frame >= n + 4, lifting.frame, 'the nose has lifted');
    await lift();
    await hold('ArrowUp');
    await f.until((y) => JSON.parse(Module.qavWatch.line).Drom.Mapy <= y - 2000, ground.state.Drom.Mapy,
                  'the aircraft is 20 rows above the runway');
    await lift();
    await page.screenshot({ path: path.join(shots, `web_touch_${phone.name}.png`) });

    // Two fingers, turning and firing: both keys in the same frames, the nose turning in each,
    // and a shot among them.
    await f.log();
    await hold('ArrowLeft', 'Space');
    const both = `Module.qavWatch.log.filter((f) => f.keys.includes(${SCAN.ArrowLeft}) && ` +
                 `f.keys.includes(${SCAN.Space})).length >= 8`;
    await f.until(both, null, 'eight frames hold Left and Space');
    await lift();
    const kept = (await f.logged()).filter((fr) => fr.keys.includes(SCAN.ArrowLeft) && fr.keys.includes(SCAN.Space));
    const turned = kept.every((fr, i) => i === 0 || fr.state.Drom.Angle !== kept[i - 1].state.Drom.Angle);
    const fired = kept.filter((fr, i) => i > 0 && fr.state.Drom.LastShoot !== kept[i - 1].state.Drom.LastShoot);
    say(`two fingers held Left and Space in frames ${kept[0].frame} to ${kept[kept.length - 1].frame}: ` +
        `angles ${kept.map((fr) => fr.state.Drom.Angle)}, shots in ${fired.length} of them`);
    check(kept.every((fr, i) => i === 0 || fr.frame === kept[i - 1].frame + 1), 'the two keys were not held together throughout');
    check(turned, 'the nose did not turn in every frame that held Left');
    check(fired.length > 0, 'no shot among the frames that held Space');

    // The pause button is the page's Pause key.
    await tap(await at('Pause'));
    await page.waitForTimeout(200);
    const paused = await f.now();
    await page.waitForTimeout(800);
    check((await f.now()).frames === paused.frames && (await page.title()) === 'QAV9J (paused)',
          'the pause button did not pause the game');
    await tap(await at('Pause'));
    await f.until((n) => Module.qavWatch.frames > n + 3, paused.frames, 'the pause button again goes on');
    check((await page.title()) === 'QAV9J', 'the page still says it is paused');

    // Outside every button: a tap, a drag and a double tap on the canvas do nothing.
    await f.log();
    const mid = { x: canvas.x + canvas.w / 2, y: canvas.y + canvas.h / 2 };
    await tap(mid);
    await touch('touchStart', [Object.assign({ id: 1 }, mid)]);
    for (let i = 1; i <= 10; i++) await touch('touchMove', [{ id: 1, x: mid.x, y: mid.y - i * 15 }]);
    await lift();
    await tap(mid);
    await tap(mid);
    const quiet = await f.now();
    await f.until((n) => Module.qavWatch.frame >= n + 3, quiet.frame, 'three more frames');
    const still = await f.logged();
    const view2 = await page.evaluate(() => ({
      scroll: [scrollX, scrollY], scale: visualViewport.scale,
      tall: document.documentElement.scrollHeight > innerHeight,
      meta: document.querySelector('meta[name=viewport]').content }));
    say(`touches outside the buttons over ${still.length} frames: keys ` +
        `${JSON.stringify([...new Set(still.flatMap((fr) => fr.keys))])}, scrolled to ${view2.scroll}, ` +
        `zoom ${view2.scale}, viewport "${view2.meta}"`);
    check(still.length > 0 && still.every((fr) => fr.keys.length === 0), 'a touch outside the buttons held a key');
    check(view2.tall, 'the page is not taller than the screen, so its stillness says nothing');
    check(view2.scroll[0] === 0 && view2.scroll[1] === 0, 'the page scrolled while playing');
    check(view2.scale === 1 && /user-scalable=no/.test(view2.meta), 'the page may zoom while playing');
    await context.close();
  }
});
