// Gamepads on the page, emulated: the test's own navigator.getGamepads, put in before the page's
// scripts run. Each control of the desktop's default mapping presses its key as the README
// states it, the others none; two controls of one key hold it until both let go; a stick and a
// trigger press past the desktop's threshold and let go only below the lower one; a pad without
// the standard mapping is left alone. In play (trace.html?watch), checked against the frame's
// own trace line: a pad plugged in during play opens the engine, turns and fires; unplugged with
// its controls held (closing the engine and firing), its keys are let go and the engine stays.
// node page_gamepad.js WEB_DIR
const { pageTest, check, frames, SCAN } = require('./page_support');

// The README's default mapping, by the standard mapping's places.
const DEFAULTS = [
  { name: 'the d-pad left', button: 14, key: 'ArrowLeft' },
  { name: 'the left stick left', axis: 0, way: -1, key: 'ArrowLeft' },
  { name: 'the d-pad right', button: 15, key: 'ArrowRight' },
  { name: 'the left stick right', axis: 0, way: 1, key: 'ArrowRight' },
  { name: 'the right trigger', button: 7, key: 'ArrowUp' },
  { name: 'the right shoulder', button: 5, key: 'ArrowUp' },
  { name: 'the left trigger', button: 6, key: 'ArrowDown' },
  { name: 'the left shoulder', button: 4, key: 'ArrowDown' },
  { name: 'A', button: 0, key: 'Space' },
  { name: 'B', button: 1, key: 'KeyB' },
  { name: 'X', button: 2, key: 'Numpad5' },
  { name: 'Back', button: 8, key: 'KeyD' },
  { name: 'Start', button: 9, key: 'Escape' },
  { name: 'Y', button: 3, key: null },
  { name: 'the d-pad up', button: 12, key: null },
  { name: 'the d-pad down', button: 13, key: null },
  { name: 'the left stick up', axis: 1, way: -1, key: null },
  { name: 'the right stick right', axis: 2, way: 1, key: null },
  { name: 'the guide button', button: 16, key: null },
];

pageTest('page_gamepad', 'WEB_DIR', async ({ page, url, step }) => {
  // One pad, plugged in or not, as the test sets it; every key event on the window kept.
  await page.addInitScript(() => {
    const pad = { id: 'the test\'s pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                  axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.qavTestPad = { pad: pad, plugged: false };
    navigator.getGamepads = () => [window.qavTestPad.plugged ? pad : null, null, null, null];
    window.qavKeys = [];
    for (const type of ['keydown', 'keyup']) {
      window.addEventListener(type, (e) => window.qavKeys.push(`${type === 'keydown' ? 'down' : 'up'} ${e.code}`), true);
    }
  });
  const set = (c, value) => page.evaluate(({ c, value }) => {
    const pad = window.qavTestPad.pad;
    if (c.axis !== undefined) pad.axes[c.axis] = value * c.way;
    else pad.buttons[c.button] = { pressed: value > 0.5, touched: value > 0, value: value };
  }, { c, value });
  const plug = (on) => page.evaluate((on) => {
    window.qavTestPad.plugged = on;
    window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
  }, on);
  // What the pad sent since the last look, once the page has polled it twice.
  const sent = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
    done(window.qavKeys.splice(0));
  }))));
  const f = frames(page);

  await page.goto(url + '/trace.html?watch&seed=-1');
  await f.until(() => document.getElementById('prompt').textContent.includes('Enter'), null, 'the prompt');
  await plug(true);
  // Each control alone, before play (no key reaches a game that has not begun).
  for (const c of DEFAULTS) {
    await set(c, 1);
    const down = await sent();
    await set(c, 0);
    const up = await sent();
    const wanted = c.key ? [[`down ${c.key}`], [`up ${c.key}`]] : [[], []];
    check(JSON.stringify([down, up]) === JSON.stringify(wanted),
          `${c.name} sends ${JSON.stringify([down, up])}, not ${JSON.stringify(wanted)}`);
  }
  step(`every control of the default mapping presses its key: ` +
       DEFAULTS.filter((c) => c.key).map((c) => `${c.name} ${c.key}`).join(', '));

  // Two controls of one key: held until both let go.
  const [dpad, stick] = DEFAULTS;
  await set(dpad, 1);
  await set(stick, 1);
  const both = await sent();
  await set(dpad, 0);
  const one = await sent();
  await set(stick, 0);
  const none = await sent();
  check(JSON.stringify([both, one, none]) === JSON.stringify([['down ArrowLeft'], [], ['up ArrowLeft']]),
        `the d-pad and the stick on Left send ${JSON.stringify([both, one, none])}`);

  // A stick and a trigger: pressed past 16000 of 32767, let go below 8000.
  for (const c of [stick, DEFAULTS[4]]) {
    const seen = [];
    for (const v of [0.45, 0.5, 0.3, 0.2]) {
      await set(c, v);
      seen.push(await sent());
    }
    await set(c, 0);
    await sent();
    const wanted = [[], [`down ${c.key}`], [], [`up ${c.key}`]];
    check(JSON.stringify(seen) === JSON.stringify(wanted),
          `${c.name} at 0.45, 0.5, 0.3, 0.2 of its push sends ${JSON.stringify(seen)}`);
  }
  step('a stick and a trigger press past 0.49 of their push and let go below 0.24, as on the desktop');

  // A pad of another mapping is not read: its buttons may be anywhere.
  await page.evaluate(() => { window.qavTestPad.pad.mapping = ''; });
  await set(DEFAULTS[8], 1);
  check((await sent()).length === 0, 'a pad without the standard mapping pressed a key');
  await set(DEFAULTS[8], 0);
  await page.evaluate(() => { window.qavTestPad.pad.mapping = 'standard'; });
  await plug(false);
  await sent();

  // --- in play: plugged in, the engine open with the right trigger, the nose lifted with the
  // stick, then A fires; unplugged with the trigger and A held, both keys are let go.
  await page.keyboard.press('Enter');
  await f.until(() => Module.qavWatch && Module.qavWatch.frames > 3, null, 'Enter starts the game');
  const ground = await f.now();
  await plug(true);
  const [trigger, a] = [DEFAULTS[4], DEFAULTS[8]];
  await set(trigger, 1);
  await set(stick, 1);
  await f.until(`Module.qavWatch.keys.includes(${SCAN.ArrowUp}) && Module.qavWatch.keys.includes(${SCAN.ArrowLeft})`,
                null, 'a frame holds Up and Left');
  const steering = await f.now();
  await f.until((n) => Module.qavWatch.frame >= n + 4, steering.frame, 'the nose has lifted');
  await set(stick, 0);
  await f.until((y) => JSON.parse(Module.qavWatch.line).Drom.Mapy <= y - 2000, ground.state.Drom.Mapy,
                'the aircraft is 20 rows above the runway');
  const flying = await f.now();
  check(flying.state.Drom.Angle !== ground.state.Drom.Angle, 'the stick did not turn the nose');
  await set(a, 1);
  await f.until(`Module.qavWatch.keys.includes(${SCAN.Space}) && JSON.parse(Module.qavWatch.line).bullets > 0`,
                null, 'A fires');
  step(`plugged in during play: engine ${ground.state.Drom.EngineSpeed} to ${flying.state.Drom.EngineSpeed}, ` +
       `nose from ${ground.state.Drom.Angle} to ${flying.state.Drom.Angle}, A fired`);
  // The left trigger closes the engine while held: unplugged, it stops where it was.
  const closing = DEFAULTS[6];
  await set(trigger, 0);
  await set(closing, 1);
  await f.until(`Module.qavWatch.keys.includes(${SCAN.ArrowDown})`, null, 'a frame holds Down');
  await sent();
  await plug(false);
  const letGo = await sent();
  await f.until(`!Module.qavWatch.keys.includes(${SCAN.ArrowDown}) && !Module.qavWatch.keys.includes(${SCAN.Space})`,
                null, 'a frame without Down and Space');
  const gone = await f.now();
  await f.until((n) => Module.qavWatch.frame >= n + 5, gone.frame, 'five more frames');
  const after = await f.now();
  step(`unplugged: ${JSON.stringify(letGo)}; engine ${gone.state.Drom.EngineSpeed}, five frames later ` +
       `${after.state.Drom.EngineSpeed}, keys ${JSON.stringify(after.keys)}`);
  check(JSON.stringify(letGo.sort()) === JSON.stringify(['up ArrowDown', 'up Space']),
        'unplugging let go of ' + JSON.stringify(letGo));
  check(after.keys.length === 0, 'keys stay held after the pad was unplugged');
  check(gone.state.Drom.EngineSpeed > 50 && after.state.Drom.EngineSpeed === gone.state.Drom.EngineSpeed,
        'the engine went on closing after the pad was unplugged');
});
