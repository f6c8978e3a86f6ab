// Drives the browser game the way a player on a phone does: every input is a touch on the page
// (CDP Input.dispatchTouchEvent), placed from the widget rectangles the game exports for tests,
// and what happened is read back from the game's own state (Module._commuter_test_state).
// Shared by the browser tests, scripts/phone-screenshots and bench/web.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

// A phone held in landscape, and the same phone turned.
export const PHONE = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
export const PORTRAIT = { ...PHONE, width: 390, height: 844, isLandscape: false };

// $COMMUTER_CHROMIUM, else the first of chromium, chromium-headless-shell on PATH.
export function findChromium() {
  const named = process.env.COMMUTER_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-headless-shell']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('No Chromium found: install chromium (or chromium-headless-shell) or set COMMUTER_CHROMIUM');
}

// A headless Chromium with a profile of its own (removed on close). The sandbox stays on unless
// we run as root, where Chromium refuses to start with it. Software WebGL2 through SwiftShader.
export async function launch({ profile } = {}) {
  const userDataDir = profile ?? mkdtempSync(join(tmpdir(), 'commuter-web-'));
  const args = [
    '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--autoplay-policy=user-gesture-required',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, userDataDir,
    defaultViewport: PHONE, protocolTimeout: 120_000,
  });
  const close = browser.close.bind(browser);
  // A browser that does not close in 30 s (a renderer stuck in a frame) is killed.
  browser.close = async () => {
    let timer;
    const late = new Promise((resolve) => {
      timer = setTimeout(() => {
        browser.process()?.kill('SIGKILL');
        resolve();
      }, 30_000);
    });
    await Promise.race([close().catch(() => {}), late]);
    clearTimeout(timer);
    if (!profile) rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

// The page server (apps/web/serve.mjs) on loopback and a free port, for a script that has none.
export async function serve(folder) {
  const root = new URL('../..', import.meta.url).pathname;
  const child = spawn(process.execPath, [join(root, 'apps/web/serve.mjs'), folder, '--host', '127.0.0.1', '--port', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/on (http:\/\/\S+)/);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`the page server stopped (${code})`)));
    setTimeout(() => reject(new Error(`the page server gave no address in 30 s: ${out}`)), 30_000).unref();
  }).catch((e) => {
    child.kill();
    throw e;
  });
  return { url, stop: () => child.kill() };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

export class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.fingers = new Map();  // touch id -> {x, y}: the fingers on the glass
    this.nextFinger = 1;
    this.log = [];             // the page's console, for a failure's message
    page.on('console', (m) => this.log.push(m.text()));
    page.on('pageerror', (e) => this.log.push('pageerror: ' + e.message));
  }

  // A new tab of the browser at phone size, showing the game at BASE with the page options in
  // QUERY (e.g. 'level=1&speed-up=4'), once its first frame is shown.
  static async open(browser, base, query = '', { viewport = PHONE } = {}) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    const cdp = await page.createCDPSession();
    const game = new Game(page, cdp);
    await game.goto(base, query);
    return game;
  }

  async goto(base, query = '') {
    this.fingers.clear();
    await this.page.goto(base + (query ? '?' + query : ''));
    await this.firstFrame();
  }

  async reload() {
    this.fingers.clear();
    await this.page.reload();
    await this.firstFrame();
  }

  async firstFrame() {
    try {
      await this.page.waitForFunction(() => window.Module && Module.commuterFirstFrameMs, { timeout: 60_000 });
    } catch (e) {
      throw new Error(`the page showed no first frame in 60 s (${e.message})\n  page: ${this.log.slice(-5).join('\n  page: ')}`);
    }
  }

  // Runs FN in the page. A page whose main thread is stuck (a frame that never ends) answers
  // nothing: that is a failure of its own, said as such, not a wait until the protocol gives up.
  async ask(fn, arg, { timeout = 20_000 } = {}) {
    let timer;
    const stuck = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`the page has not answered for ${timeout / 1000} s: ` +
        `its main thread is stuck in a frame\n  page: ${this.log.slice(-5).join('\n  page: ')}`)), timeout);
    });
    try {
      return await Promise.race([this.page.evaluate(fn, arg), stuck]);
    } finally {
      clearTimeout(timer);
    }
  }

  // The game's own account of itself: scene, clock, stored values, train controls, widgets.
  state() {
    return this.ask(() => JSON.parse(UTF8ToString(Module._commuter_test_state())));
  }

  // Waits for a frame or two to pass, so input given is taken and painted.
  frames(n = 2) {
    return this.ask((n) => new Promise((done) => {
      const next = (left) => (left === 0 ? done() : requestAnimationFrame(() => next(left - 1)));
      next(n);
    }), n);
  }

  // Polls the state until PREDICATE(state) is truthy; returns that state. WHAT names the wait in
  // the error, which carries the last state seen.
  async waitFor(what, predicate, { timeout = 30_000, every = 100 } = {}) {
    const end = Date.now() + timeout;
    let s;
    for (;;) {
      s = await this.state();
      if (predicate(s)) return s;
      if (Date.now() > end) {
        const shown = s.widgets?.map((w) => w.name + (w.text ? `="${w.text}"` : '')).join(', ');
        throw new Error(`Timed out waiting for ${what}: scene ${s.scene}, level time ${s.levelTime?.toFixed(1)}, ` +
          `time scale ${s.timeScale}; widgets: ${shown}\n  page: ${this.log.slice(-5).join('\n  page: ')}`);
      }
      await sleep(every);
    }
  }

  waitForScene(name, options) {
    return this.waitFor(`scene ${name}`, (s) => s.scene === name, options);
  }

  // The widget NAME as last painted, or undefined.
  static widget(s, name) {
    return s.widgets.find((w) => w.name === name);
  }

  static text(s, name) {
    return Game.widget(s, name)?.text;
  }

  async widget(name, { timeout = 15_000 } = {}) {
    const s = await this.waitFor(`widget ${name}`, (s) => Game.widget(s, name), { timeout });
    return Game.widget(s, name);
  }

  // --- touches: each event names the one finger that changed, by its id, as CDP tracks them;
  // the others stay where they are (several fingers on the glass at once).
  point(id) {
    const p = this.fingers.get(id);
    return { id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 };
  }

  async touchDown(point) {
    const id = this.nextFinger++;
    this.fingers.set(id, { ...point });
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [this.point(id)] });
    return id;
  }

  async touchMove(id, point) {
    this.fingers.set(id, { ...point });
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [this.point(id)] });
  }

  async touchUp(id) {
    const touchPoints = [this.point(id)];
    this.fingers.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints });
  }

  // A tap on the widget NAME (which must be an interactable button), at the middle of its rectangle.
  async tap(name, { timeout } = {}) {
    const w = await this.waitFor(`${name} to be tappable`, (s) => {
      const w = Game.widget(s, name);
      return w && w.interactable !== false;
    }, { timeout });
    const p = centre(Game.widget(w, name).rect);
    const id = await this.touchDown(p);
    await this.frames(2);
    await this.touchUp(id);
    await this.frames(2);
  }

  // Where on the slider NAME a finger sets VALUE: sliders taller than wide run bottom to top.
  static sliderPoint(w, value) {
    const t = Math.min(1, Math.max(0, (value - w.min) / (w.max - w.min)));
    const r = w.rect;
    return r.h > r.w ? { x: r.x + r.w / 2, y: r.y + r.h * (1 - t) } : { x: r.x + r.w * t, y: r.y + r.h / 2 };
  }

  // A finger put on the slider NAME at its current value and dragged to VALUE in STEPS moves;
  // with keep, the finger stays down and its id is returned.
  async drag(name, value, { steps = 6, keep = false } = {}) {
    const w = await this.widget(name);
    const from = Game.sliderPoint(w, w.value);
    const to = Game.sliderPoint(w, value);
    const id = await this.touchDown(from);
    await this.frames(1);
    for (let i = 1; i <= steps; i++) {
      await this.touchMove(id, { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
      await this.frames(1);
    }
    if (keep) return id;
    await this.touchUp(id);
    await this.frames(2);
    return undefined;
  }

  // The page hidden or shown again, as when the player switches apps: document.hidden and
  // visibilityState say so and visibilitychange is dispatched, as the browser would.
  async setHidden(hidden) {
    await this.page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  }

  async screenshot(path) {
    await this.frames(3);
    await this.page.screenshot({ path });
  }
}

// --- the way through the menus, by touch -------------------------------------------------------

// From a fresh profile's consent screen to the main menu.
export async function acceptConsent(game) {
  await game.waitForScene('StartUp');
  await game.tap('AgreeButton');
  return game.waitForScene('MainMenu');
}

// The distance the HUD reads out: metres to the stop, 0 inside the zone, undefined without one.
export function stopDistance(s) {
  const text = Game.text(s, 'StopDistanceText');
  if (text === undefined) return undefined;
  if (text === 'IN ZONE') return 0;
  const m = text.match(/([\d.]+) m to the stop/);
  return m ? Number(m[1]) : undefined;
}

// Level 1 driven to its end by touch, reading the HUD as a player does: full speed, slower from
// about 140 m before a stop and slower again from about 22 m, the speed to zero once the HUD says
// "IN ZONE", the doors opened when the train stands, closed when the boarding is done, and the
// turn slider pushed right when the turn ahead shows. SEEN(moment, state) is told of each moment
// ('driving', 'approach', 'boarding', 'turn') the first time it comes.
export async function driveLevel1(game, { seen = async () => {}, timeout = 240_000 } = {}) {
  const end = Date.now() + timeout;
  const told = new Set();
  const tell = async (moment, s) => {
    if (!told.has(moment)) {
      told.add(moment);
      await seen(moment, s);
    }
  };
  const stops = [];
  let target = 11;
  let lastHud;  // the distance read-out last shown (the HUD hides it while the doors are open)
  await game.drag('SpeedSlider', target);
  for (;;) {
    if (Date.now() > end) throw new Error('level 1 took too long: ' + JSON.stringify(stops));
    const s = await game.state();
    if (s.scene !== 'Level' || Game.widget(s, 'NextLevelButton')) return { state: s, stops };
    const slider = Game.widget(s, 'SpeedSlider');
    const d = stopDistance(s);
    // "0.0 m to the stop" is a few centimetres short: only "IN ZONE" is a reason to stop.
    const inZone = Game.text(s, 'StopDistanceText') === 'IN ZONE';
    if (d !== undefined) lastHud = Game.text(s, 'StopDistanceText');
    if (Game.widget(s, 'CloseDoorButton')?.interactable) {
      await game.tap('CloseDoorButton');
      continue;
    }
    if (Game.widget(s, 'OpenDoorButton')?.interactable) {
      stops.push({ levelTime: s.levelTime, hud: lastHud });
      await game.tap('OpenDoorButton');
      await tell('boarding', await game.state());
      target = 11;
      continue;
    }
    if (Game.widget(s, 'TurnAheadUI') && Game.widget(s, 'TurnSlider')?.value < 1) {
      await tell('turn', s);
      await game.drag('TurnSlider', Game.widget(s, 'TurnSlider').max, { steps: 3 });
      continue;
    }
    if (slider && d !== undefined) {
      let want = target;
      if (inZone) want = 0;
      else if (d <= 22) want = Math.min(target, 4);
      else if (d <= 140) want = Math.min(target, 6);
      if (d > 0 && d <= 140) await tell('approach', s);
      if (Math.abs(want - slider.value) > 0.25) {
        target = want === 0 ? 0 : target;
        await game.drag('SpeedSlider', want, { steps: 3 });
        if (want === 11) await tell('driving', s);
        continue;
      }
      if (d > 140 && Math.abs(slider.value - 11) <= 0.25) await tell('driving', s);
    }
    await sleep(50);
  }
}

// From the main menu to level 1 in play, by touch: PLAY, the owned train's PLAY, the level's PLAY.
export async function menusToLevel1(game) {
  await game.tap('PlayButton');
  await game.waitForScene('VehicleSelection');
  await game.tap('VehiclePlayButton');
  await game.waitForScene('LevelSelection');
  await game.tap('LevelPlayButton');
  return game.waitFor('level 1 and its objective', (s) => s.scene === 'Level' && Game.widget(s, 'ObjectiveOkButton'));
}

// The level cards of the level selection: LevelN and the widgets painted inside it.
export function levelCards(s) {
  const cards = new Map();
  let current;
  for (const w of s.widgets) {
    const m = w.name.match(/^Level(\d+)$/);
    if (m) {
      current = { number: Number(m[1]), card: w, parts: [] };
      cards.set(current.number, current);
    } else if (current && ['ScrollLeft', 'ScrollRight', 'LevelPlayButton', 'BackButton'].includes(w.name)) {
      current = undefined;
    } else if (current) {
      current.parts.push(w);
    }
  }
  return cards;
}

// A card is open when nothing on it says it is locked.
export const isOpen = (card) => !card.parts.some((p) => p.name === 'Lock' || p.name === 'VideoBadge');

// Level 1 opened straight from the address (a test hook: ?level=1), its objective card closed by
// touch; returns the state once the player has the controls.
export async function openLevel1(browser, url, query = 'level=1') {
  const game = await Game.open(browser, url, query);
  await game.waitFor('level 1 and its objective', (s) => s.scene === 'Level' && Game.widget(s, 'ObjectiveOkButton'));
  await game.tap('ObjectiveOkButton');
  const s = await game.waitFor('the controls', (s) => !Game.widget(s, 'ObjectiveOkButton') && Game.widget(s, 'SpeedSlider'));
  return { game, state: s };
}
