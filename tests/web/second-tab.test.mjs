// A second tab of the game in the same browser profile: the first has the game; the second knows
// it is not alone and saves nothing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Game, launch } from './driver.mjs';

const url = process.env.COMMUTER_WEB_URL;
let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser?.close());

test('a second tab is refused the saves', async () => {
  const first = await Game.open(browser, url);
  assert.equal(await first.ask(() => Module.commuterLock), 'held');

  let second;
  try {
    second = await Game.open(browser, url);
    assert.equal(await second.ask(() => Module.commuterLock), 'busy');
    // The player agrees in the second tab: the game goes on, but nothing reaches the browser's storage.
    await second.tap('AgreeButton');
    let s = await second.waitForScene('MainMenu');
    assert.equal(s.prefs.UserConsent, 1, 'the game itself goes on');
    await second.frames(10);
    assert.equal(await second.ask(() => Module.commuterFlushes), 0, 'no flush from the second tab');

    // Nothing the second tab did was stored: the first tab, reloaded alone, starts afresh.
    await second.page.close();
    await first.reload();
    assert.equal(await first.ask(() => Module.commuterLock), 'held');
    s = await first.state();
    assert.deepEqual(s.prefs, {}, 'nothing from the second tab was stored');
    assert.equal(s.scene, 'StartUp');
    assert.ok(Game.widget(s, 'AgreeButton'), 'the consent is asked again');
  } finally {
    await second?.page.close().catch(() => {});
    await first.page.close();
  }
});

test('the second tab tells the player the game is open in another tab', async () => {
  const first = await Game.open(browser, url);
  const other = await Game.open(browser, url);
  try {
    assert.equal(await other.ask(() => Module.commuterLock), 'busy');
    assert.equal(await first.ask(() => Module.commuterLock), 'held');
    const s = await other.state();
    assert.equal((await first.state()).notice, '', 'the tab that has the game says nothing of it');
    assert.match(s.notice, /open in another tab/i, `the notice shown is "${s.notice}"`);
  } finally {
    await other.page.close();
    await first.page.close();
  }
});
