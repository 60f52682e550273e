// The overlay of a long job offers "Cancelar": pressed during a render, the
// studio stops it, the page shows why, and no final video is left.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio();
  await studio.connectWithDemoCode();
  await studio.importFixtureVideo();
  await studio.analyzeInPage();
});
after(async () => {
  await studio?.stop();
});

test('"Cancelar" in the overlay ends a render: the page says so and no final video is left', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  await page.check('#opt-burn-subs');
  const cancelSent = page.waitForRequest((r) => r.url().endsWith('/bridge/call/CancelJob'), { timeout: 60000 });
  await page.click('#btn-render');
  await page.waitForSelector('#loading-cancel:not([hidden])');
  assert.equal(await page.textContent('#loading-cancel'), 'Cancelar');
  // Pressed once the render reports from the studio, so the job is running.
  await page.waitForFunction(
    () => document.getElementById('loading-title').textContent !== 'Renderizando video HD local...',
    null,
    { timeout: 60000 },
  );
  await page.click('#loading-cancel');
  await cancelSent;

  await page.waitForFunction(
    () => document.getElementById('render-output').textContent === 'renderizado cancelado por el usuario',
    null,
    { timeout: 60000 },
  );
  assert.equal(await studio.toast('error', 'cancelado'), 'renderizado cancelado por el usuario');
  await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 30000 });
  const [project] = await studio.call('ListProjects');
  assert.equal(project.has_final, false);
  assert.equal('final_video_path' in project, false);
});
