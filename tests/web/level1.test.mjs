// A new player on a phone: consent, the menus and level 1 played to its level-complete screen by
// touch alone; then a reload finds the progress as it was left.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Game, acceptConsent, driveLevel1, isOpen, launch, levelCards, menusToLevel1, stopDistance } from './driver.mjs';

const url = process.env.COMMUTER_WEB_URL;
let browser, game;
before(async () => {
  browser = await launch();
  game = await Game.open(browser, url, 'speed-up=3');
});
after(async () => browser?.close());

let before_reload;

test('consent, menus and level 1 to its level-complete screen, by touch', async (t) => {
  let s = await game.state();
  assert.equal(s.scene, 'StartUp');
  assert.deepEqual(s.prefs, {}, 'a fresh profile has nothing stored');
  assert.equal(s.window.w, 844);
  assert.equal(s.window.h, 390);

  s = await acceptConsent(game);
  assert.equal(s.prefs.UserConsent, 1, 'the consent is stored');

  s = await menusToLevel1(game);
  assert.equal(s.prefs.currentVehicle, 0, 'the owned train is the one chosen');
  assert.equal(s.prefs.LevelsUnlocked, 1);
  await game.tap('ObjectiveOkButton');
  s = await game.waitFor('the objective card to go', (s) => !Game.widget(s, 'ObjectiveOkButton'));
  assert.equal(s.speedSetting, 0, 'the train waits for the player');

  const moments = {};
  const { state, stops } = await driveLevel1(game, {
    seen: async (moment, s) => {
      moments[moment] = s;
    },
  });
  // What the player did took effect in the game, step by step.
  assert.ok(Math.abs(moments.driving.speedSetting - 11) <= 0.25, 'the speed slider drives the train');
  assert.ok(stopDistance(moments.approach) <= 140, 'the HUD read out the distance to the stop');
  assert.ok(Game.widget(moments.boarding, 'BoardingUI'), 'opening the doors starts the boarding');
  assert.ok(Game.widget(moments.turn, 'TurnAheadUI'), 'the turn was taken while the HUD showed it ahead');
  assert.equal(stops.length, 2, 'both stops were served');
  for (const stop of stops) assert.equal(stop.hud, 'IN ZONE', 'the doors opened with the train in the zone');

  assert.equal(state.scene, 'Level');
  assert.equal(Game.text(state, 'Title'), 'Level complete!');
  assert.ok(Game.widget(state, 'NextLevelButton').interactable);
  assert.equal(state.prefs.LevelsUnlocked, 2, 'level 2 is unlocked');
  assert.ok(state.prefs.levelTimeValue1 > 0, 'the time is stored');
  assert.ok(state.prefs.PlayerCash > 0, 'the reward is paid');
  t.diagnostic(`level 1 done in ${state.prefs.levelTimeValue1} s of game time`);

  // What is stored has reached IndexedDB before the page goes.
  await game.waitFor('the saves to be written', (s) => !s.unsaved);
  const flushes = await game.ask(() => Module.commuterFlushes);
  assert.ok(flushes > 0, 'the saves were flushed to IndexedDB');
  await game.frames(2);
  before_reload = (await game.state()).prefs;
});

test('a reload finds the progress stored, and level 2 open', async () => {
  assert.ok(before_reload, 'needs the level played above');
  await game.reload();
  let s = await game.state();
  assert.deepEqual(s.prefs, before_reload, 'the stored values after the reload equal those before it');
  // The splash leads to the main menu; the consent is not asked again.
  s = await game.waitFor('the main menu', (s) => {
    assert.ok(!Game.widget(s, 'AgreeButton'), 'the consent is not asked again');
    return s.scene === 'MainMenu';
  });
  await game.tap('PlayButton');
  await game.waitForScene('VehicleSelection');
  await game.tap('VehiclePlayButton');
  s = await game.waitForScene('LevelSelection');
  const cards = levelCards(s);
  assert.ok(isOpen(cards.get(1)));
  assert.ok(isOpen(cards.get(2)), 'level 2 shows open');
  assert.ok(!isOpen(cards.get(3)), 'level 3 is still locked');
});
