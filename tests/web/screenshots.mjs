// Every screen at phone size, reached by touch as the tests reach them, to FOLDER/phone-<screen>.png:
//   node tests/web/screenshots.mjs PAGE_FOLDER OUT_FOLDER
// (scripts/phone-screenshots builds the page and runs this.)
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Game, PORTRAIT, acceptConsent, driveLevel1, launch, openLevel1, serve } from './driver.mjs';

const [pageFolder, outFolder] = process.argv.slice(2).map((p) => resolve(p));
mkdirSync(outFolder, { recursive: true });
const server = await serve(pageFolder);
const browser = await launch();
const shot = async (game, screen) => {
  await game.screenshot(join(outFolder, `phone-${screen}.png`));
  console.log(`phone-${screen}.png`);
};
const settle = (game) => game.frames(20);  // let a screen's entrance animation finish

try {
  // A new player: consent, the menus, the bicycles, then level 1 played through.
  let game = await Game.open(browser, server.url, 'speed-up=3');
  await settle(game);
  await shot(game, 'consent');
  await acceptConsent(game);
  await settle(game);
  await shot(game, 'main-menu');
  await game.tap('BicyclesButton');
  await game.waitFor('the bicycle screen', (s) => s.scene !== 'MainMenu');
  await settle(game);
  await shot(game, 'bicycle-selection');
  await game.reload();
  await game.waitForScene('MainMenu');
  await game.tap('PlayButton');
  await game.waitForScene('VehicleSelection');
  await settle(game);
  await shot(game, 'vehicle-selection');
  await game.tap('VehiclePlayButton');
  await game.waitForScene('LevelSelection');
  await settle(game);
  await shot(game, 'level-selection');
  await game.tap('LevelPlayButton');
  await game.waitFor('level 1', (s) => s.scene === 'Level' && Game.widget(s, 'ObjectiveOkButton'));
  await settle(game);
  await shot(game, 'objective');
  await game.tap('ObjectiveOkButton');
  await driveLevel1(game, {
    seen: async (moment) => {
      const names = { driving: 'driving', approach: 'stop-approach', boarding: 'stop-boarding', turn: 'turn-ahead' };
      await shot(game, names[moment]);
    },
  });
  await settle(game);
  await shot(game, 'level-complete');
  await game.page.close();

  // The pause screen, and the card a phone turned to portrait shows.
  ({ game } = await openLevel1(browser, server.url));
  await game.drag('SpeedSlider', 11);
  await game.tap('PauseButton');
  await game.waitFor('the pause screen', (s) => Game.widget(s, 'ResumeButton'));
  await settle(game);
  await shot(game, 'pause');
  await game.page.setViewport(PORTRAIT);
  await game.waitFor('the portrait size', (s) => s.window.w === 390);
  await settle(game);
  await shot(game, 'portrait');
  await game.page.close();

  // The clock run out (fast): the offer of more time, declined, and the game over screen.
  ({ game } = await openLevel1(browser, server.url, 'level=1&speed-up=16'));
  await game.waitFor("the time's up offer", (s) => Game.widget(s, 'DeclineTimeVideoButton')?.interactable, { timeout: 120_000 });
  await settle(game);
  await shot(game, 'times-up');
  await game.tap('DeclineTimeVideoButton');
  await game.waitFor('the game over screen', (s) => !Game.widget(s, 'DeclineTimeVideoButton') && Game.widget(s, 'RestartButton'));
  await settle(game);
  await shot(game, 'game-over');
} finally {
  await browser.close();
  server.stop();
}
