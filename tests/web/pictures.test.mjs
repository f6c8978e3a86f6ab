// The browser game's fixed-time pictures against tests/pictures/web/ (pictures.mjs), and the
// comparison itself: a real change fails, naming the pictures it leaves for a developer.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { PNG } from 'pngjs';
import { launch } from './driver.mjs';
import { capture, checkPicture, comparePictures, describe, pictureList, referenceFolder, withinTolerance } from './pictures.mjs';

const url = process.env.COMMUTER_WEB_URL;
let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser?.close());

test('each fixed-time picture matches its reference', async (t) => {
  for (const picture of pictureList()) {
    const r = checkPicture(picture.name, await capture(browser, url, picture));
    t.diagnostic(`${picture.name}: ${describe(r)}`);
  }
});

test('the train half a second on fails, and the failure names its pictures', async () => {
  const first = pictureList()[0];
  const later = await capture(browser, url, { ...first, seconds: first.seconds + 0.5 });
  const out = mkdtempSync(join(tmpdir(), 'commuter-pictures-'));
  try {
    assert.throws(() => checkPicture(first.name, later, { out }), (e) => {
      for (const kind of ['actual', 'diff']) {
        const file = join(out, `${first.name}-${kind}.png`);
        assert.ok(e.message.includes(file), `the message names ${file}: ${e.message}`);
        assert.ok(existsSync(file), `${file} is written`);
      }
      return /differs from/.test(e.message);
    });
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

test('the same picture passes; a widget gone, the scene moved or another sky does not', () => {
  const reference = PNG.sync.read(readFileSync(join(referenceFolder, `${pictureList()[0].name}.png`)));
  const copy = () => ({ width: reference.width, height: reference.height, data: Buffer.from(reference.data) });
  const at = (p, x, y) => (y * p.width + x) * 4;
  const same = comparePictures(copy(), reference);
  assert.equal(same.mean, 0);
  assert.equal(same.share, 0);
  assert.ok(withinTolerance(same));
  // A level's rounding on every other pixel is noise, not a change.
  const rounded = copy();
  for (let i = 0; i < rounded.data.length; i += 8) rounded.data[i] = Math.min(255, rounded.data[i] + 1);
  assert.ok(withinTolerance(comparePictures(rounded, reference)));

  const changes = {
    // The pause button (top left, the HUD's smallest) gone: what lies around it instead.
    'a HUD widget gone': (p) => {
      const fill = p.data.subarray(at(p, 4, 4), at(p, 4, 4) + 4);
      for (let y = 8; y < 42; y++) for (let x = 10; x < 50; x++) p.data.set(fill, at(p, x, y));
    },
    // Everything right of the middle ten pixels on: the train and the track with it.
    'the scene moved': (p) => {
      for (let y = 150; y < p.height; y++) {
        for (let x = p.width - 1; x >= 330; x--) p.data.copyWithin(at(p, x, y), at(p, x - 10, y), at(p, x - 10, y) + 4);
      }
    },
    // The sky warmer: where blue leads, red up and blue down.
    'a different sky colour': (p) => {
      for (let i = 0; i < p.data.length; i += 4) {
        if (p.data[i + 2] > 160 && p.data[i + 2] > p.data[i] + 25) {
          p.data[i] = Math.min(255, p.data[i] + 40);
          p.data[i + 2] -= 40;
        }
      }
    },
  };
  for (const [what, change] of Object.entries(changes)) {
    const changed = copy();
    change(changed);
    const r = comparePictures(changed, reference);
    assert.ok(!withinTolerance(r), `${what}: ${describe(r)}`);
  }
  const smaller = { width: 320, height: 180, data: Buffer.alloc(320 * 180 * 4) };
  assert.ok(!withinTolerance(comparePictures(smaller, reference)), 'a picture of another size');
});
