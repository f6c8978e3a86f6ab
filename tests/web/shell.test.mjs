// The page's options from its address (shell.html): only known names, each with a value of its
// own form; a value shaped like another option is not passed on as one.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Game, launch } from './driver.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser?.close());

test('an option with a value not of its form, or unknown, is ignored and said so', async () => {
  // Passed on as they came, these would read "--verbose --font-dir --autopilot 1 --speed-up
  // 4x --data-dir /x --level 5": the fonts replaced and the saves moved.
  const query = 'verbose=--font-dir&autopilot=1&speed-up=4x&data-dir=/x&level=5';
  const game = await Game.open(browser, process.env.COMMUTER_WEB_URL, query);
  for (const name of ['verbose', 'autopilot', 'speed-up', 'data-dir']) {
    assert.ok(game.log.includes(`Ignoring the page option "${name}"`), `${name} ignored: ${game.log.join(' | ')}`);
  }
  assert.ok(!game.log.includes('Ignoring the page option "level"'), 'the level is taken');
  // Level 5, waiting on its objective card: no autopilot took it away.
  await game.waitFor('level 5 and its objective', (s) => s.scene === 'Level' && Game.widget(s, 'ObjectiveOkButton'));
  await game.frames(30);
  assert.ok(Game.widget(await game.state(), 'ObjectiveOkButton'), 'the objective card stays for the player');
  assert.ok(!game.log.some((l) => l.startsWith('commuter: exit')), `the game runs: ${game.log.join(' | ')}`);
});
