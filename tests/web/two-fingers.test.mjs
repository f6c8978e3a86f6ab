// Two fingers at once, each its own pointer. The game's rule is that a held brake forces the
// speed slider to 0 on every step, so with BRAKE held the speed drag shows as the brake winning;
// the same finger drags on once the brake is let go. The turn slider is not touched by the brake:
// held together, both take effect.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Game, launch, openLevel1 } from './driver.mjs';

let browser, game, start;
before(async () => {
  browser = await launch();
  ({ game, state: start } = await openLevel1(browser, process.env.COMMUTER_WEB_URL));
});
after(async () => browser?.close());

const near = (a, b) => Math.abs(a - b) < 0.3;
const middle = (w) => ({ x: w.rect.x + w.rect.w / 2, y: w.rect.y + w.rect.h / 2 });

test('BRAKE held by one finger while another drags the speed slider', async () => {
  assert.equal(start.brake, false);
  assert.equal(start.speedSetting, 0);
  const slider = Game.widget(start, 'SpeedSlider');

  // The slider finger first: the train is given speed 8.
  const dragging = await game.drag('SpeedSlider', 8, { keep: true });
  let s = await game.waitFor('the slider to follow the finger', (s) => near(s.speedSetting, 8));
  assert.equal(s.brake, false);

  // The brake under a second finger while the first stays on the slider: the brake takes effect.
  const held = await game.touchDown(middle(Game.widget(s, 'BrakeButton')));
  s = await game.waitFor('the brake to be held', (s) => s.brake === true);
  s = await game.waitFor('the brake to force the speed to 0', (s) => s.speedSetting === 0);
  await game.touchMove(dragging, Game.sliderPoint(slider, 12));
  await game.frames(3);
  s = await game.state();
  assert.equal(s.brake, true, 'the brake stays held while the other finger drags');
  assert.equal(s.speedSetting, 0, 'a held brake keeps the speed at 0');

  // The brake let go, the slider finger still down: its drag takes effect again.
  await game.touchUp(held);
  s = await game.waitFor('the brake to be let go', (s) => s.brake === false);
  await game.touchMove(dragging, Game.sliderPoint(slider, 11));
  s = await game.waitFor('the slider to follow the same finger', (s) => near(s.speedSetting, 11));
  assert.ok(near(Game.widget(s, 'SpeedSlider').value, 11), 'the slider shows where the finger is');
  await game.touchUp(dragging);
  await game.frames(3);
  s = await game.state();
  assert.ok(near(s.speedSetting, 11), 'the speed stays where the finger left it');
  assert.equal(s.brake, false);
});

test('BRAKE held by one finger while another drags the turn slider', async () => {
  let s = await game.state();
  const turn = Game.widget(s, 'TurnSlider');
  const held = await game.touchDown(middle(Game.widget(s, 'BrakeButton')));
  await game.waitFor('the brake to be held', (s) => s.brake === true);
  const dragging = await game.drag('TurnSlider', turn.max, { keep: true, steps: 4 });
  s = await game.waitFor('the turn slider to follow', (s) => near(Game.widget(s, 'TurnSlider').value, turn.max));
  assert.equal(s.brake, true, 'both take effect: the brake is held');
  await game.touchMove(dragging, Game.sliderPoint(turn, turn.min));
  s = await game.waitFor('the turn slider to follow on', (s) => near(Game.widget(s, 'TurnSlider').value, turn.min));
  assert.equal(s.brake, true);
  await game.touchUp(dragging);
  await game.touchUp(held);
  s = await game.waitFor('the brake to be let go', (s) => s.brake === false);
});
