// The recording panel's lists: open windows and capture devices, with the
// studio's answers replaced at the bridge so each case is exact.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio();
});
after(async () => {
  await studio?.stop();
});

// Answers calls of `method` with `result` from now on.
async function answer(method, result) {
  await studio.page.route(`**/bridge/call/${method}`, (route) =>
    route.fulfill({ contentType: 'application/json', body: JSON.stringify({ result }) }),
  );
}

test('a window that closed is dropped from the list and the choice falls back to full screen', async () => {
  const { page } = studio;
  // Opening the panel lists the real windows: that answer comes in before the
  // replaced one, so it cannot overwrite it.
  await studio.afterAnswer('ListOpenWindows', () => studio.openPanel('record'));
  assert.equal(await page.textContent('#record-target-label'), 'Pantalla completa · 30 FPS');
  await answer('ListOpenWindows', ['Editor de texto', 'Navegador web']);
  await page.click('#btn-refresh-windows');
  await studio.toast('info', 'Se detectaron 2 ventana(s) abiertas.');
  assert.deepEqual(await page.locator('#record-target option').allTextContents(), [
    'Pantalla completa (todos los programas)',
    'Editor de texto',
    'Navegador web',
  ]);
  await page.selectOption('#record-target', 'Navegador web');
  await page.selectOption('#record-fps', '60');
  assert.equal(await page.textContent('#record-target-label'), 'Ventana: Navegador web · 60 FPS');

  // Still listed: the choice stays.
  await page.unroute('**/bridge/call/ListOpenWindows');
  await answer('ListOpenWindows', ['Navegador web', 'Terminal']);
  await page.click('#btn-refresh-windows');
  await page.waitForSelector('#record-target option[value="Terminal"]', { state: 'attached' });
  assert.equal(await page.inputValue('#record-target'), 'Navegador web');

  // Closed: back to the whole screen.
  await page.unroute('**/bridge/call/ListOpenWindows');
  await answer('ListOpenWindows', ['Terminal']);
  await page.click('#btn-refresh-windows');
  await studio.toast('info', 'Se detectaron 1 ventana(s) abiertas.');
  assert.equal(await page.inputValue('#record-target'), '');
  assert.equal(await page.textContent('#record-target-label'), 'Pantalla completa · 60 FPS');
  await page.unroute('**/bridge/call/ListOpenWindows');
});

test('device lists fall back to every audio device, and show only when their box is ticked', async () => {
  const { page } = studio;
  await answer('ListMediaDevices', {
    cameras: [],
    microphones: [],
    system_audios: [],
    all_audios: ['Audio interno', 'Monitor of Dummy Output'],
  });
  await page.click('#record-advanced summary');
  assert.equal(await page.isVisible('#mic-row'), false);
  await page.click('#btn-detect-devices');
  await studio.toast('info', 'Detectados: 0 cámara(s) · 2 dispositivo(s) de audio.');
  await page.check('#opt-mic');
  assert.equal(await page.isVisible('#mic-row'), true);
  assert.deepEqual(await page.locator('#mic-device option').allTextContents(), ['Audio interno', 'Monitor of Dummy Output']);
  assert.deepEqual(await page.locator('#system-device option').allTextContents(), [
    'Audio interno',
    'Monitor of Dummy Output',
  ]);
  assert.deepEqual(await page.locator('#webcam-device option').allTextContents(), ['No se detectaron cámaras web']);
  await page.uncheck('#opt-mic');
  assert.equal(await page.isVisible('#mic-row'), false);

  await page.unroute('**/bridge/call/ListMediaDevices');
  await answer('ListMediaDevices', {
    cameras: ['Integrated Camera'],
    microphones: ['Micrófono USB'],
    system_audios: ['Monitor of Built-in Audio'],
    all_audios: ['Micrófono USB', 'Monitor of Built-in Audio'],
  });
  await page.click('#btn-detect-devices');
  await studio.toast('info', 'Detectados: 1 cámara(s) · 2 dispositivo(s) de audio.');
  assert.deepEqual(await page.locator('#mic-device option').allTextContents(), ['Micrófono USB']);
  assert.deepEqual(await page.locator('#system-device option').allTextContents(), ['Monitor of Built-in Audio']);
  assert.deepEqual(await page.locator('#webcam-device option').allTextContents(), ['Integrated Camera']);
  await page.unroute('**/bridge/call/ListMediaDevices');
});

test('hotkey events do nothing while no recording runs', async () => {
  const { page } = studio;
  await studio.call('E2EEmit', 'studio:hotkey:pause', null);
  await studio.call('E2EEmit', 'studio:hotkey:stop', null);
  await page.waitForTimeout(500);
  assert.equal(await page.textContent('#rec-pill'), 'Listo para grabar');
  assert.equal(await page.isVisible('#loading-overlay'), false);
  assert.equal(await studio.call('E2ECallCount', 'PauseRecording'), 0);
  assert.equal(await studio.call('E2ECallCount', 'StopRecording'), 0);
});

test('a recording finished at start is told once, however often it is announced', async () => {
  const { page } = studio;
  const message = 'Se recuperó una grabación interrumpida: 20260101-120000 (12.0 s)';
  await studio.call('E2EEmit', 'studio:recording:recovered', { message });
  await studio.toast('info', message);
  await studio.call('E2EEmit', 'studio:recording:recovered', { message });
  await page.waitForTimeout(500);
  assert.equal(await page.locator('#toasts .toast', { hasText: message }).count(), 1);
});

test('a disk running out shows the minutes left, and a recording it interrupted is marked in the list', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  const message =
    'queda espacio en el disco para unos 2 minutos de grabación: libera espacio o la grabación se detendrá sola';
  await studio.call('E2EEmit', 'studio:recording:low_space', { minutes_left: 1.6, message });
  await page.waitForSelector('#record-low-space:not([hidden])');
  assert.equal(await page.textContent('#record-low-space'), message);

  const dir = '/tmp/e2e-projects/20260101-120000';
  await answer('ListProjects', [
    {
      name: '20260101-120000',
      created_at: '01/01/2026 12:00',
      project_dir: dir,
      raw_video_path: `${dir}/raw_capture.mp4`,
      proxy_video_path: `${dir}/proxy_ai.mp4`,
      raw_size_mb: 0,
      proxy_size_mb: 0,
      interrupted: true,
    },
  ]);
  await page.click('#btn-refresh-projects');
  const card = page.locator('#record-projects .project-card', { hasText: '20260101-120000' });
  await card.waitFor();
  assert.match(await card.textContent(), /Interrumpida: libera espacio en el disco para terminarla/);
  await page.unroute('**/bridge/call/ListProjects');
});
