// The batch command line against the screen: a voiced project rendered with
// subtitles from the page, then `korvel-studio render` on the same project
// beside the running studio. Both videos have the same length, the same
// streams and the same picture at 1 s; the batch prints its progress on
// standard error, its video on standard output, and ends with the job's status.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
let projectDir;
before(async () => {
  studio = await startStudio();
  const { page } = studio;
  await studio.connectWithDemoCode();
  await studio.importFixtureVideo();
  await studio.analyzeInPage();
  await studio.voiceAllInPage();
});
after(async () => {
  await studio?.stop();
});

function studioBinary() {
  assert.ok(process.env.KORVEL_STUDIO_BIN, 'KORVEL_STUDIO_BIN is not set');
  return process.env.KORVEL_STUDIO_BIN;
}

// The batch command as a script runs it: the studio's home, no display.
function batch(args, more = {}) {
  const home = studio.info.home;
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    DISPLAY: '',
    WAYLAND_DISPLAY: '',
    ...more,
  };
  return spawnSync(studioBinary(), args, { env, encoding: 'utf8', timeout: 240000 });
}

function probe(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-show_format', '-show_streams', '-of', 'json', file], {
    encoding: 'utf8',
  });
  assert.equal(r.status, 0, r.stderr);
  const info = JSON.parse(r.stdout);
  return {
    duration: Number(info.format.duration),
    streams: info.streams.map((s) => ({
      type: s.codec_type,
      codec: s.codec_name,
      width: s.width,
      height: s.height,
      rate: s.r_frame_rate,
      sample_rate: s.sample_rate,
      channels: s.channels,
    })),
  };
}

// The decoded picture at 1 s, as the digest of its raw pixels.
function frameAtOneSecond(file) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-ss', '1', '-i', file, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], {
    maxBuffer: 64 * 1024 * 1024,
  });
  assert.equal(r.status, 0, String(r.stderr));
  assert.ok(r.stdout.length > 0, 'no frame at 1 s');
  return createHash('sha256').update(r.stdout).digest('hex');
}

test('the batch render makes the video the screen made', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  await page.check('#opt-burn-subs');
  const sent = page
    .waitForRequest((r) => r.url().endsWith('/bridge/call/RenderSegmentedVideo'), { timeout: 30000 })
    .then((r) => JSON.parse(r.postData()));
  await page.click('#btn-render');
  const [req] = await sent;
  projectDir = req.project_dir;
  await page.waitForFunction(() => document.getElementById('render-output').textContent.startsWith('Video HD listo:'), null, {
    timeout: 180000,
  });
  const screenVideo = join(projectDir, 'tutorial_final.mp4');

  const r = batch(['render', projectDir, '--output', 'batch_final.mp4']);
  assert.equal(r.status, 0, r.stderr);
  const batchVideo = join(projectDir, 'batch_final.mp4');
  assert.equal(r.stdout, `${batchVideo}\n`);
  // Progress lines, as "[ 42%] Title: detail", from the start to the end.
  const progress = r.stderr.split('\n').filter((l) => /^\[ *\d+%\] /.test(l));
  assert.ok(progress.length >= 2, r.stderr);
  assert.match(progress.at(-1), /^\[100%\] /);

  const screen = probe(screenVideo);
  const made = probe(batchVideo);
  assert.deepEqual(made.streams, screen.streams);
  assert.ok(screen.streams.some((s) => s.type === 'audio') && screen.streams.some((s) => s.type === 'video'));
  assert.ok(Math.abs(made.duration - screen.duration) < 0.05, `${made.duration} s against ${screen.duration} s`);
  assert.equal(frameAtOneSecond(batchVideo), frameAtOneSecond(screenVideo));

  // The running studio was left alone: its page still answers.
  const status = await studio.call('GetStatus');
  assert.equal(status.connected, true);
});

test('the batch dub makes the dubbed video the screen made', async () => {
  const { page } = studio;
  await studio.openPanel('dubbing');
  await page.selectOption('#dub-project', projectDir);
  await page.waitForSelector('#banner-dubbing', { state: 'hidden' });
  await page.click('#dub-full');
  await page.waitForFunction(
    () => document.getElementById('dub-status').textContent.startsWith('Doblaje completo finalizado:'),
    null,
    { timeout: 240000 },
  );
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  const [code] = await page.$$eval('#dub-versions .dub-version', (els) => els.map((e) => e.dataset.code));
  assert.ok(code, 'the page made no dub');
  const screenVideo = join(projectDir, 'dubs', code, `tutorial_dub_${code}.mp4`);
  const screen = probe(screenVideo);
  const screenFrame = frameAtOneSecond(screenVideo);

  // The batch writes the same file again: what it holds is compared with what the screen made.
  const r = batch(['dub', projectDir, '--lang', code]);
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout, `${screenVideo}\n`);
  assert.match(r.stderr, /^\[100%\] /m);
  const made = probe(screenVideo);
  assert.deepEqual(made.streams, screen.streams);
  assert.ok(Math.abs(made.duration - screen.duration) < 0.05, `${made.duration} s against ${screen.duration} s`);
  assert.equal(frameAtOneSecond(screenVideo), screenFrame);
});

test('a batch job that cannot run says why and ends with status 1', async () => {
  const cases = [
    { args: ['render', 'no-existe'], error: /^korvel-studio: no existe la carpeta del proyecto: .*no-existe$/m },
    { args: ['dub', projectDir, '--lang', 'fr'], error: /^korvel-studio: .+$/m },
    { args: ['guide', projectDir], error: /^korvel-studio: el proyecto no tiene guía: genérala en «Guía educativa»/m },
  ];
  for (const c of cases) {
    const r = batch(c.args);
    assert.equal(r.status, 1, `${c.args.join(' ')}: ${r.stderr}`);
    assert.match(r.stderr, c.error, c.args.join(' '));
    assert.equal(r.stdout, '', c.args.join(' '));
  }
  // Without FFmpeg the render says so, and how to install it.
  const bare = batch(['render', projectDir, '--output', 'sin_ffmpeg.mp4'], { PATH: '/nonexistent' });
  assert.equal(bare.status, 1, bare.stderr);
  assert.match(bare.stderr, /^korvel-studio: no se encontró FFmpeg en el equipo$/m);
  assert.match(bare.stderr, /^korvel-studio: FFmpeg: instálalo con: sudo apt install ffmpeg$/m);
  assert.equal(existsSync(join(projectDir, 'sin_ffmpeg.mp4')), false);
  // A wrong command line is status 2, with the usage.
  const wrong = batch(['dub', projectDir]);
  assert.equal(wrong.status, 2);
  assert.match(wrong.stderr, /^korvel-studio: falta el idioma del doblaje/);
});

test('the batch guide exports the guide made in the page: its HTML, quiz and PDF', async () => {
  const { page } = studio;
  await studio.afterAnswer('LoadEduGuide', () => studio.openPanel('eduguide'));
  await page.selectOption('#edu-project', projectDir);
  await page.uncheck('#edu-use-ai');
  await page.click('#edu-generate');
  await page.waitForFunction(() => document.getElementById('edu-status').textContent.startsWith('¡Listo!'), null, {
    timeout: 120000,
  });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });

  const r = batch(['guide', projectDir]);
  assert.equal(r.status, 0, r.stderr);
  const made = r.stdout.trim().split('\n');
  assert.deepEqual(
    made.map((p) => p.slice(p.lastIndexOf('/') + 1)),
    ['guia_paso_a_paso.html', 'quiz_interactivo.html', 'guia_paso_a_paso.pdf'],
    r.stderr,
  );
  for (const file of made) assert.ok(existsSync(file), file);
  assert.equal(readFileSync(made[2]).subarray(0, 5).toString(), '%PDF-');
  assert.match(r.stderr, /^\[100%\] /m);
});
