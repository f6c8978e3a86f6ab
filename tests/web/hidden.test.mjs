// A hidden page (another app, a locked screen) pauses the level on its pause screen, and it stays
// paused when the page is visible again.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Game, launch, openLevel1 } from './driver.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser?.close());

test('a hidden page pauses the level and it comes back paused', async () => {
  const { game } = await openLevel1(browser, process.env.COMMUTER_WEB_URL);
  await game.drag('SpeedSlider', 11);
  let s = await game.waitFor('the level running', (s) => s.timeScale > 0 && s.speedSetting > 10);
  assert.ok(!Game.widget(s, 'ResumeButton'), 'no pause screen while playing');
  const flushes = await game.ask(() => Module.commuterFlushes);

  await game.setHidden(true);
  s = await game.waitFor('the pause screen', (s) => s.timeScale === 0 && Game.widget(s, 'ResumeButton')?.interactable);
  assert.equal(s.scene, 'Level');
  // What was stored is flushed when the page goes.
  await game.page.waitForFunction((n) => Module.commuterFlushes > n, { timeout: 10_000 }, flushes);

  await game.setHidden(false);
  await game.frames(10);
  const back = await game.state();
  assert.equal(back.timeScale, 0, 'still paused once visible');
  assert.equal(back.levelTime, s.levelTime, 'no time passed');
  assert.ok(Game.widget(back, 'ResumeButton')?.interactable, 'the pause screen is still up');
  await game.tap('ResumeButton');
  s = await game.waitFor('the level to resume', (s) => s.timeScale > 0 && !Game.widget(s, 'ResumeButton'));
  assert.ok(s.levelTime >= back.levelTime);
});
