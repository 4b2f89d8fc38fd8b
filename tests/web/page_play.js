// Plays the page in headless Chromium as a player would and checks each step against the live
// game's own trace line (the traced page, trace.html?watch, keeps it in Module.qavWatch): the
// start-up lines, Enter starts, keys are let go when the page loses the focus, the engine and the
// nose take off, the canvas shows the aircraft where the trace puts it, Space fires, the game
// stands still while the page is hidden, the Sound box and Pause, a crash brings a hint beside
// the canvas until D, Esc ends and the page says so; then the Start button starts a game too, by
// day (?day), with the sound as it was left.
// node page_play.js WEB_DIR CANVAS.png [PAGE.png]   (PAGE.png: the whole page, as a player sees it)
const { pageTest, check } = require('./page_support');

const TICK_HZ = 1193182 / 65536;

pageTest('page_play', 'WEB_DIR CANVAS.png [PAGE.png]', async ({ page, url, args, step }) => {
  const [shot, pageShot] = args;
  const text = (sel) => page.textContent(sel);
  const watch = () => page.evaluate(() => {
    const w = Module.qavWatch;
    return w ? { frame: w.frame, frames: w.frames, state: JSON.parse(w.line) } : null;
  });
  // The next frame's trace line with the canvas as that frame left it.
  const snapshot = async () => {
    await page.evaluate(() => { Module.qavWatch.snap = null; Module.qavWatch.want = true; });
    await page.waitForFunction(() => Module.qavWatch.snap);
    return page.evaluate(() => {
      const s = Module.qavWatch.snap;
      return { frame: s.frame, state: JSON.parse(s.line), rgba: s.rgba };
    });
  };
  const untilFrame = (pred, arg, what, timeout = 15000) =>
    page.waitForFunction(pred, arg, { timeout }).catch(async () => {
      const w = await watch().catch(() => null);
      throw new Error('timed out waiting until ' + what +
                      (w ? '; the last frame: ' + JSON.stringify(w.state) : ''));
    });

  await page.goto(url + '/trace.html?watch&seed=-1');
  await untilFrame(() => document.getElementById('console').textContent.includes('buildings initialised') &&
                         document.getElementById('prompt').textContent.includes('Enter'),
                   null, 'the start-up lines and the prompt are shown');
  check(!(await page.evaluate(() => Module.qavWatch)), 'frames ran before Enter');
  // Without touch the page is as it always was: no buttons beside the canvas, the keys shown.
  check(await page.evaluate(() => !document.documentElement.classList.contains('touch') &&
                                  document.getElementById('keys').open &&
                                  Array.from(document.querySelectorAll('.pad')).every((p) => p.hidden)),
        'a page without touch shows the touch screen\'s buttons, or hides the keys');
  const ready = await page.evaluate(() => performance.now());
  step(`start-up lines after ${Math.round(ready)} ms: ` +
       JSON.stringify((await text('#console')).trim().split('\n')));

  await page.keyboard.press('Enter');
  await untilFrame(() => Module.qavWatch && Module.qavWatch.frames > 3, null, 'Enter starts the game');
  check((await text('#prompt')) === '', 'the prompt stays after Enter');
  const ground = await snapshot();
  const g = ground.state.Drom;
  step(`on the runway at frame ${ground.frame}: MapX ${g.MapX} Mapy ${g.Mapy} engine ${g.EngineSpeed}`);

  // A key held when the page loses the focus is let go: the engine stops opening.
  await page.keyboard.down('ArrowUp');
  await untilFrame(() => JSON.parse(Module.qavWatch.line).Drom.EngineSpeed >= 150, null,
                   'Up opens the engine');
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  const framesOn = async (n) => {
    const f = (await watch()).frame;
    await untilFrame((f) => Module.qavWatch.frame >= f, f + n, `${n} more frames`);
    return (await watch()).state.Drom.EngineSpeed;
  };
  const blurred = await framesOn(2);
  const later = await framesOn(8);
  step(`focus lost with Up held: engine ${blurred}, 8 frames later ${later}`);
  check(later === blurred && later < 700, 'Up stayed held after the page lost the focus');
  await page.keyboard.up('ArrowUp');

  // Up opens the engine; Left lifts the nose for a few frames, as the README's run does.
  await page.keyboard.down('ArrowUp');
  await page.keyboard.down('ArrowLeft');
  const pressed = (await watch()).frame;
  await untilFrame((f) => Module.qavWatch.frame >= f + 6, pressed, 'the nose has turned');
  await page.keyboard.up('ArrowLeft');
  await untilFrame((y) => JSON.parse(Module.qavWatch.line).Drom.Mapy <= y - 2000, g.Mapy,
                   'the aircraft is 20 rows above the runway');
  const air = await snapshot();
  await page.keyboard.up('ArrowUp');
  const a = air.state.Drom;
  step(`flying at frame ${air.frame}: MapX ${a.MapX} Mapy ${a.Mapy} engine ${a.EngineSpeed} ` +
       `on screen at ${a.ScreenX},${a.Screeny}`);
  check(a.EngineSpeed > g.EngineSpeed, 'the engine did not speed up');
  check(a.MapX > g.MapX, 'the aircraft did not move forward');
  check(air.state.Left !== ground.state.Left, 'the world did not scroll');

  // Where the trace puts the aircraft (20 x 20 at ScreenX, Screeny), the canvas has changed
  // since the runway: that spot was sky then.
  let changed = 0, inBox = 0;
  for (let y = Math.max(0, a.Screeny); y < Math.min(200, a.Screeny + 20); y++) {
    for (let x = Math.max(0, a.ScreenX); x < Math.min(320, a.ScreenX + 20); x++) {
      const i = (y * 320 + x) * 4;
      inBox++;
      if (ground.rgba[i] !== air.rgba[i] || ground.rgba[i + 1] !== air.rgba[i + 1] ||
          ground.rgba[i + 2] !== air.rgba[i + 2]) changed++;
    }
  }
  step(`${changed} of ${inBox} pixels changed where the trace puts the aircraft`);
  check(inBox > 0 && changed >= 30, 'the canvas did not change where the trace puts the aircraft');
  await page.locator('#screen').screenshot({ path: shot });
  step('screenshot of the canvas: ' + shot);
  if (pageShot) await page.screenshot({ path: pageShot });

  await page.keyboard.down('Space');
  await untilFrame(() => JSON.parse(Module.qavWatch.line).bullets > 0, null, 'Space fires a bullet');
  await page.keyboard.up('Space');
  step('Space fired');

  // The page's Sound box silences the tone; the choice is kept for the next visit.
  check(await page.evaluate(() => !!Module.qavAudio), 'no Web Audio after the first key press');
  check(await page.evaluate(() => Module.qavLevel()) === 0.08, 'the default level is not 0.08');
  // A tone as the game's beep leaves it sounding (the game beeps only now and then).
  await page.evaluate(() => { Module.qavAudio.hz = 80; Module.qavLevelChanged(); });
  await page.waitForTimeout(100);
  const sounding = await page.evaluate(() => Module.qavAudio.gain.gain.value);
  await page.locator('#sound').uncheck();
  await page.waitForTimeout(100);
  const muted = await page.evaluate(() => [Module.qavLevel(), Module.qavAudio.gain.gain.value]);
  await page.evaluate(() => { Module.qavAudio.hz = 0; Module.qavLevelChanged(); });
  step(`Sound off: level ${muted[0]}, a tone's gain from ${sounding.toFixed(5)} to ${muted[1].toFixed(5)}`);
  check(Math.abs(sounding - 0.08) < 1e-3, 'the tone does not sound at the page\'s level');
  check(muted[0] === 0 && muted[1] < 1e-3, 'the Sound box did not silence the tone');
  check(await page.evaluate(() => document.activeElement === document.body),
        'the Sound box keeps the focus (and with it the keys)');

  // The Pause key holds the game and is the page's own: the game never sees it.
  await page.keyboard.press('Pause');
  await page.waitForTimeout(200);
  const held = await watch();
  await page.waitForTimeout(1000);
  check((await watch()).frames === held.frames, 'frames went on after Pause');
  check((await page.title()) === 'QAV9J (paused)' && (await text('#prompt')).includes('Paused'),
        'the page does not say it is paused');
  await page.keyboard.press('Pause');
  await untilFrame((n) => Module.qavWatch.frames > n + 3, held.frames, 'Pause again goes on');
  check((await page.title()) === 'QAV9J' && (await text('#prompt')) === '', 'the pause is still shown');
  step('Pause held the game for 1 s and let it go on');

  // A hidden page stands still, and the time away gives no burst of ticks after.
  await page.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
  await page.waitForTimeout(200);  // the frame under way ends
  const away = await watch();
  await page.waitForTimeout(1500);
  const still = await watch();
  check(still.frames === away.frames, `frames went on while the page was hidden (${away.frames} to ${still.frames})`);
  const back = Date.now();
  await page.evaluate(() => delete document.hidden);
  await page.waitForTimeout(500);
  const again = await watch();
  const seconds = (Date.now() - back) / 1000;
  const ticks = again.state.Counter - still.state.Counter;
  step(`hidden 1.5 s: no frame; back ${seconds.toFixed(2)} s: ${again.frames - still.frames} frames, ${ticks} ticks`);
  check(again.frames > still.frames, 'the game did not go on when the page was shown again');
  check(ticks <= Math.ceil(seconds * TICK_HZ) + 2, 'the ticks of the time away came in a burst');

  // Nose down into the ground: a crashed aircraft stands still, and after a second of it a line
  // beside the canvas says that D puts it back; D takes the line away.
  const hint = () => page.evaluate(() => {
    const h = document.getElementById('hint');
    return h.hidden ? '' : h.textContent;
  });
  check((await hint()) === '', 'a hint is shown in flight');
  await page.keyboard.down('ArrowRight');
  await untilFrame(() => JSON.parse(Module.qavWatch.line).Drom.ControlState === 4, null,
                   'the aircraft has crashed');
  await page.keyboard.up('ArrowRight');
  const crashedAt = Date.now();
  const crash = await watch();
  check((await hint()) === '', 'the hint showed at once');
  await untilFrame(() => !document.getElementById('hint').hidden, null, 'the crash hint shows', 5000);
  const hinted = await watch();
  const after = Date.now() - crashedAt;
  const line = await hint();
  step(`crashed at frame ${crash.frame}; after ${after} ms and ` +
       `${hinted.state.Counter - crash.state.Counter} ticks: ${JSON.stringify(line)}`);
  check(line.includes('D') && line.includes('runway'), 'the hint does not say that D puts it back');
  check(hinted.state.Drom.ControlState === 4, 'the hint shows while not crashed');
  check(hinted.state.Counter - crash.state.Counter >= 18, 'the hint showed before a second');
  check(after <= 2000, `the hint came ${after} ms after the crash`);
  await page.keyboard.down('KeyD');
  await untilFrame(() => JSON.parse(Module.qavWatch.line).Drom.ControlState === 3, null,
                   'D puts the aircraft back on the runway');
  await page.keyboard.up('KeyD');
  check((await hint()) === '', 'the hint stayed after D');
  step('D put it back on the runway and took the hint away');

  await page.keyboard.press('Escape');
  await untilFrame(() => document.getElementById('prompt').textContent.includes('The game has ended'),
                   null, 'the page says the game has ended');
  check((await text('#console')).includes('The game has ended'), 'the console does not say the game ended');
  check(await page.evaluate(() => document.getElementById('screen').classList.contains('off')),
        'the canvas is not dimmed after the end');
  step('Esc ended the game: ' + JSON.stringify(await text('#prompt')));

  // The Start button does what Enter does, and goes away; ?day plays by day.
  await page.goto(url + '/trace.html?watch&seed=-1&day');
  check(!(await page.locator('#sound').isChecked()), 'Sound off was not kept for the next visit');
  await page.locator('#start').click();
  await untilFrame(() => Module.qavWatch && Module.qavWatch.frames > 3, null, 'Start starts the game');
  check(await page.locator('#start').isHidden(), 'the Start button stays after the start');
  // The top row of the sky: night black but for the stars, never black by day.
  const black = (rgba) => {
    let n = 0;
    for (let x = 0; x < 320; x++) n += rgba[x * 4] + rgba[x * 4 + 1] + rgba[x * 4 + 2] === 0;
    return n;
  };
  const day = await snapshot();
  step(`the Start button started a game by day; Sound off was kept; black pixels in the top ` +
       `row: ${black(ground.rgba)} by night, ${black(day.rgba)} by day`);
  check(black(ground.rgba) > 200 && black(day.rgba) === 0, '?day does not give the day sky');
});
