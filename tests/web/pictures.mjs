// Fixed-time pictures of the browser game compared with the references in tests/pictures/web/
// (the list is tests/pictures/pictures.txt, shared with the desktop's). Each picture is the page
// opened at ?level=N&autopilot&at=SECONDS: the game stops on the frame at that game time and the
// canvas keeps it, captured at 640x360 CSS pixels at a pixel ratio of 1.
//
//   node tests/web/pictures.mjs write PAGE_FOLDER     the references, from the page in PAGE_FOLDER
//   node tests/web/pictures.mjs measure PAGE_FOLDER N each picture N times, each run against the
//                                                     first: the noise the tolerance must pass
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import { launch, serve } from './driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
export const referenceFolder = join(root, 'tests/pictures/web');
// Where a failed comparison leaves its pictures: the web build's folder.
export const failureFolder = join(root, 'build/web/pictures');

export const VIEW = { width: 640, height: 360, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };

// A pixel differs when one of its channels is off by more than this.
export const THRESHOLD = 32;
// A picture passes with its mean absolute difference (over every channel of every pixel, 0 to
// 255) and its share of differing pixels within these. The game's own noise on this machine is
// far below (see docs/RELIABILITY.md); a widget gone, the train a few metres on or the sky
// another colour are far above.
export const TOLERANCE = { mean: 0.5, share: 0.0005 };

// The pictures the tests take: [{ name, level, seconds }].
export function pictureList() {
  const text = readFileSync(join(root, 'tests/pictures/pictures.txt'), 'utf8');
  return text.split('\n').filter((l) => l.trim() && !l.startsWith('#')).map((l) => {
    const [name, level, seconds] = l.trim().split(/\s+/);
    return { name, level: Number(level), seconds: Number(seconds) };
  });
}

// The frame at SECONDS of level LEVEL as a decoded PNG ({ width, height, data: RGBA }). The
// game's clock runs SPEEDUP times the wall's: the same steps, sooner.
export async function capture(browser, url, { level, seconds, speedUp = 4 }) {
  const page = await browser.newPage();
  try {
    await page.setViewport(VIEW);
    const log = [];
    let stopped;
    const done = new Promise((resolve) => { stopped = resolve; });
    page.on('console', (m) => {
      log.push(m.text());
      if (m.text().startsWith('commuter: exit')) stopped(m.text());
    });
    page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
    await page.goto(`${url}?level=${level}&autopilot&speed-up=${speedUp}&at=${seconds}`);
    let timer;
    const late = new Promise((_, no) => {
      timer = setTimeout(() => no(new Error(`level ${level} at ${seconds} s: the game did not stop ` +
        `on its frame in 120 s\n  page: ${log.slice(-5).join('\n  page: ')}`)), 120_000);
    });
    const exit = await Promise.race([done, late]).finally(() => clearTimeout(timer));
    if (exit !== 'commuter: exit 0') throw new Error(`level ${level}: ${exit}\n  page: ${log.slice(-5).join('\n  page: ')}`);
    // The canvas alone: the page's own button over its corner is not the game's.
    await page.addStyleTag({ content: '#fullscreen, #status { display: none !important; }' });
    const canvas = await page.$('#canvas');
    return PNG.sync.read(Buffer.from(await canvas.screenshot({ type: 'png' })));
  } finally {
    await page.close();
  }
}

// How ACTUAL differs from REFERENCE (decoded PNGs): the mean absolute difference of the channels
// (alpha left out), the share of pixels differing by more than THRESHOLD in a channel, and a
// picture of the difference (the reference faded, differing pixels red). Pictures of different
// sizes differ wholly.
export function comparePictures(actual, reference, threshold = THRESHOLD) {
  if (actual.width !== reference.width || actual.height !== reference.height) {
    return { mean: 255, share: 1, sizes: `${actual.width}x${actual.height} against ${reference.width}x${reference.height}` };
  }
  const diff = new PNG({ width: actual.width, height: actual.height });
  let sum = 0;
  let differing = 0;
  for (let i = 0; i < actual.data.length; i += 4) {
    let most = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(actual.data[i + c] - reference.data[i + c]);
      sum += d;
      most = Math.max(most, d);
    }
    const grey = 160 + (0.3 * reference.data[i] + 0.59 * reference.data[i + 1] + 0.11 * reference.data[i + 2]) * 0.375;
    const off = most > threshold;
    differing += off ? 1 : 0;
    diff.data[i] = off ? 255 : grey;
    diff.data[i + 1] = off ? 0 : grey;
    diff.data[i + 2] = off ? 0 : grey;
    diff.data[i + 3] = 255;
  }
  const pixels = actual.width * actual.height;
  return { mean: sum / (pixels * 3), share: differing / pixels, diff };
}

export function describe(r) {
  return r.sizes ? `sizes differ: ${r.sizes}` :
    `mean absolute difference ${r.mean.toFixed(3)} (at most ${TOLERANCE.mean}), ` +
    `${(r.share * 100).toFixed(3)}% of pixels differ by more than ${THRESHOLD} (at most ${(TOLERANCE.share * 100).toFixed(3)}%)`;
}

export const withinTolerance = (r) => !r.sizes && r.mean <= TOLERANCE.mean && r.share <= TOLERANCE.share;

// Compares the picture NAME with its reference; on failure writes NAME-actual.png and
// NAME-diff.png to the failure folder and throws, naming them. Returns the comparison.
export function checkPicture(name, actual, { references = referenceFolder, out = failureFolder } = {}) {
  const refPath = join(references, `${name}.png`);
  let reference;
  try {
    reference = PNG.sync.read(readFileSync(refPath));
  } catch (e) {
    reference = undefined;
    mkdirSync(out, { recursive: true });
    const actualPath = join(out, `${name}-actual.png`);
    writeFileSync(actualPath, PNG.sync.write(actual));
    throw new Error(`${name}: no reference at ${refPath} (${e.message}); the picture taken is ${actualPath} ` +
      '(scripts/reference-pictures makes the references)');
  }
  const r = comparePictures(actual, reference);
  if (!withinTolerance(r)) {
    mkdirSync(out, { recursive: true });
    const actualPath = join(out, `${name}-actual.png`);
    writeFileSync(actualPath, PNG.sync.write(actual));
    let diffNote = '';
    if (r.diff) {
      const diffPath = join(out, `${name}-diff.png`);
      writeFileSync(diffPath, PNG.sync.write(r.diff));
      diffNote = `, difference ${diffPath}`;
    }
    throw new Error(`${name} differs from ${refPath}: ${describe(r)}\n  actual ${actualPath}${diffNote}\n` +
      '  (if the change is meant, scripts/reference-pictures regenerates the references)');
  }
  return r;
}

// Runs FN(browser, url) against the page in FOLDER, served on loopback.
async function withPage(folder, fn) {
  const server = await serve(folder);
  const browser = await launch();
  try {
    await fn(browser, server.url);
  } finally {
    await browser.close();
    server.stop();
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [what, folder, times] = process.argv.slice(2);
  if (!['write', 'measure'].includes(what) || !folder) {
    console.error('usage: node tests/web/pictures.mjs write PAGE_FOLDER | measure PAGE_FOLDER N');
    process.exit(2);
  }
  await withPage(resolve(folder), async (browser, url) => {
    for (const picture of pictureList()) {
      if (what === 'write') {
        mkdirSync(referenceFolder, { recursive: true });
        const path = join(referenceFolder, `${picture.name}.png`);
        writeFileSync(path, PNG.sync.write(await capture(browser, url, picture)));
        console.log(path);
        continue;
      }
      const first = await capture(browser, url, picture);
      for (let i = 1; i < Number(times ?? 5); i++) {
        const again = await capture(browser, url, picture);
        const r = comparePictures(again, first);
        console.log(`${picture.name} run ${i + 1}: mean ${r.mean.toFixed(4)}, share ${(r.share * 100).toFixed(4)}%, ` +
          `share above 8: ${(comparePictures(again, first, 8).share * 100).toFixed(4)}%`);
      }
    }
  });
}
