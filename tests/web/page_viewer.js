// The page's viewer of recordings, on recordings made as the desktop makes them
// (web_recording_fixture): opened with the file button, the game plays as recorded to its end;
// its keys and a click on the timeline each show the frame they say, the canvas checked against
// that frame's picture as the game showed it when it was recorded; the beep sounds when the game
// beeped; the game's keys do nothing; a hidden tab holds it; Esc ends it. A recording with a key
// byte changed, dropped on the page, ends where qav9j-sim --replay finds it differs and says the
// same; one over other data, a damaged one and a file that is no recording are refused with their
// reasons; the browser keeps the last five.
// node page_viewer.js WEB_DIR SIM DATA_DIR FIXTURE
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { pageTest, check, viewerFrame, untilViewer, simReplay } = require('./page_support');

pageTest('page_viewer', 'WEB_DIR SIM DATA_DIR FIXTURE', async ({ page, url, args, step }) => {
  const [sim, dataDir, fixture] = args;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'page_viewer-'));
  execFileSync(path.resolve(fixture), [path.resolve(dataDir), tmp], { stdio: 'inherit' });
  const file = (name) => path.join(tmp, name);
  // The game as it was played: when each frame appeared and its picture.
  const played = fs.readFileSync(file('frames.txt'), 'utf8').trim().split('\n').map((l) => {
    const [frame, ms, picture] = l.split(' ');
    return { frame: Number(frame), ms: Number(ms), picture: picture };
  });
  const text = fs.readFileSync(file('desktop.qrec'), 'utf8');
  const totalMs = text.match(/^w \d+/gm).reduce((sum, w) => sum + Number(w.slice(2)), 0);
  // The frame on the screen at `ms`: the last to have appeared by then.
  const frameAt = (ms) => {
    let f = 0;
    while (f + 1 < played.length && played[f + 1].ms <= ms) f++;
    return f;
  };

  try {
    const until = (pred, what, arg) => page.waitForFunction(pred, arg, { timeout: 20000 }).catch(() => {
      throw new Error('timed out waiting until ' + what);
    });
    // The viewer's frame is the one of its time, and the canvas shows it as the game did.
    const shows = (v, what) => {
      check(v.frame === frameAt(v.timeMs),
            `${what}: frame ${v.frame} is shown at ${v.timeMs} ms, where frame ${frameAt(v.timeMs)} belongs`);
      check(v.picture === played[v.frame].picture, `${what}: the canvas is not frame ${v.frame} as played`);
      step(`${what}: frame ${v.frame} at ${v.timeMs} ms ("${v.title}"), its picture as played`);
      return v;
    };
    const key = async (k, pred, what) => {
      await page.keyboard.press(k);
      return shows(await untilViewer(page, pred, what), what);
    };
    const watchFile = async (name) => {
      await page.goto(url + '/index.html');
      await page.setInputFiles('#open', file(name));
      await page.waitForURL(/[?]replay=\d+$/);
    };

    await watchFile('desktop.qrec');
    let v = await untilViewer(page, (v) => v.timeMs > 500, 'the viewer plays');
    check(v.frames === played.length && v.totalMs === totalMs,
          `the viewer holds ${v.frames} frames of ${v.totalMs} ms, the game played ${played.length} of ${totalMs}`);
    check(!v.paused && / \/ \d+:\d\d\.\d, 1x$/.test(v.title), `the title is "${v.title}"`);
    shows(v, 'playing');
    check(await page.evaluate(() => document.title.startsWith('QAV9J replay: ')),
          'the tab\'s title does not show the replay');

    // A hidden tab holds the viewer, and the time away is not played in a burst afterwards.
    await page.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
    await page.waitForTimeout(100);
    const away = await viewerFrame(page);
    await page.waitForTimeout(1000);
    const held = await viewerFrame(page);
    await page.evaluate(() => delete document.hidden);
    const shown = Date.now();
    await page.waitForTimeout(300);
    const back = await viewerFrame(page);
    step(`hidden for 1 s at ${away.timeMs} ms: ${held.timeMs} ms; shown again ${Date.now() - shown} ms: ${back.timeMs} ms`);
    check(held.timeMs === away.timeMs, 'the viewer went on in a hidden tab');
    check(back.timeMs > held.timeMs && back.timeMs - held.timeMs <= Date.now() - shown + 300,
          'the time away was played after the tab was shown again');
    v = await key('Space', (v) => v.paused, 'Space pauses');
    check(v.title.endsWith(`, paused at frame ${v.frame}`), 'the title does not say paused at its frame');
    await page.waitForTimeout(300);
    const still = await viewerFrame(page);
    check(still.frame === v.frame && still.timeMs === v.timeMs, 'the viewer went on while paused');
    // The game's keys are not the viewer's.
    for (const k of ['ArrowUp', 'KeyB', 'KeyD', 'KeyC']) await page.keyboard.press(k);
    await page.waitForTimeout(200);
    const after = await viewerFrame(page);
    check(after.frame === v.frame && after.timeMs === v.timeMs && after.picture === v.picture,
          'a key of the game changed the replay');

    const at = v.frame;
    await key('Period', `(v) => v.frame === ${at + 1}`, 'full stop steps a frame forward');
    await key('Period', `(v) => v.frame === ${at + 2}`, 'full stop again');
    v = await key('Comma', `(v) => v.frame === ${at + 1}`, 'comma steps a frame back');
    const t = v.timeMs;
    await key('ArrowRight', `(v) => v.timeMs === ${t + 5000}`, 'Right jumps 5 s');
    await key('ArrowLeft', `(v) => v.timeMs === ${t}`, 'Left jumps back 5 s');
    v = await key('PageDown', (v) => v.atEnd, 'Page Down goes 30 s on, to the end');
    check(v.timeMs === totalMs && v.frame === played.length - 1, 'Page Down did not stop at the end');
    check(v.title.endsWith(', ended as recorded'), `at the end the title is "${v.title}"`);
    v = await key('Home', (v) => v.timeMs === 0, 'Home goes to the start');
    check(v.frame === 0, 'Home does not show the first frame');
    v = await key('End', (v) => v.atEnd, 'End goes to the end');
    v = await key('PageUp', (v) => !v.atEnd, 'Page Up goes 30 s back');
    check(v.timeMs === Math.max(0, totalMs - 30000), 'Page Up did not go 30 s back');

    // A click a quarter along the timeline.
    const box = await page.locator('#timeline').boundingBox();
    await page.locator('#timeline').click({ position: { x: box.width / 4, y: box.height / 2 } });
    shows(await untilViewer(page, `(v) => Math.abs(v.timeMs - ${totalMs / 4}) <= ${totalMs / box.width}`,
                            'a click on the timeline seeks'), 'a click a quarter along the timeline');
    const done = await page.locator('#timeline-done').boundingBox();
    check(Math.abs(done.width - box.width / 4) <= 2, `the timeline's marker is at ${done.width} of ${box.width}`);
    // A drag along it, the button held, goes where the pointer is.
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width / 4, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, y, { steps: 8 });
    shows(await untilViewer(page, `(v) => Math.abs(v.timeMs - ${totalMs * 0.6}) <= ${totalMs / box.width}`,
                            'a drag along the timeline seeks'), 'a drag along the timeline to 60%');
    await page.mouse.up();
    await page.locator('#timeline').click({ position: { x: box.width / 4, y: box.height / 2 } });
    await untilViewer(page, `(v) => Math.abs(v.timeMs - ${totalMs / 4}) <= ${totalMs / box.width}`, 'back to a quarter');

    // The tone as the game sounded it: the recording's one beep (a building hit, its wait of
    // 100 ms), heard while the viewer plays through it at half speed, silent before and after.
    const waits = text.match(/^w \d+/gm).map((w) => Number(w.slice(2)));
    check(waits.filter((ms) => ms === 100).length === 1, 'the recording has not one beep');
    const beepMs = waits.slice(0, waits.indexOf(100)).reduce((sum, ms) => sum + ms, 0);
    await page.keyboard.press('Minus');
    await page.locator('#timeline').click({ position: { x: box.width * (beepMs - 600) / totalMs, y: box.height / 2 } });
    await untilViewer(page, `(v) => Math.abs(v.timeMs - ${beepMs - 600}) <= ${totalMs / box.width}`, 'a seek before the beep');
    check(await page.evaluate(() => Module.qavAudio.hz) === 0, 'a tone sounds before the beep');
    await page.keyboard.press('Space');
    const heard = await (await page.waitForFunction(
      () => Module.qavAudio.hz !== 0 && { hz: Module.qavAudio.hz, ms: Module.qavViewer.timeMs }, null,
      { timeout: 10000 })).jsonValue();
    const silent = await (await page.waitForFunction(
      () => Module.qavAudio.hz === 0 && Module.qavViewer.timeMs, null, { timeout: 10000 })).jsonValue();
    step(`the beep at ${beepMs} ms: ${heard.hz} Hz heard at ${heard.ms} ms, silent again at ${silent} ms`);
    check(heard.hz === 80 && heard.ms >= beepMs && heard.ms < beepMs + 100, 'the beep is not heard when the game beeped');
    check(silent >= beepMs + 100, 'the beep ended early');
    await key('Space', (v) => v.paused, 'Space pauses after the beep');
    await page.keyboard.press('Equal');

    // The speeds, a quarter to 16 times, and on to the end at 16 times.
    const speeds = [['Minus', '1/2x'], ['Minus', '1/4x'], ['Minus', '1/4x'], ['Equal', '1/2x'],
                    ['Equal', '1x'], ['Equal', '2x'], ['Equal', '4x'], ['Equal', '8x'],
                    ['Equal', '16x'], ['NumpadAdd', '16x'], ['NumpadSubtract', '8x'], ['NumpadAdd', '16x']];
    for (const [k, speed] of speeds) {
      await page.keyboard.press(k);
      await untilViewer(page, `(v) => v.title.split(', ')[1] === '${speed}'`, `${k} gives ${speed}`);
    }
    step('- and + : ' + speeds.map(([k, speed]) => speed).join(' '));
    const from = Date.now();
    v = await key('Space', (v) => v.atEnd, 'Space goes on to the end');
    const seconds = (Date.now() - from) / 1000;
    step(`${((totalMs * 0.75) / 1000).toFixed(1)} s of the recording at 16x took ${seconds.toFixed(1)} s`);
    check(v.title === `${v.title.split(' / ')[0]} / ${v.title.split(' / ')[1].split(',')[0]}, 16x, ended as recorded`,
          `at the end the title is "${v.title}"`);
    await page.keyboard.press('Escape');
    await until(() => document.getElementById('prompt').textContent.includes('The viewer has ended'),
                'Esc ends the viewer');

    // One key byte changed, dropped on the page: it plays as recorded up to the checkpoint where
    // the runner finds it differs, and says what the runner says.
    const changed = simReplay(sim, dataDir, file('changed.qrec'));
    check(changed.code === 70 && changed.messages.length === 1, 'qav9j-sim replays the changed recording: ' + JSON.stringify(changed));
    const differs = Number(changed.messages[0].match(/frame (\d+) differs/)[1]);
    await page.goto(url + '/index.html');
    await page.evaluate((t) => {
      const dt = new DataTransfer();
      dt.items.add(new File([t], 'changed.qrec'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, fs.readFileSync(file('changed.qrec'), 'utf8'));
    await page.waitForURL(/[?]replay=\d+$/);
    await untilViewer(page, (v) => v.frames > 0, 'the dropped recording is watched');
    await page.keyboard.press('End');
    v = await untilViewer(page, (v) => v.atEnd, 'End goes to the end');
    step('the changed recording ends: ' + v.title);
    check(v.frame === differs, `the viewer ends at frame ${v.frame}, qav9j-sim found the difference at ${differs}`);
    check(v.title.endsWith(', ' + changed.messages[0]), 'the viewer does not say what qav9j-sim says');
    await page.keyboard.press('Escape');
    await until((w) => document.getElementById('prompt').textContent === w, 'the end says the difference',
                'The viewer has ended: ' + changed.messages[0]);

    // Refused, each with the reason qav9j-sim gives: other data (named by both digests, the
    // folder being the page's own) and a damaged recording (its line and reason, as it stands).
    for (const [name, code] of [['otherdata.qrec', 65], ['damaged.qrec', 65]]) {
      const native = simReplay(sim, dataDir, file(name));
      check(native.code === code && native.messages.length >= 1, `qav9j-sim on ${name}: ${JSON.stringify(native)}`);
      await watchFile(name);
      const digests = native.messages[0].match(/\(data [0-9a-f]{16} here, [0-9a-f]{16} in the recording\)/);
      const want = digests ? digests[0] : 'The recording cannot be watched: ' + native.messages[0];
      await until((w) => {
        const said = document.getElementById('prompt').textContent;
        return said.startsWith('The recording cannot be watched: ') && said.includes(w);
      }, `${name} is refused`, want);
      check(!(await page.evaluate(() => window.Module.qavViewer)), `${name} was shown`);
      step(`${name} refused: ${await page.evaluate(() => document.getElementById('prompt').textContent)}`);
    }
    fs.writeFileSync(file('notes.txt'), 'a shopping list\n');
    await page.goto(url + '/index.html');
    await page.setInputFiles('#open', file('notes.txt'));
    await until(() => document.getElementById('rec-status').textContent.includes('notes.txt is not a recording'),
                'a file that is no recording is refused');
    await page.goto(url + '/index.html?replay=999');
    await until(() => document.getElementById('prompt').textContent ===
                      'Nothing to watch: it is no longer kept in this browser', 'an address of a recording not kept');

    // The last five are kept, the newest first; one opened again moves to the front.
    await watchFile('desktop.qrec');
    for (const n of [1, 2]) {
      fs.writeFileSync(file(`other-${n}.qrec`), text.replace(/^time .*$/m, `time 1 2 3 ${n}`));
      await watchFile(`other-${n}.qrec`);
    }
    await untilViewer(page, (v) => v.frames > 0, 'the last one is watched');
    const names = (await page.locator('#kept li .what').allTextContents()).map((s) => s.split(': ').pop());
    step('kept: ' + names.join(', '));
    check(names.join(' ') === 'other-2.qrec other-1.qrec desktop.qrec damaged.qrec otherdata.qrec',
          'the browser does not keep the last five, the newest first');
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});
