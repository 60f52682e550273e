// Importing a video, the project cards, selection and the project listing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio();
});
after(async () => {
  await studio?.stop();
});

test('a cancelled file dialog imports nothing', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  assert.equal(
    await page.textContent('#record-projects'),
    'Todavía no tienes grabaciones guardadas en tu PC.',
  );
  await page.click('#btn-import');
  let log = [];
  for (let i = 0; i < 50 && !log.some((l) => l.startsWith('dialog ')); i++) {
    log = await studio.call('E2EWindowLog');
    await page.waitForTimeout(100);
  }
  assert.ok(log.some((l) => l.startsWith('dialog Seleccionar video para narrar con IA')), log.join(' | '));
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#record-projects .project-card').count(), 0);
});

test('importing through the file dialog shows the card, selects it and fills the result card', async () => {
  const { page } = studio;
  await studio.importFixtureVideo();
  await studio.toast('success', 'cargado exactamente donde lo dejaste.');
  const cards = page.locator('#record-projects .project-card');
  assert.equal(await cards.count(), 1);
  const card = cards.first();
  assert.match(await card.locator('.project-size').textContent(), /^\d+\.\d MB$/);
  assert.deepEqual(await card.locator('.pill').allTextContents(), ['Manual']);
  assert.equal(await card.locator('.project-open').textContent(), '▶ Ver y continuar');
  // The length comes from the recording itself once its preview has read it.
  await page.waitForFunction(() => /^\d+\.\d s$/.test(document.getElementById('result-duration').textContent));
  assert.match(await page.textContent('#result-proxy-size'), /^\d+\.\d\d MB$/);
  assert.equal(await page.textContent('.nav-item[data-panel="record"] .nav-badge'), '✓');
  // The previews play the project's video through the local media address.
  const src = await page.getAttribute('#record-preview', 'src');
  assert.match(src, /^\/local-media\?path=.*raw_capture\.mp4&t=\d+$/);
  const status = await page.evaluate(async (s) => (await fetch(s, { headers: { Range: 'bytes=0-9' } })).status, src);
  assert.equal(status, 206);
  // The home panel counts it and offers to resume it.
  await studio.openPanel('home');
  assert.equal(await page.textContent('#home-project-count'), '1');
  assert.equal(await page.isVisible('#resume-card'), true);
  assert.match(await page.textContent('#resume-meta'), /^🎬 Tutorial AI: Generación Manual · .+ · Video listo · falta analizar con IA$/);
});

test('a project title with markup shows literally on its card and in the resume card', async () => {
  const { page } = studio;
  const [project] = await studio.call('ListProjects');
  const title = '<img src=x onerror="window.__injected=1"><b>Negrita</b> & "comillas"';
  await studio.call('SaveScript', project.project_dir, {
    title,
    description: '',
    tags: [],
    segments: [{ id: 1, start_sec: 0, end_sec: 2, narration: '<i>hola</i>', caption: '' }],
    tokens_used: 0,
  });
  await studio.openPanel('record');
  await page.click('#btn-refresh-projects');
  const titleCell = page.locator('#record-projects .project-card .project-title');
  await page.waitForFunction((t) => document.querySelector('#record-projects .project-title')?.textContent === t, title);
  assert.equal(await titleCell.locator('*').count(), 0);
  assert.equal(await page.textContent('#resume-title'), title);
  assert.equal(await page.evaluate(() => window.__injected), undefined);
  // Selecting it loads the script; the narration keeps its characters too.
  await titleCell.click();
  await page.waitForSelector('#segments .segment-card', { state: 'attached' });
  assert.equal(await page.inputValue('#script-title'), title);
  assert.equal(await page.inputValue('#segments .seg-narration'), '<i>hola</i>');
  await studio.toast('success', `Proyecto "${title}" cargado exactamente donde lo dejaste.`);
});

test('resuming opens the script panel for a script still without voices, publish once every segment has one', async () => {
  const { page } = studio;
  await studio.openPanel('home');
  assert.match(await page.textContent('#resume-meta'), / · Guion listo · falta generar voz IA$/);
  await page.click('#btn-resume');
  await page.waitForSelector('#panel-script:not([hidden])');
  assert.equal(await page.locator('#segments .segment-card').count(), 1);
  // Banners of a selected project with an unvoiced script.
  assert.equal(await page.textContent('#banner-script .banner-title'), 'Paso 1 pendiente: conecta tu cuenta de KORVEL Cloud');
  await studio.openPanel('publish');
  assert.equal(
    await page.textContent('#banner-publish .banner-title'),
    'Atención: aún no has generado el audio de narración (Paso 3)',
  );
  assert.equal(await page.isDisabled('#btn-render'), false);
  assert.equal(await page.isDisabled('#btn-publish'), true);

  const [project] = await studio.call('ListProjects');
  const script = await studio.call('LoadProjectScript', project.project_dir);
  script.segments[0].audio_path = project.raw_video_path;
  script.segments[0].audio_dur_sec = 2.5;
  await studio.call('SaveScript', project.project_dir, script);
  await studio.openPanel('home');
  await page.click('#btn-resume');
  await page.waitForSelector('#panel-publish:not([hidden])');
  assert.equal(await page.textContent('#banner-publish .banner-title'), 'Listo para renderizar tu tutorial HD');
  assert.equal(await page.textContent('.nav-item[data-panel="script"] .nav-badge'), '✓');
  assert.equal(await page.textContent('#segments .voice-badge'), 'Voz lista (2.5s)');
});

test('two quick refreshes of the project list make one ListProjects call', async () => {
  const { page } = studio;
  // The listing that opening the panel starts is over before counting.
  await studio.afterAnswer('ListProjects', () => studio.openPanel('record'));
  // A slow listing: a second call, had the page made one, reaches the studio
  // long before the first is answered.
  await studio.call('E2ESetDelay', 'ListProjects', 800);
  try {
    const before = await studio.call('E2ECallCount', 'ListProjects');
    // Both presses in one go, so the second always lands while the first listing runs.
    await studio.afterAnswer('ListProjects', () =>
      page.evaluate(() => {
        const button = document.getElementById('btn-refresh-projects');
        button.click();
        button.click();
      }),
    );
    assert.equal((await studio.call('E2ECallCount', 'ListProjects')) - before, 1);
  } finally {
    await studio.call('E2ESetDelay', 'ListProjects', 0);
  }
});

test('opening the folder or the video reports an opener that gives up', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  const [project] = await studio.call('ListProjects');
  await page.click('#btn-open-folder');
  const text = await studio.toast('error', 'no se pudo abrir');
  assert.equal(
    text,
    `no se pudo abrir ${project.project_dir}: no hay ningún programa del sistema configurado para abrirlo (xdg-open: exit status 3)`,
  );
  await page.click('#btn-play-raw');
  await studio.toast('error', `no se pudo abrir ${project.raw_video_path}:`);
  assert.deepEqual(readFileSync(studio.info.opened, 'utf8').trim().split('\n').slice(-2), [
    project.project_dir,
    project.raw_video_path,
  ]);
  // A path the studio refuses is an error too (the same toast shows it).
  await assert.rejects(studio.call('OpenFolder', '/etc'), /ruta fuera de la carpeta de proyectos de KORVEL Studio/);
});

test('deleting a project asks first, goes to the Trash, and "Deshacer" brings it back', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  const [project] = await studio.call('ListProjects');
  const trashed = join(studio.info.home, '.local', 'share', 'Trash', 'files', project.name);

  // The question names what goes; cancelling keeps it.
  await page.click('#record-projects .project-card .project-delete');
  await page.waitForSelector('#confirm:not([hidden])');
  assert.equal(await page.textContent('#confirm-title'), '¿Eliminar esta grabación?');
  assert.equal(
    await page.textContent('#confirm-text'),
    `Se moverá a la Papelera el proyecto «${project.title}» (carpeta ${project.name}). Podrás deshacerlo.`,
  );
  assert.match(await page.textContent('#confirm-detail'), /^Incluye: video original \(\d+\.\d MB\), guion\.$/);
  assert.equal(await page.textContent('#confirm-ok'), 'Mover a la Papelera');
  await page.click('#confirm-cancel');
  assert.equal(await page.isVisible('#confirm'), false);
  assert.equal(existsSync(project.project_dir), true);
  assert.equal(await page.locator('#record-projects .project-card').count(), 1);

  await page.click('#record-projects .project-card .project-delete');
  await page.click('#confirm-ok');
  await studio.toast('success', 'Grabación eliminada. Está en la Papelera.');
  await page.waitForFunction(() => !document.querySelector('#record-projects .project-card'));
  assert.equal(existsSync(project.project_dir), false);
  assert.equal(existsSync(join(trashed, 'raw_capture.mp4')), true);

  await page.click('#toasts .toast-action:has-text("Deshacer")');
  await studio.toast('success', 'Restaurado desde la Papelera.');
  await page.waitForSelector('#record-projects .project-card');
  assert.equal(existsSync(join(project.project_dir, 'raw_capture.mp4')), true);
  assert.equal(existsSync(trashed), false);
  assert.deepEqual((await studio.call('ListProjects')).map((p) => p.project_dir), [project.project_dir]);
});

test('deleting the selected project clears the selection', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  await page.click('#record-projects .project-card');
  await page.click('#record-projects .project-card .project-delete');
  await page.click('#confirm-ok');
  await studio.toast('success', 'Grabación eliminada.');
  await page.waitForFunction(() => !document.querySelector('#record-projects .project-card'));
  assert.equal(await page.isVisible('#record-result'), false);
  assert.equal(await page.textContent('.nav-item[data-panel="record"] .nav-badge'), '2');
  assert.deepEqual(await studio.call('ListProjects'), []);
});

test('discarding from the script panel deletes the project and starts over in the recording panel', async () => {
  const { page } = studio;
  await studio.importFixtureVideo();
  await studio.openPanel('script');
  assert.match(await page.getAttribute('#script-preview', 'src'), /^\/local-media\?path=/);
  await page.click('#btn-script-discard');
  await page.waitForSelector('#confirm:not([hidden])');
  assert.equal(await page.textContent('#confirm-title'), '¿Descartar esta grabación?');
  await page.click('#confirm-ok');
  await studio.toast('success', 'Grabación descartada. Ya puedes fabricar el video nuevamente.');
  await page.waitForSelector('#panel-record:not([hidden])');
  assert.equal(await page.isVisible('#record-result'), false);
  assert.equal(await page.textContent('#rec-pill'), 'Listo para grabar');
  assert.equal(await page.getAttribute('#script-preview', 'src'), null);
  assert.deepEqual(await studio.call('ListProjects'), []);
  assert.equal(await page.textContent('#record-projects'), 'Todavía no tienes grabaciones guardadas en tu PC.');
});
