// The browser game's frame beside the one-quad floor, its download and its first frame, in
// headless Chromium at the phone viewport (844x390 at 2x, SwiftShader's software WebGL2):
//   node bench/web/run.mjs [PAGE_FOLDER]      (bench/web/run builds the page and runs this)
// Each level runs the page's ?level=N&autopilot&bench=600: the game's own --bench code times 600
// frames, then as many frames of one full-screen lit textured quad (the floor) and of a clear, in
// the same page, and prints its report; the ratio is the frame's median over the floor's. Each
// of those frames ends with a one-pixel read-back, which waits for the GPU process to draw it
// (WebGL's finish does not wait in Chromium), so the page's timer counts the GPU's work. The
// download is index.js, index.wasm and index.data gzipped (what a server that compresses sends);
// the first frame is Module.commuterFirstFrameMs, timed from the start of the navigation, on a
// fresh profile (nothing cached) over loopback. Ratios from one run, no thresholds enforced.
// What it is doing goes to stderr as it goes; every wait has an end, and a page that stops
// making frames is said to have stopped, with its last console lines, instead of waited on.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Game, launch, serve } from '../../tests/web/driver.mjs';

const root = new URL('../..', import.meta.url).pathname;
const folder = resolve(process.argv[2] ?? join(root, 'build/web/web-page'));
const frames = Number(process.env.COMMUTER_BENCH_FRAMES ?? 600);
const levels = [1, 5, 9];

const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const download = ['index.js', 'index.wasm', 'index.data'].map((name) => {
  const bytes = readFileSync(join(folder, name));
  return { name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
});
const total = download.reduce((a, f) => a + f.gzip, 0);

// The floor as shown, run in the page once the game has stopped: one full-screen lit textured quad
// on a WebGL2 canvas over the game's, at the same size and pixel ratio, FRAMES animation frames.
function floorAsShown(frames) {
  const canvas = document.createElement('canvas');
  const ratio = Math.min(devicePixelRatio, 2);
  canvas.width = Math.round(innerWidth * ratio);
  canvas.height = Math.round(innerHeight * ratio);
  canvas.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:10';
  document.body.appendChild(canvas);
  const gl = canvas.getContext('webgl2', { antialias: false });
  const shader = (type, text) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, text);
    gl.compileShader(s);
    return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, `#version 300 es
    in vec2 p; out vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.5, 1.0); }`));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, `#version 300 es
    precision mediump float; in vec2 uv; uniform sampler2D t; uniform vec3 l; out vec4 c;
    void main() { vec3 n = normalize(vec3(uv - 0.5, 1.0)); c = vec4(texture(t, uv * 4.0).rgb * (0.3 + 0.7 * max(dot(n, l), 0.0)), 1.0); }`));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const pixels = new Uint8Array(256 * 256 * 4).map((_, i) => (i * 37) & 255);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 256, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  gl.generateMipmap(gl.TEXTURE_2D);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.REPEAT);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.REPEAT);
  const light = gl.getUniformLocation(program, 'l');
  gl.viewport(0, 0, canvas.width, canvas.height);
  return new Promise((done) => {
    const times = [];
    const draw = (t) => {
      times.push(t);
      if (times.length > frames) {
        const gaps = times.slice(11).map((x, i) => x - times[10 + i]).sort((a, b) => a - b);
        canvas.remove();
        done({ median: gaps[Math.floor(gaps.length / 2)], p95: gaps[Math.floor(gaps.length * 0.95)] });
        return;
      }
      const a = times.length / 30;
      gl.uniform3f(light, Math.sin(a) * 0.5, Math.cos(a) * 0.5, 0.7);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      requestAnimationFrame(draw);
    };
    requestAnimationFrame(draw);
  });
}

const say = (text) => console.error(`bench/web: ${text}`);
const seconds = (ms) => `${(ms / 1000).toFixed(0)} s`;

// Resolves with the console's "commuter: exit" line once the game's --bench report is out. The
// game's steps are watched meanwhile: one a frame until the level's frames are done, then none
// while the floors run in one go (the page does not answer then). Rejects when the page fails,
// when the steps stop before the frames are done, or after LIMIT ms in all.
function benchDone(game, lines, level, limit) {
  return new Promise((resolve, reject) => {
    const start = Date.now();
    let last = { steps: -1, at: start };
    let timer;
    const fail = (why) => {
      clearTimeout(timer);
      reject(new Error(`level ${level}: ${why}\n  page: ${lines.slice(-8).join('\n  page: ')}`));
    };
    game.page.on('console', (m) => {
      if (m.text().startsWith('commuter: exit')) {
        clearTimeout(timer);
        resolve(m.text());
      }
    });
    game.page.on('pageerror', (e) => fail(`the page failed: ${e.message}`));
    game.page.on('crash', () => fail('the page crashed'));
    const watch = async () => {
      const now = Date.now();
      if (now - start > limit) return fail(`no report in ${seconds(limit)}`);
      let steps = last.steps;
      if (last.steps < frames) {
        // In the floors' run the page answers nothing until it ends: not asked then.
        steps = await game.ask(() => JSON.parse(UTF8ToString(Module._commuter_test_state())).steps, undefined,
          { timeout: 60_000 }).catch(() => last.steps);
      }
      if (steps !== last.steps) {
        last = { steps, at: now };
        say(`level ${level}: ${Math.min(steps, frames)} of ${frames} frames after ${seconds(now - start)}` +
          (steps >= frames ? ', the floors next' : ''));
      } else if (steps < frames && now - last.at > 60_000) {
        return fail(`the page made no frame for ${seconds(now - last.at)}, at step ${steps} of ${frames}`);
      }
      timer = setTimeout(watch, 10_000);
    };
    timer = setTimeout(watch, 2_000);
  });
}

say(`serving ${folder}`);
const server = await serve(folder);
const rows = [];
const firstFrames = [];
try {
  // The first frame on a fresh browser profile each time: nothing in the cache.
  for (let i = 0; i < 3; i++) {
    say(`first frame, fresh profile ${i + 1} of 3`);
    const browser = await launch();
    try {
      const game = await Game.open(browser, server.url);
      firstFrames.push(await game.ask(() => Module.commuterFirstFrameMs));
    } finally {
      await browser.close();
    }
  }
  for (const level of levels) {
    say(`level ${level}: ${frames} frames, then as many of the floor and of a clear`);
    const browser = await launch();
    try {
      const page = await browser.newPage();
      const lines = [];
      page.on('console', (m) => lines.push(m.text()));
      // The page's own animation frames, which the game's main loop runs on: their spacing is the
      // frame as shown, compositing included, in steps of the 60 Hz pace.
      await page.evaluateOnNewDocument(() => {
        window.commuterShown = [];
        const tick = (t) => {
          if (window.Module && Module.commuterFirstFrameMs) commuterShown.push(t);
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      const game = new Game(page, await page.createCDPSession());
      // The listeners go on before the page loads: a fast page can be done by its first frame.
      const done = benchDone(game, lines, level, Math.max(180_000, frames * 600));
      done.catch(() => {});
      await game.goto(server.url, `level=${level}&autopilot&bench=${frames}`);
      await done;
      const head = lines.find((l) => /^median [\d.]+ ms, p95/.test(l));
      const m = head?.match(/median ([\d.]+) ms, p95 ([\d.]+) ms, floor ([\d.]+) ms, clear ([\d.]+) ms, ratio ([\d.]+), (\d+) draw calls/);
      if (!m) throw new Error(`level ${level}: no report line in the console:\n${lines.slice(-10).join('\n')}`);
      const [, median, p95, floor, clear, ratio, draws] = m.map(Number);
      // The last gaps hold the floor and clear frames, run in one go at the end: left out.
      const shown = await page.evaluate(() => commuterShown);
      const gaps = shown.slice(1).map((t, i) => t - shown[i]).slice(0, -3).sort((a, b) => a - b);
      const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))];
      say(`level ${level}: the quad floor as shown, 300 frames`);
      const quad = await game.ask(floorAsShown, 300, { timeout: 120_000 });
      rows.push({ level, median, p95, floor, clear, ratio, draws, shownMedian: at(0.5), shownP95: at(0.95), shownCount: gaps.length,
        quadMedian: quad.median, quadP95: quad.p95,
        detail: lines.filter((l) => l.startsWith('bench:')) });
    } finally {
      await browser.close();
    }
  }
} finally {
  server.stop();
}

const pad = (s, n) => String(s).padStart(n);
console.log(`The browser frame at 844x390 CSS px x2 (${1688}x${780} pixels), headless Chromium, SwiftShader WebGL2, ${frames} frames`);
console.log('level  median ms  p95 ms  floor ms  clear ms  median/floor  p95/floor  draw calls');
for (const r of rows) {
  console.log(`${pad(r.level, 5)}  ${pad(r.median.toFixed(2), 9)}  ${pad(r.p95.toFixed(2), 6)}  ${pad(r.floor.toFixed(2), 8)}  ` +
    `${pad(r.clear.toFixed(2), 8)}  ${pad(r.ratio.toFixed(2), 12)}  ${pad((r.p95 / r.floor).toFixed(2), 9)}  ${pad(r.draws, 10)}`);
}
console.log('\nThe frame as shown (gaps between the page\'s animation frames while the level runs; 16.7 ms is the 60 Hz pace):');
console.log('level  median ms  p95 ms  frames  floor quad median ms  p95 ms  median/floor  p95/floor');
for (const r of rows) {
  console.log(`${pad(r.level, 5)}  ${pad(r.shownMedian.toFixed(2), 9)}  ${pad(r.shownP95.toFixed(2), 6)}  ${pad(r.shownCount, 6)}  ` +
    `${pad(r.quadMedian.toFixed(2), 20)}  ${pad(r.quadP95.toFixed(2), 6)}  ${pad((r.shownMedian / r.quadMedian).toFixed(2), 12)}  ${pad((r.shownP95 / r.quadP95).toFixed(2), 9)}`);
}
for (const r of rows) for (const d of r.detail) console.log(`  level ${r.level} ${d}`);
console.log('\nDownload (gzip -9):');
for (const f of download) console.log(`  ${f.name.padEnd(11)} ${pad(kb(f.raw), 8)} raw, ${pad(kb(f.gzip), 7)} gzipped`);
console.log(`  total       ${pad(kb(total), 8)} gzipped (${(total / 1024 / 1024).toFixed(2)} MB; target <= 1.2 MB)`);
const sorted = [...firstFrames].sort((a, b) => a - b);
console.log(`\nNavigation to the first frame, fresh profile, loopback: ${firstFrames.map((t) => t.toFixed(0) + ' ms').join(', ')} ` +
  `(median ${sorted[1].toFixed(0)} ms; target <= 1000 ms)`);
