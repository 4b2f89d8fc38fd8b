// A game played in the page is recorded as the desktop records it: a few seconds of play (take
// off, fire, a bomb, Esc), the Save button's download replayed by the native qav9j-sim --replay
// over the build's data, ending equal; the button is off until the game has ended; after a
// reload the browser's list holds the recording with its date and length, downloads the same
// bytes again, and watching it in the page's viewer ends as recorded.
// node page_recording.js WEB_DIR SIM DATA_DIR
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pageTest, check, untilViewer, simReplay } = require('./page_support');

pageTest('page_recording', 'WEB_DIR SIM DATA_DIR', async ({ page, url, args, step }) => {
  const [sim, dataDir] = args;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'page_recording-'));
  try {
    const state = () => page.evaluate(() => JSON.parse(Module.qavWatch.line));
    const until = (pred, what) => page.waitForFunction(pred, null, { timeout: 20000 }).catch(async () => {
      const w = await page.evaluate(() => window.Module && Module.qavWatch && Module.qavWatch.line);
      throw new Error('timed out waiting until ' + what + (w ? '; the last frame: ' + w : ''));
    });

    await page.goto(url + '/trace.html?watch&seed=-1');
    await until(() => document.getElementById('prompt').textContent.includes('Enter'), 'the prompt');
    await page.keyboard.press('Enter');
    await until(() => Module.qavWatch && Module.qavWatch.frames > 3, 'Enter starts the game');
    check(await page.locator('#save').isDisabled(), 'the Save button is on during play');

    // Take off as the README says: the engine open and a moment of the nose up; then a bomb and
    // the gun.
    await page.keyboard.down('ArrowUp');
    await page.keyboard.down('ArrowLeft');
    const pressed = (await state()).frame;
    await until(`Module.qavWatch.frame >= ${pressed + 2}`, 'the nose has turned');
    await page.keyboard.up('ArrowLeft');
    await until(() => JSON.parse(Module.qavWatch.line).Drom.Mapy <= 12900, 'the aircraft has taken off');
    await page.keyboard.up('ArrowUp');
    // The bomb's rate holds it back for its first 9 ticks of play.
    await until(() => JSON.parse(Module.qavWatch.line).Counter >= 12, 'half a second of play');
    await page.keyboard.down('KeyB');  // held for a few frames, as a player's finger does
    await until(() => JSON.parse(Module.qavWatch.line).bombs > 0, 'B drops a bomb');
    await page.keyboard.up('KeyB');
    await page.keyboard.down('Space');
    await until(() => JSON.parse(Module.qavWatch.line).bullets > 0, 'Space fires');
    await page.keyboard.up('Space');
    const flying = await state();
    step(`took off, fired and bombed by frame ${flying.frame} (Mapy ${flying.Drom.Mapy})`);
    await page.waitForTimeout(2000);
    check(await page.locator('#save').isDisabled(), 'the Save button is on during play');
    await page.keyboard.press('Escape');
    await until(() => !document.getElementById('save').disabled, 'the Save button is on after Esc');
    const frames = await page.evaluate(() => Module.qavWatch.frames);

    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save').click()]);
    const name = download.suggestedFilename();
    const saved = path.join(tmp, name);
    await download.saveAs(saved);
    const text = fs.readFileSync(saved, 'utf8');
    step(`saved ${name}: ${text.length} bytes, ${text.split('\n').length - 1} lines`);
    check(/^qav9j-\d{8}-\d{6}\.qrec$/.test(name), 'the file is not named qav9j-YYYYMMDD-HHMMSS.qrec');
    check(text.startsWith('QAV9J recording 2\nargs "-1"\n'), 'not a recording of version 2 of this game');
    const end = text.match(/\nend (\d+) [0-9a-f]{16}\n$/);
    check(end && Number(end[1]) === frames, `the recording ends after ${end && end[1]} frames, the page showed ${frames}`);

    const replayed = simReplay(sim, dataDir, saved);
    step(`qav9j-sim --replay ${name}: exit code ${replayed.code} ${JSON.stringify(replayed.messages)}`);
    check(replayed.code === 0 && replayed.messages.length === 0,
          'the page\'s recording does not replay equal in qav9j-sim');

    // After a reload: the list of kept recordings.
    await page.goto(url + '/index.html');
    await until(() => document.querySelector('#kept li'), 'the list shows a kept recording');
    const items = await page.locator('#kept li .what').allTextContents();
    const ms = text.match(/^w \d+/gm).reduce((sum, w) => sum + Number(w.slice(2)), 0);
    const length = `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}.${Math.floor(ms / 100) % 10}`;
    const stamp = name.match(/(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)/);
    const date = `${stamp[1]}-${stamp[2]}-${stamp[3]} ${stamp[4]}:${stamp[5]}:${stamp[6]}`;
    step('kept after a reload: ' + JSON.stringify(items));
    check(items.length === 1 && items[0] === `${date}, ${length}: ${name}`,
          `the list does not say "${date}, ${length}: ${name}"`);
    const [again] = await Promise.all([page.waitForEvent('download'),
                                       page.locator('#kept li button', { hasText: 'Download' }).click()]);
    const second = path.join(tmp, 'again.qrec');
    await again.saveAs(second);
    check(again.suggestedFilename() === name && fs.readFileSync(second, 'utf8') === text,
          'the list\'s download is not the saved recording');

    await page.locator('#kept li button', { hasText: 'Watch' }).click();
    await untilViewer(page, (v) => v.frames > 0, 'the viewer shows the recording');
    await page.keyboard.press('End');
    const atEnd = await untilViewer(page, (v) => v.atEnd, 'End goes to the end');
    step('watched in the page: ' + atEnd.title);
    check(atEnd.frames === frames && atEnd.frame === frames - 1, `the viewer holds ${atEnd.frames} frames, not ${frames}`);
    check(atEnd.title.endsWith(', ended as recorded'), 'the viewer does not say it ended as recorded');
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});
