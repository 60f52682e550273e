// A real recording of a private X screen driven from the recording panel:
// start without countdown, pause, resume, stop, through the floating bar and
// the hotkey events.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio({ display: true });
});
after(async () => {
  await studio?.stop();
});

test('record, pause, resume and stop from the page; the result card and the grid show the recording', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  await page.uncheck('#opt-countdown');
  // The bar is the user's choice and says it shows in the video; here it is chosen.
  assert.equal(await page.isChecked('#opt-floating'), false);
  await page.check('#opt-floating');
  assert.match(await page.textContent('#record-controls-note'), /La barra flotante se graba/);
  await page.click('#btn-rec-start');

  // Floating mode: only the bar shows, and the window took the bar's shape.
  await page.waitForSelector('#floating-bar:not([hidden])');
  assert.equal(await page.isVisible('#app-shell'), false);
  assert.equal(await page.textContent('#float-badge'), 'REC');
  await page.waitForFunction(() => document.getElementById('rec-pill').textContent === 'GRABANDO EN VIVO', null, {
    timeout: 30000,
  });
  await page.waitForFunction(() => document.getElementById('float-time').textContent >= '00:00:02', null, {
    timeout: 30000,
  });

  // Dragging the bar moves the window.
  const box = await page.locator('.float-time').boundingBox();
  await page.mouse.move(box.x + 5, box.y + 5);
  await page.mouse.down();
  await page.mouse.up();

  await page.click('#float-pause');
  await page.waitForFunction(() => document.getElementById('float-badge').textContent === 'PAUSA');
  assert.equal(await page.textContent('#rec-pill'), 'EN PAUSA (F9 para reanudar)');
  assert.equal(await page.textContent('#float-pause'), '▶ Reanudar (F9)');
  const pausedAt = await page.textContent('#float-time');
  await page.waitForTimeout(1500);
  assert.equal(await page.textContent('#float-time'), pausedAt, 'the timer runs while paused');

  // F9 resumes.
  await studio.call('E2EEmit', 'studio:hotkey:pause', null);
  await page.waitForFunction(() => document.getElementById('float-badge').textContent === 'REC');
  assert.equal(await page.textContent('#rec-pill'), 'GRABANDO EN VIVO');
  await page.waitForTimeout(1500);

  // Stop pressed twice quickly, then F10 as well: one StopRecording.
  const before = await studio.call('E2ECallCount', 'StopRecording');
  await page.evaluate(() => {
    document.getElementById('float-stop').click();
    document.getElementById('float-stop').click();
  });
  await studio.call('E2EEmit', 'studio:hotkey:stop', null);
  await page.waitForSelector('#record-result:not([hidden])', { timeout: 120000 });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  assert.equal((await studio.call('E2ECallCount', 'StopRecording')) - before, 1);
  assert.equal(await page.isVisible('#app-shell'), true);
  assert.equal(await page.textContent('#rec-pill'), 'Grabación finalizada');
  const duration = await page.textContent('#result-duration');
  assert.match(duration, /^\d+\.\d s$/);
  assert.ok(parseFloat(duration) >= 2, duration);
  assert.match(await page.textContent('#result-raw-size'), /^\d+\.\d MB$/);
  assert.match(await page.textContent('#result-proxy-size'), /^\d+\.\d\d MB$/);
  await studio.toast('success', 'Grabación HD guardada y lista para reproducir o analizar con IA.');
  await page.waitForSelector('#record-projects .project-card');
  assert.equal(await page.locator('#record-projects .project-card').count(), 1);
  assert.equal(await page.textContent('.nav-item[data-panel="record"] .nav-badge'), '✓');

  const log = await studio.call('E2EWindowLog');
  const enter = ['unminimise', 'min 420x96', 'size 520x112', 'position 40,24', 'on top', 'show'];
  const exit = ['not on top', 'min 960x640', 'size 1180x760', 'centre'];
  const at = log.indexOf('unminimise');
  assert.deepEqual(log.slice(at, at + enter.length), enter, log.join(' | '));
  assert.ok(log.includes('move'), log.join(' | '));
  const back = log.indexOf('not on top');
  assert.deepEqual(log.slice(back, back + exit.length), exit, log.join(' | '));
});

test('without the floating option the page stays whole and the countdown runs first', async () => {
  const { page } = studio;
  await page.check('#opt-countdown');
  await page.uncheck('#opt-floating');
  await page.click('#btn-rec-start');
  await page.waitForFunction(() => document.getElementById('rec-pill').textContent === 'Preparando... 3');
  assert.equal(await page.textContent('#rec-timer'), '00:00:03');
  await page.waitForFunction(() => document.getElementById('rec-pill').textContent === 'GRABANDO EN VIVO', null, {
    timeout: 30000,
  });
  assert.equal(await page.isVisible('#floating-bar'), false);
  await page.waitForTimeout(1500);
  await page.click('#btn-rec-stop');
  await page.waitForSelector('#record-result:not([hidden])', { timeout: 120000 });
  await page.waitForFunction(() => document.querySelectorAll('#record-projects .project-card').length === 2);
});
