// The script editor in the real studio window (WebKitGTK through
// WebKitWebDriver), on a project made on disk: each step shows its thumbnail
// strip and its voice's waveform, plays in the page with its cuts skipped,
// its voice and its caption, and takes the microphone as its voice; the step
// edits show in the list from the studio's answer and undo and redo restore
// the saved script byte for byte. Screenshots of the editor are kept.
//
// How long a preview takes to start (click → "playing") and an edit to show
// (click → the list drawn anew) is printed for the record; nothing is timed.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startWindow, stopChild } from './webkit_harness.mjs';

let win;
let pulse;
let pulseDir;
let project;
const figures = { previewStartMs: [], editShownMs: [] };

function ffmpeg(args) {
  const r = spawnSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args]);
  assert.equal(r.status, 0, String(r.stderr));
}

// A private PulseAudio with one null sink, whose monitor is its default
// source: the studio's "microphone" in this test.
async function startPulse() {
  pulseDir = mkdtempSync(join(tmpdir(), 'korvel-pulse-'));
  const socket = join(pulseDir, 'native');
  const env = { ...process.env, HOME: pulseDir, PULSE_RUNTIME_PATH: pulseDir, XDG_RUNTIME_DIR: pulseDir };
  const child = spawn(
    'pulseaudio',
    ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm', '-L',
      `module-native-protocol-unix auth-anonymous=1 socket=${socket}`, '-L', 'module-null-sink sink_name=editor_sink'],
    { stdio: 'ignore', env },
  );
  const server = `unix:${socket}`;
  for (let i = 0; i < 100; i++) {
    if (child.exitCode !== null) return null;
    const r = spawnSync('pactl', ['list', 'short', 'sinks'], { env: { ...process.env, PULSE_SERVER: server } });
    if (r.status === 0 && String(r.stdout).includes('editor_sink')) {
      process.env.PULSE_SERVER = server;
      return child;
    }
    await new Promise((r2) => setTimeout(r2, 100));
  }
  await stopChild(child);
  return null;
}

before(async () => {
  pulse = await startPulse();
  win = await startWindow();
  // Twelve seconds of a moving test picture; the first step is voiced.
  project = join(win.home, 'Videos', 'KORVEL Studio', '2027-01-04_10-00-00');
  mkdirSync(join(project, 'audio'), { recursive: true });
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=640x360:r=30:d=12', '-c:v', 'libx264', '-pix_fmt', 'yuv420p',
    '-movflags', '+faststart', join(project, 'raw_capture.mp4')]);
  const voice = join(project, 'audio', 'seg_001.wav');
  ffmpeg(['-f', 'lavfi', '-i', 'sine=frequency=440:duration=1.5:sample_rate=24000', '-af', 'volume=4,apad=pad_dur=1',
    '-ac', '1', '-c:a', 'pcm_s16le', voice]);
  const script = {
    title: 'Editor',
    description: '',
    tags: [],
    segments: [
      { id: 1, start_sec: 0, end_sec: 4, narration: 'Abrimos el menú', caption: 'Abre el menú', audio_path: voice, audio_dur_sec: 2.5 },
      { id: 2, start_sec: 4, end_sec: 8, narration: 'Elegimos la opción', caption: 'Elige la opción' },
      { id: 3, start_sec: 8, end_sec: 12, narration: 'Guardamos', caption: 'Guarda' },
    ],
    tokens_used: 0,
  };
  writeFileSync(join(project, 'script.json'), JSON.stringify(script, null, 2));

  await win.openPanel('record');
  await win.click('#btn-refresh-projects');
  await win.waitFor(() => document.querySelector('#record-projects .project-card'), [], 30000);
  await win.click('#record-projects .project-card');
  await win.openPanel('script');
  await win.waitFor(() => document.querySelectorAll('#segments .segment-card .step-editor').length === 3, [], 30000);
});

after(async () => {
  if (figures.previewStartMs.length || figures.editShownMs.length) {
    console.log(`step editor figures: ${JSON.stringify(figures)}`);
  }
  await win?.stop();
  await stopChild(pulse);
  if (pulseDir) rmSync(pulseDir, { recursive: true, force: true });
});

// The id of the steps the list shows, in order.
const listedIds = () => win.run(() => [...document.querySelectorAll('#segments .segment-card')].map((c) => Number(c.dataset.id)));

test('each step shows its thumbnail strip, and the voiced one its waveform', async () => {
  await win.waitFor(
    () =>
      [...document.querySelectorAll('#segments .step-strip-img')].every(
        (img) => !img.hidden && img.complete && img.naturalWidth > 0 && img.src.startsWith('data:image/jpeg'),
      ),
    [],
    60000,
  );
  // Eight pictures of 160 px side by side, 90 high (a 640×360 recording).
  const sizes = await win.run(() => [...document.querySelectorAll('#segments .step-strip-img')].map((i) => [i.naturalWidth, i.naturalHeight]));
  assert.deepEqual(sizes, [[1280, 90], [1280, 90], [1280, 90]]);
  await win.waitFor(() => document.querySelector('#segments .segment-card .step-wave').dataset.key !== '', [], 30000);
  // The waveform is drawn: its tone on the left, its silence (dead time) flat on the right.
  const wave = await win.run(() => {
    const c = document.querySelector('#segments .segment-card .step-wave');
    const g = c.getContext('2d');
    const column = (x) => {
      const d = g.getImageData(Math.floor(x), 0, 1, c.height).data;
      let lit = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 0) lit += 1;
      return lit;
    };
    return { tone: column(c.width * 0.2), silence: column(c.width * 0.9), height: c.height };
  });
  assert.ok(wave.tone > wave.height / 3, JSON.stringify(wave));
  assert.ok(wave.silence <= 2, JSON.stringify(wave));
  assert.equal(await win.text('#segments .segment-card .step-lengths'), 'Imagen 4.0 s · Voz 2.5 s');
  await win.run(() => document.getElementById('segments').scrollIntoView());
  await win.screenshot('webkit-script-editor-strips');
});

test('a step plays in the page with its voice and caption, from its own start', async () => {
  await win.run(() => {
    window.__seen = [];
    document.getElementById('step-video').addEventListener('timeupdate', (e) => window.__seen.push(e.target.currentTime));
  });
  await win.click('#segments .segment-card:nth-child(1) .step-play');
  // "playing", then the picture and the voice both move on.
  await win.waitFor(() => document.getElementById('step-preview').dataset.startMs !== undefined, [], 30000);
  await win.waitFor(
    () => document.getElementById('step-video').currentTime > 0.5 && document.getElementById('step-voice').currentTime > 0.3,
    [],
    30000,
  );
  figures.previewStartMs.push(Number(await win.run(() => document.getElementById('step-preview').dataset.startMs)));
  assert.equal(await win.text('#step-caption'), 'Abre el menú');
  assert.equal(await win.run(() => document.getElementById('step-caption').hidden), false);
  await win.screenshot('webkit-script-editor-preview');
  // The third step starts at its own start, 8 s into the recording.
  await win.click('#segments .segment-card:nth-child(3) .step-play');
  await win.waitFor(() => {
    const v = document.getElementById('step-video');
    return !v.paused && v.currentTime >= 8 && v.currentTime < 12;
  }, [], 30000);
  // It ends at the step's end (the step has no voice): the picture stops there.
  await win.waitFor(() => document.querySelector('#segments .segment-card:nth-child(3) .step-play').textContent === '▶ Vista previa', [], 30000);
  const end = await win.run(() => document.getElementById('step-video').currentTime);
  assert.ok(end >= 11.5 && end <= 12.1, String(end));
});

test('"Grabar mi voz" records the microphone into the step\'s clip', async (t) => {
  if (!pulse) {
    t.skip('no PulseAudio');
    return;
  }
  const card = '#segments .segment-card:nth-child(2)';
  assert.equal(await win.text(`${card} .voice-badge`), 'Sin audio');
  await win.click(`${card} .step-record`);
  await win.waitFor((c) => document.querySelector(`${c} .step-record`).textContent === '■ Detener grabación', [card], 30000);
  // Until the recording on disk holds a second and a half of sound.
  const partial = join(project, 'audio', 'seg_002.wav.rec');
  const limit = Date.now() + 60000;
  for (;;) {
    let size = 0;
    try {
      size = statSync(partial).size;
    } catch {}
    if (size >= 44 + 1.5 * 48000) break;
    assert.ok(Date.now() < limit, `the recording did not grow: ${size} bytes`);
    await new Promise((r) => setTimeout(r, 100));
  }
  await win.click(`${card} .step-record`);
  await win.waitFor((c) => document.querySelector(`${c} .voice-badge`).textContent.startsWith('Voz lista ('), [card], 30000);
  const badge = await win.text(`${card} .voice-badge`);
  assert.ok(parseFloat(badge.slice('Voz lista ('.length)) >= 1.5, badge);
  // The script on disk has the clip; its waveform shows.
  const saved = JSON.parse(readFileSync(join(project, 'script.json'), 'utf8'));
  assert.equal(saved.segments[1].audio_path, join(project, 'audio', 'seg_002.wav'));
  assert.ok(saved.segments[1].audio_dur_sec >= 1.5);
  await win.waitFor((c) => document.querySelector(`${c} .step-wave`).dataset.key !== '', [card], 30000);
  assert.equal(await win.run((c) => document.querySelector(`${c} .step-wave`).hidden, card), false);
});

test('"Regenerar voz" voices one step and its waveform follows, the others keep theirs', async () => {
  await win.connectWithDemoCode();
  await win.openPanel('script');
  const third = '#segments .segment-card:nth-child(3)';
  const voicesBefore = JSON.parse(readFileSync(join(project, 'script.json'), 'utf8')).segments.map((s) => s.audio_path || '');
  await win.click(`${third} .seg-voice`);
  await win.waitFor((c) => document.querySelector(`${c} .voice-badge`).textContent.startsWith('Voz lista ('), [third], 120000);
  await win.overlayGone();
  await win.waitFor((c) => document.querySelector(`${c} .step-wave`).dataset.key !== '', [third], 30000);
  const saved = JSON.parse(readFileSync(join(project, 'script.json'), 'utf8')).segments;
  assert.deepEqual(saved.slice(0, 2).map((s) => s.audio_path || ''), voicesBefore.slice(0, 2));
  assert.equal(saved[2].audio_path, join(project, 'audio', 'seg_003.wav'));
});

const scriptBytes = () => readFileSync(join(project, 'script.json'));
const card = (n) => `#segments .segment-card:nth-child(${n})`;

// Clicks an editor button and waits until the list shows `shown` (a page
// function), noting how long the list took to change.
async function editAndWait(selector, shown, args = []) {
  await win.run(() => delete document.getElementById('segments').dataset.editMs);
  await win.click(selector);
  await win.waitFor(shown, args, 30000);
  const drawn = await win.waitFor(
    () => {
      const failed = document.querySelector('#toasts .toast[data-kind="error"] .toast-text');
      if (failed) return { error: failed.textContent };
      const ms = document.getElementById('segments').dataset.editMs;
      return ms && { ms };
    },
    [],
    30000,
  );
  assert.equal(drawn.error, undefined);
  figures.editShownMs.push(Number(drawn.ms));
}

async function keys(...values) {
  const down = values.map((value) => ({ type: 'keyDown', value }));
  const up = [...values].reverse().map((value) => ({ type: 'keyUp', value }));
  await win.client.performActions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]);
  await win.client.releaseActions();
}

test('cut, split, move, delete and cover a region show in the list, and undo and redo restore the saved script', async () => {
  const before = [scriptBytes()];
  const ids = await listedIds();
  assert.deepEqual(ids.slice(0, 3), [1, 2, 3]);

  // Cut a second out of the first step.
  await win.fill(`${card(1)} .step-from`, '1');
  await win.fill(`${card(1)} .step-to`, '2');
  await editAndWait(`${card(1)} .step-cut`, (c) => document.querySelector(`${c} .mark-cut`)?.textContent.includes('1.0–2.0 s'), [card(1)]);
  assert.equal(await win.text(`${card(1)} .step-lengths`).then((t) => t.split(' · ')[0]), 'Imagen 3.0 s');
  assert.equal(await win.run((c) => document.querySelectorAll(`${c} .step-strip-cut`).length, card(1)), 1);
  before.push(scriptBytes());

  // The preview plays the step without the cut second.
  await win.run(() => {
    const v = document.getElementById('step-video');
    window.__times = [];
    const sample = () => {
      window.__times.push(v.currentTime);
      if (window.__times.length < 2000) requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  });
  await win.click(`${card(1)} .step-play`);
  await win.waitFor(() => document.getElementById('step-video').currentTime > 2.5, [], 30000);
  figures.previewStartMs.push(Number(await win.run(() => document.getElementById('step-preview').dataset.startMs)));
  const inCut = await win.run(() => window.__times.filter((t) => t > 1.1 && t < 1.9));
  assert.deepEqual(inCut, []);
  await win.click('#btn-step-preview-stop');

  // Split the second step where its cursor is (put on the middle of its strip).
  await win.click(`${card(2)} .step-strip`);
  await editAndWait(`${card(2)} .step-split`, () => document.querySelectorAll('#segments .segment-card').length === 4);
  const times = await win.run(() =>
    [...document.querySelectorAll('#segments .segment-card')].map((c) => [c.querySelector('.seg-start').value, c.querySelector('.seg-end').value]),
  );
  assert.deepEqual(times, [['0', '4'], ['4', '6'], ['6', '8'], ['8', '12']]);
  before.push(scriptBytes());

  // Move the last step up, then delete it.
  const lastId = (await listedIds())[3];
  await editAndWait(`${card(4)} .step-up`, (id) => Number(document.querySelector('#segments .segment-card:nth-child(3)').dataset.id) === id, [lastId]);
  before.push(scriptBytes());
  await editAndWait(`${card(3)} .step-delete`, () => document.querySelectorAll('#segments .segment-card').length === 3);
  assert.ok(!(await listedIds()).includes(lastId));
  before.push(scriptBytes());

  // Cover a region of the first step by dragging over the preview: for the
  // step's whole range.
  await win.fill(`${card(1)} .step-from`, '0');
  await win.fill(`${card(1)} .step-to`, '4');
  await win.click(`${card(1)} .step-redact`);
  await win.waitVisible('#step-draw');
  const origin = await win.client.findElement('css selector', '#step-draw');
  const size = await win.run(() => {
    const r = document.getElementById('step-draw').getBoundingClientRect();
    return { w: r.width, h: r.height };
  });
  await win.run(() => delete document.getElementById('segments').dataset.editMs);
  await win.client.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', duration: 0, origin, x: Math.round(-size.w * 0.25), y: Math.round(-size.h * 0.25) },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerMove', duration: 200, origin, x: Math.round(size.w * 0.1), y: Math.round(size.h * 0.1) },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await win.client.releaseActions();
  await win.waitFor((c) => document.querySelector(`${c} .mark-box`)?.textContent.includes('todo el paso'), [card(1)], 30000);
  figures.editShownMs.push(Number(await win.waitFor(() => document.getElementById('segments').dataset.editMs, [], 30000)));
  const box = JSON.parse(scriptBytes()).segments[0].redactions[0];
  for (const [key, want] of [['x', 0.25], ['y', 0.25], ['width', 0.35], ['height', 0.35]]) {
    assert.ok(Math.abs(box[key] - want) < 0.03, `${key} ${box[key]}`);
  }
  // The preview covers it while the step plays.
  await win.click(`${card(1)} .step-play`);
  await win.waitFor(() => document.querySelectorAll('#step-boxes .step-redaction').length === 1, [], 30000);
  await win.run(() => document.getElementById('step-preview').scrollIntoView());
  await win.screenshot('webkit-script-editor-redacted');
  await win.click('#btn-step-preview-stop');
  await win.run(() => document.getElementById('segments').scrollIntoView());
  await win.screenshot('webkit-script-editor-edited');

  // Undo with the button, then with Ctrl+Z: each restores the script before its edit, byte for byte.
  await editAndWait('#btn-undo', (c) => !document.querySelector(`${c} .mark-box`), [card(1)]);
  assert.deepEqual(scriptBytes(), before[4]);
  // The keys work where no text field has the focus.
  await win.run(() => document.activeElement?.blur());
  await win.run(() => delete document.getElementById('segments').dataset.editMs);
  await keys('\uE009', 'z');
  await win.waitFor(() => document.getElementById('segments').dataset.editMs, [], 30000);
  assert.equal(await win.run(() => document.querySelectorAll('#segments .segment-card').length), 4);
  assert.deepEqual(scriptBytes(), before[3]);
  // Ctrl+Shift+Z redoes the delete; then undo everything, back to the start.
  await win.run(() => delete document.getElementById('segments').dataset.editMs);
  await keys('\uE009', '\uE008', 'z');
  await win.waitFor(() => document.getElementById('segments').dataset.editMs, [], 30000);
  assert.equal(await win.run(() => document.querySelectorAll('#segments .segment-card').length), 3);
  assert.deepEqual(scriptBytes(), before[4]);
  for (let i = 4; i >= 1; i--) {
    await editAndWait('#btn-undo', () => true);
    assert.deepEqual(scriptBytes(), before[i - 1], `undo to ${i - 1}`);
  }
  assert.equal(await win.run(() => document.getElementById('btn-undo').disabled), true);
  assert.equal(await win.run(() => document.getElementById('btn-redo').disabled), false);
  assert.deepEqual(await listedIds(), [1, 2, 3]);
});
