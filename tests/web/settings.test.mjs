// The settings screen on a phone, reached from the level's pause by touch: the sound slider
// changes and saves the volume, the phone's screen has no key or fullscreen parts (the page's own
// button goes fullscreen), and Back returns to the pause, still paused.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Game, launch, openLevel1 } from './driver.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser?.close());

test('settings from the pause by touch: the sound changes and is saved', async () => {
  const { game } = await openLevel1(browser, process.env.COMMUTER_WEB_URL);
  await game.tap('PauseButton');
  let s = await game.waitFor('the pause screen', (s) => s.timeScale === 0 && Game.widget(s, 'ResumeButton'));
  const levelTime = s.levelTime;

  await game.tap('SettingsButton');
  s = await game.waitFor('the settings screen', (s) => Game.widget(s, 'SoundSlider') && !Game.widget(s, 'ResumeButton'));
  assert.equal(s.timeScale, 0, 'the level stays paused');
  assert.ok(!Game.widget(s, 'FullscreenButton'), 'the page goes fullscreen by its own button');
  assert.ok(!Game.widget(s, 'DefaultKeysButton'), 'no keys to remap on a phone');

  await game.drag('SoundSlider', 0.3);
  s = await game.waitFor('the sound volume stored', (s) => Math.abs((s.prefs.SoundVolume ?? 1) - 0.3) < 0.06);
  await game.waitFor('the saves to be written', (s) => !s.unsaved);

  await game.tap('CloseSettings');
  s = await game.waitFor('the pause screen again', (s) => Game.widget(s, 'ResumeButton'));
  assert.equal(s.timeScale, 0, 'still paused');
  assert.equal(s.levelTime, levelTime, 'no level time passed');
  await game.tap('ResumeButton');
  await game.waitFor('the level to resume', (s) => s.timeScale > 0);
});
