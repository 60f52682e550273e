// The main road in the real studio window (WebKitGTK through WebKitWebDriver):
// connect with the demo code, record the screen with clicks, analyse, voice,
// render with subtitles and zoom, play the result in the preview, publish;
// then the dubbing panel's languages and a guide export.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startWindow } from './webkit_harness.mjs';

let win;
before(async () => {
  win = await startWindow();
});
after(async () => {
  await win?.stop();
});

// The recorded project's folder, from the studio's own listing.
async function projectDir() {
  return win.run(() => document.querySelector('#record-projects .project-card')?.dataset.dir);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('connect, record with clicks, script, voices, render, play and publish in the real window', async () => {
  await win.connectWithDemoCode();
  assert.equal(await win.text('#connected-tenant'), 'KORVEL Demo');

  await win.openPanel('record');
  await win.setChecked('#opt-countdown', false);
  await win.setChecked('#opt-floating', false);
  await win.run(() => {
    document.getElementById('record-advanced').open = true;
  });
  await win.setChecked('#opt-clicks', true);
  await win.press('#btn-rec-start');  // the window leaves the recorded screen
  await win.waitFor(() => document.getElementById('rec-pill').textContent === 'GRABANDO EN VIVO', [], 30000);
  // Clicks on the desktop, away from the studio's buttons.
  for (const [x, y] of [
    [1500, 200],
    [1600, 900],
    [1700, 500],
  ]) {
    await sleep(700);
    const r = spawnSync('xdotool', ['mousemove', String(x), String(y), 'click', '1'], {
      env: { ...process.env, DISPLAY: win.display },
    });
    assert.equal(r.status, 0, String(r.stderr));
  }
  await sleep(1500);
  await win.press('#btn-rec-stop');
  await win.waitVisible('#record-result', 120000);
  await win.overlayGone();
  assert.ok(parseFloat(await win.text('#result-duration')) >= 2);
  await win.screenshot('webkit-road-recorded');

  await win.openPanel('script');
  await win.click('#btn-analyze');
  await win.waitFor(() => document.querySelectorAll('#segments .segment-card').length > 0, [], 120000);
  await win.overlayGone();
  await win.click('#btn-voice-all');
  await win.waitFor(
    () => [...document.querySelectorAll('#segments .voice-badge')].every((b) => b.textContent.startsWith('Voz lista (')),
    [],
    120000,
  );
  await win.toast('success', 'Narración generada correctamente.');
  await win.overlayGone();
  await win.screenshot('webkit-road-script');

  await win.openPanel('publish');
  // The three clicks made while recording are focal points of the zoom.
  const focal = await win.text('#zoom-badge');
  assert.ok(parseInt(focal, 10) >= 3, focal);
  await win.setChecked('#opt-burn-subs', true);
  await win.setChecked('#opt-zoom', true);
  await win.click('#btn-render');
  await win.waitFor(() => document.getElementById('render-output').textContent.startsWith('Video HD listo:'), [], 300000);
  const lines = (await win.text('#render-output')).split('\n');
  assert.match(lines[0], /tutorial_final\.mp4$/);
  assert.match(lines[2], /Auto-Zoom/);
  assert.match(lines[3], /^Subtítulos: .*subtitles\.srt$/);

  // The preview plays in WebKit's own media stack (GStreamer).
  await win.waitFor(() => document.getElementById('final-preview').readyState >= 2, [], 60000);
  await win.run(() => {
    const v = document.getElementById('final-preview');
    v.muted = true;
    v.play();
  });
  await win.waitFor(() => document.getElementById('final-preview').currentTime > 0.5, [], 30000);
  await win.screenshot('webkit-road-rendered');

  await win.click('#btn-publish');
  await win.toast('success', 'Video enviado', 120000);
  await win.overlayGone();
});

test('the dubbing panel lists its languages and a chip can be chosen', async () => {
  await win.openPanel('dubbing');
  await win.waitFor(() => document.querySelectorAll('#dub-chips .dub-chip').length > 3, [], 30000);
  const codes = await win.run(() => [...document.querySelectorAll('#dub-chips .dub-chip')].map((c) => c.dataset.code));
  assert.ok(codes.includes('en') && !codes.includes('es'), codes.join(' '));
  await win.click('#dub-chips .dub-chip[data-code="fr"]');
  await win.waitFor(() => document.querySelector('#dub-chips .dub-chip[data-code="fr"]').classList.contains('selected'));
  await win.screenshot('webkit-road-dubbing');
});

test('a guide is built and exported with its PDF', async () => {
  await win.openPanel('eduguide');
  await win.setChecked('#edu-use-ai', false);
  await win.click('#edu-generate');
  await win.waitFor(() => document.getElementById('edu-status').textContent.startsWith('¡Listo!'), [], 120000);
  await win.overlayGone();
  await win.click('#edu-export');
  await win.waitVisible('#edu-result', 180000);
  await win.overlayGone();
  const summary = await win.text('#edu-result-summary');
  assert.match(summary, /^PDF ilustrado \(\d+ pasos\)/);
  await win.toast('success', '¡Guía PDF y Quiz Interactivo exportados con éxito!');
  const guide = join(await projectDir(), 'guide');
  assert.ok(readdirSync(guide).some((f) => f.endsWith('.pdf')), `no PDF in ${guide}`);
  await win.screenshot('webkit-road-guide');
});
