// A phone turned to portrait: the page shows the turn-your-phone card and the level pauses;
// turned back, the game is there, waiting on its pause screen.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Game, PHONE, PORTRAIT, launch, openLevel1 } from './driver.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser?.close());

const card = (game) => game.ask(() => {
  const turn = document.getElementById('turn');
  return { shown: getComputedStyle(turn).display !== 'none', text: turn.textContent.trim() };
});

test('portrait shows the turn card and pauses the level; landscape brings the game back', async () => {
  const { game } = await openLevel1(browser, process.env.COMMUTER_WEB_URL);
  assert.equal((await card(game)).shown, false, 'no card in landscape');
  await game.drag('SpeedSlider', 11);
  let s = await game.waitFor('the level running', (s) => s.timeScale > 0 && s.speedSetting > 10);

  await game.page.setViewport(PORTRAIT);
  const shown = await card(game);
  assert.equal(shown.shown, true, 'the turn-your-phone card shows');
  assert.match(shown.text, /Turn your phone to landscape/);
  s = await game.waitFor('the level to pause', (s) => s.timeScale === 0);
  const paused = s.levelTime;
  await game.frames(10);
  assert.equal((await game.state()).levelTime, paused, 'no time passes in portrait');

  await game.page.setViewport(PHONE);
  assert.equal((await card(game)).shown, false, 'the card goes in landscape');
  s = await game.waitFor('the game at landscape size', (s) => s.window.w === 844 && s.window.h === 390);
  assert.equal(s.scene, 'Level');
  assert.equal(s.timeScale, 0, 'the level waits, paused');
  assert.ok(Game.widget(s, 'ResumeButton')?.interactable, 'on its pause screen');
  await game.tap('ResumeButton');
  s = await game.waitFor('the level to resume', (s) => s.timeScale > 0);
  assert.ok(Math.abs(s.speedSetting - 11) < 0.3, 'the train keeps its speed setting');
});
