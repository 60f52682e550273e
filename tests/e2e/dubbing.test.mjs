// The dubbing panel against the studio and the development cloud: the
// language picker, a full automatic batch into two languages, the bilingual
// editor with its pace pills, and cancelling a running voice job.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
let project;
before(async () => {
  studio = await startStudio();
});
after(async () => {
  await studio?.stop();
});

const page = () => studio.page;
const segments = () => page().locator('#dub-segments .dub-segment');
const selectedChips = () => page().locator('#dub-chips .dub-chip.selected').evaluateAll((els) => els.map((e) => e.dataset.code));
const chipCodes = () => page().locator('#dub-chips .dub-chip').evaluateAll((els) => els.map((e) => e.dataset.code));

async function cloud(method, path, body) {
  const res = await fetch(`${studio.info.cloud}${path}`, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.equal(res.status, 200, `${method} ${path}`);
}

test('banners: first a video to dub, then the connection', async () => {
  await studio.openPanel('dubbing');
  assert.equal(await page().textContent('#banner-dubbing .banner-title'), 'Aún no tienes un video seleccionado para doblar');
  assert.equal(await page().textContent('#banner-dubbing .banner-action'), 'Ir a Grabar →');
  assert.equal(await page().isVisible('#dub-workspace'), false);
  assert.deepEqual(await page().$eval('#dub-project', (s) => [...s.options].map((o) => o.text)), [
    'No hay grabaciones todavía (graba o importa un video)',
  ]);
  await page().click('#dub-translate');
  await studio.toast('warning', 'Selecciona o importa un video primero.');

  await studio.importFixtureVideo();
  [project] = await studio.call('ListProjects');
  await studio.call('SaveScript', project.project_dir, {
    title: 'Cómo abrir el menú',
    description: 'Un recorrido corto.',
    tags: ['menú'],
    segments: [
      { id: 1, start_sec: 0, end_sec: 1.5, narration: 'Abre el menú principal.', caption: 'Abrir menú' },
      { id: 2, start_sec: 1.5, end_sec: 3, narration: 'Elige la opción Guardar.', caption: 'Guardar' },
    ],
    tokens_used: 0,
  });
  await studio.openPanel('dubbing');
  await page().waitForSelector('#banner-dubbing .banner-title:has-text("Conecta")');
  assert.equal(
    await page().textContent('#banner-dubbing .banner-title'),
    'Conecta tu tenant de KORVEL Cloud para traducción y voces IA',
  );
  await page().click('#dub-full');
  await studio.toast('warning', 'Conecta tu tenant de KORVEL Cloud en el Paso 1 para el doblaje automático completo.');
  await studio.connectWithDemoCode();
});

test('language picker: no chip for the source, the last language stays, a new source moves the selection', async () => {
  await studio.openPanel('dubbing');
  assert.equal(await page().inputValue('#dub-project'), project.project_dir);
  await page().waitForSelector('#banner-dubbing', { state: 'hidden' });
  assert.equal((await chipCodes()).includes('es'), false);
  assert.deepEqual(await selectedChips(), ['en']);
  assert.equal(await page().textContent('#dub-counter'), '1 idioma seleccionado');
  await page().click('#dub-chips .dub-chip[data-code="en"]');
  assert.deepEqual(await selectedChips(), ['en'], 'the last language was removed');

  await page().selectOption('#dub-source', 'en');
  assert.equal((await chipCodes()).includes('en'), false);
  assert.deepEqual(await selectedChips(), ['es']);
  await page().click('#dub-chips .dub-chip[data-code="de"]');
  assert.equal(await page().textContent('#dub-counter'), '2 idiomas seleccionados');
  await page().click('#dub-chips .dub-chip[data-code="es"]');
  await page().selectOption('#dub-source', 'de');
  assert.deepEqual(await selectedChips(), ['en']);
  await page().selectOption('#dub-source', 'es');
  assert.deepEqual(await selectedChips(), ['en']);

  // The account's voices, each offered for every language.
  const voices = await page().$eval('#dub-voice', (s) => [...s.options].map((o) => o.text));
  assert.deepEqual(voices, [
    '✨ Automática según idioma destino (recomendado)',
    'Aoede · femenina cálida · Multiidioma',
    'Puck · masculina enérgica · Multiidioma',
    'Charon · masculina grave · Multiidioma',
    'Kore · femenina clara · Multiidioma',
  ]);
});

test('full automatic dubbing into English and French gives two HD versions', async () => {
  await studio.openPanel('dubbing');
  await page().click('#dub-chips .dub-chip[data-code="fr"]');
  assert.deepEqual(await selectedChips(), ['en', 'fr']);
  // Where every chip sits: the badges the batch adds must not move any.
  const chipBoxes = () =>
    page().$$eval('#dub-chips .dub-chip', (els) => {
      const box = document.getElementById('dub-chips').getBoundingClientRect();
      return els.map((e) => {
        const r = e.getBoundingClientRect();
        return `${e.dataset.code} ${Math.round(r.left - box.left)},${Math.round(r.top - box.top)} ${Math.round(r.width)}x${Math.round(r.height)}`;
      });
    });
  const before = await chipBoxes();
  await page().click('#dub-full');
  await page().waitForFunction(
    () => document.getElementById('dub-status').textContent.startsWith('Doblaje completo finalizado:'),
    null,
    { timeout: 240000 },
  );
  await page().waitForSelector('#loading-overlay', { state: 'hidden' });
  const lines = (await page().textContent('#dub-status')).split('\n');
  assert.equal(lines.length, 3);
  assert.match(lines[1], /^• 🇺🇸 Inglés \(\d+\.\d\ds\)$/);
  assert.match(lines[2], /^• 🇫🇷 Francés \(\d+\.\d\ds\)$/);
  await studio.toast('success', '¡Doblaje completo listo para 2 idioma(s)!');

  const versions = page().locator('#dub-versions .dub-version');
  assert.deepEqual(await versions.evaluateAll((els) => els.map((e) => e.dataset.code)), ['en', 'fr']);
  assert.deepEqual(await versions.locator('.dub-version-pill').allTextContents(), ['MP4 HD', 'MP4 HD']);
  assert.match(await versions.first().locator('.dub-version-meta').textContent(), /^2 segmentos · 2 con voz · \d\d\/\d\d\/\d{4} \d\d:\d\d$/);
  assert.deepEqual(await page().locator('#dub-chips .dub-chip-status').allTextContents(), ['MP4', 'MP4']);
  assert.deepEqual(await chipBoxes(), before, 'the chips keep their place and size');
  assert.equal(await page().textContent('.nav-item[data-panel="dubbing"] .nav-badge'), '✓');

  // The last language is open, with its source, voices and output.
  assert.equal(await page().textContent('#dub-work-name'), 'Francés (Français)');
  assert.equal(await page().textContent('#dub-work-source'), 'IA · Traducción directa');
  assert.equal(await page().textContent('#dub-work-voices'), '2 / 2 voces');
  assert.equal(await segments().count(), 2);
  assert.equal(await segments().first().locator('.dub-original').textContent(), 'Abre el menú principal.');
  assert.match(await segments().first().locator('.dub-narration').inputValue(), /^\[fr\] /);
  assert.equal(await page().textContent('#dub-out-sync'), 'Ritmo inteligente (atempo)');
  assert.equal(await page().textContent('#dub-out-subs'), 'Quemados + SRT/VTT');
  assert.match(await page().textContent('#dub-out-duration'), /^\d+\.\d\ds$/);
  const [listed] = await studio.call('ListProjects');
  assert.deepEqual(listed.dub_languages, ['en', 'fr']);
});

test('the output card plays the dubbed video', async () => {
  assert.equal(await page().isVisible('#dub-output'), true);
  const src = await page().getAttribute('#dub-preview', 'src');
  assert.match(src, /^\/local-media\?path=.*dubs%2Ffr%2Ftutorial_dub_fr\.mp4&t=\d+$/);
  const played = await page().evaluate(async () => {
    const video = document.getElementById('dub-preview');
    video.muted = true;
    await video.play();
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`still at ${video.currentTime}`)), 20000);
      video.addEventListener('timeupdate', function check() {
        if (video.currentTime > 0.2) {
          clearTimeout(timer);
          video.removeEventListener('timeupdate', check);
          resolve();
        }
      });
    });
    video.pause();
    return { time: video.currentTime, duration: video.duration };
  });
  assert.ok(played.time > 0.2 && played.duration > 1, JSON.stringify(played));
});

test('editing a narration clears its clip: the pace pill waits for a voice', async () => {
  const first = segments().first();
  assert.notEqual(await first.locator('.dub-pace').textContent(), 'Sin voz aún');
  assert.equal(await first.locator('.dub-audio').count(), 1);
  // Typed key by key before the text already there: the card follows each
  // key without taking the focus or the caret away.
  const narration = first.locator('.dub-narration');
  await narration.fill('le menu principal.');
  await narration.press('Home');
  await narration.pressSequentially('Ouvrez ');
  assert.equal(await narration.inputValue(), 'Ouvrez le menu principal.');
  assert.equal(await narration.evaluate((el) => el === document.activeElement), true);
  assert.equal(await first.locator('.dub-pace').textContent(), 'Sin voz aún');
  assert.equal(await first.locator('.dub-audio').count(), 0);
  assert.equal(await page().textContent('#dub-work-voices'), '1 / 2 voces');
  assert.notEqual(await segments().nth(1).locator('.dub-pace').textContent(), 'Sin voz aún');
  // Visiting another panel keeps the unsaved edit.
  await page().fill('#dub-title', 'Comment ouvrir le menu');
  await studio.openPanel('home');
  // The edit is still on screen before the panel has reloaded the project's
  // dubs: look once it has.
  await studio.afterAnswer('ListProjectDubs', () => studio.openPanel('dubbing'));
  await page().waitForSelector('#banner-dubbing', { state: 'hidden' });
  assert.equal(await segments().first().locator('.dub-narration').inputValue(), 'Ouvrez le menu principal.');
  assert.equal(await segments().first().locator('.dub-pace').textContent(), 'Sin voz aún');
  assert.equal(await page().inputValue('#dub-title'), 'Comment ouvrir le menu');
});

test('a running voice job stops from the overlay', async () => {
  // The cloud holds speech requests back, so the job is still running when stopped.
  await cloud('POST', '/dev/faults', { path: '/api/studio/tts', status: 0, body: '', count: 4, delay_ms: 15000 });
  try {
    await page().click('#dub-voice-all');
    await page().waitForSelector('#loading-cancel:not([hidden])');
    // The job's own progress may already have replaced the first title.
    assert.match(await page().textContent('#loading-title'), /Sintetizando voz/);
    await page().click('#loading-cancel');
    await studio.toast('warning', 'Cancelando operación de doblaje...');
    await studio.toast('error', '');
    await page().waitForSelector('#loading-overlay', { state: 'hidden' });
    assert.ok((await studio.call('E2ECallCount', 'CancelDubbing')) >= 1);
    // The edited narration was saved before voicing.
    const dub = await studio.call('LoadProjectDub', project.project_dir, 'fr');
    assert.equal(dub.segments[0].narration, 'Ouvrez le menu principal.');
  } finally {
    await cloud('DELETE', '/dev/faults');
  }
});

test('pace pills: 3.25 s of voice on a 2 s step speeds up to 1.32x or pauses 1.4 s', async () => {
  const dub = await studio.call('LoadProjectDub', project.project_dir, 'en');
  // Any existing file of the project stands for a clip of the stated length.
  dub.segments[0] = { ...dub.segments[0], start_sec: 0, end_sec: 2, audio_path: project.raw_video_path, audio_dur_sec: 3.25 };
  dub.segments[1] = { ...dub.segments[1], start_sec: 2, end_sec: 4, audio_path: project.raw_video_path, audio_dur_sec: 2.03 };
  await studio.call('SaveProjectDub', dub);
  await page().selectOption('#dub-sync', 'fit_speed');
  await page().click('#dub-versions .dub-version[data-code="en"]');
  await page().waitForFunction(() => document.getElementById('dub-work-name').textContent === 'Inglés (English)');
  assert.equal(await segments().first().locator('.dub-timing').textContent(), '0.0s → 2.0s (2.0s)');
  assert.deepEqual(await segments().locator('.dub-pace').allTextContents(), ['⚡ Ritmo 1.32x', '✓ Encaja (2.03s / 2.00s)']);
  await page().selectOption('#dub-sync', 'freeze');
  assert.deepEqual(await segments().locator('.dub-pace').allTextContents(), ['⏸ Pausa +1.4s', '✓ Encaja (2.03s / 2.00s)']);
});

test('one language by hand: translate, voice one step, render, publish and delete', async () => {
  await studio.openPanel('dubbing');
  await page().click('#dub-chips .dub-chip[data-code="de"]');
  await page().click('#dub-chips .dub-chip[data-code="en"]');
  await page().click('#dub-chips .dub-chip[data-code="fr"]');
  assert.deepEqual(await selectedChips(), ['de']);
  await page().click('#dub-translate');
  await page().waitForFunction(() => document.getElementById('dub-status').textContent.startsWith('Traducción completada'), null, {
    timeout: 120000,
  });
  assert.equal(
    await page().textContent('#dub-status'),
    'Traducción completada para: 🇩🇪 Alemán\nRevisa el guion bilingüe abajo y genera las voces IA.',
  );
  await studio.toast('success', 'Traducción lista (🇩🇪 Alemán).');
  assert.equal(await page().textContent('#dub-work-name'), 'Alemán (Deutsch)');
  assert.equal(await page().textContent('#dub-work-voices'), '0 / 2 voces');
  assert.equal(await page().isVisible('#dub-output'), false);
  const pill = page().locator('#dub-versions .dub-version[data-code="de"] .dub-version-pill');
  assert.equal(await pill.textContent(), 'Borrador');
  assert.equal(await page().textContent('#dub-chips .dub-chip[data-code="de"] .dub-chip-status'), 'Guion');

  // Localized fields are saved with the dub.
  await page().fill('#dub-title', 'Wie man das Menü öffnet');
  await page().fill('#dub-tags', ' menü ,, tutorial ');
  await page().click('#dub-save');
  await studio.toast('success', 'Cambios del doblaje guardados.');
  const saved = await studio.call('LoadProjectDub', project.project_dir, 'de');
  assert.equal(saved.title, 'Wie man das Menü öffnet');
  assert.deepEqual(saved.tags, ['menü', 'tutorial']);

  await segments().nth(1).locator('.dub-seg-voice').click();
  await studio.toast('success', 'Voces en Alemán generadas correctamente.');
  assert.equal(await page().textContent('#dub-work-voices'), '1 / 2 voces');
  assert.equal(await segments().first().locator('.dub-pace').textContent(), 'Sin voz aún');
  assert.notEqual(await segments().nth(1).locator('.dub-pace').textContent(), 'Sin voz aún');
  assert.equal(await page().textContent('#dub-chips .dub-chip[data-code="de"] .dub-chip-status'), '🎙 1/2');

  await page().uncheck('#dub-burn');
  await page().selectOption('#dub-sync', 'freeze');
  await page().click('#dub-render');
  await page().waitForSelector('#dub-output:not([hidden])', { timeout: 120000 });
  await studio.toast('success', 'Video doblado en Alemán renderizado en HD.');
  assert.match(
    await page().textContent('#dub-status'),
    /^Video doblado \(Alemán\) listo: .*tutorial_dub_de\.mp4\nDuración: \d+\.\d\ds · Segmentos con ajuste de ritmo: \d+ · Pausas agregadas: \d+\.\d\ds\nSubtítulos: .*subtitles_de\.srt$/,
  );
  assert.equal(await page().textContent('#dub-out-sync'), 'Pausa suave (freeze)');
  assert.equal(await page().textContent('#dub-out-subs'), 'SRT + WebVTT');
  assert.equal(await pill.textContent(), 'MP4 HD');

  await cloud('DELETE', '/dev/requests');
  await page().click('#dub-publish');
  await studio.toast('success', 'Versión doblada en Alemán subida a KORVEL Cloud.');
  const log = await (await fetch(`${studio.info.cloud}/dev/requests`)).json();
  const publish = log.find((r) => r.path === '/api/studio/publish');
  assert.ok(publish, 'nothing was published');
  const metadata = JSON.parse(publish.parts.find((p) => p.name === 'metadata').text);
  assert.equal(metadata.title, 'Wie man das Menü öffnet');
  assert.equal(metadata.mode, 'library');

  await page().click('#dub-delete');
  await page().waitForSelector('#confirm:not([hidden])');
  assert.equal(await page().textContent('#confirm-title'), '¿Eliminar este idioma?');
  assert.equal(await page().textContent('#confirm-text'), 'Se moverá a la Papelera la versión doblada en 🇩🇪 Alemán. Podrás deshacerlo.');
  assert.match(
    await page().textContent('#confirm-detail'),
    /^Incluye: guion traducido \(2 segmentos\), (1 voz|2 voces), video doblado y subtítulos\.$/,
  );
  await page().click('#confirm-ok');
  await studio.toast('success', 'Versión doblada en Alemán eliminada. Está en la Papelera.');
  assert.equal(await page().isVisible('#dub-workspace'), false);
  assert.equal(await page().locator('#dub-versions .dub-version[data-code="de"]').count(), 0);
  assert.deepEqual((await studio.call('ListProjectDubs', project.project_dir)).map((d) => d.language), ['en', 'fr']);

  // "Deshacer" takes the language back out of the Trash, video and all.
  await page().click('#toasts .toast-action:has-text("Deshacer")');
  await studio.toast('success', 'Restaurado desde la Papelera.');
  await page().waitForSelector('#dub-versions .dub-version[data-code="de"]');
  assert.deepEqual((await studio.call('ListProjectDubs', project.project_dir)).map((d) => d.language), ['de', 'en', 'fr']);
  const back = await studio.call('LoadProjectDub', project.project_dir, 'de');
  assert.equal(back.title, 'Wie man das Menü öffnet');
  assert.match(back.output_video_path, /tutorial_dub_de\.mp4$/);
});

test('the status belongs to its project: another project shows its own, coming back shows it again', async () => {
  await studio.openPanel('dubbing');
  const before = await page().textContent('#dub-status');
  assert.match(before, /^Video doblado \(Alemán\) listo: /);
  await studio.importFixtureVideo();
  const [other] = await studio.call('ListProjects');
  assert.notEqual(other.project_dir, project.project_dir);

  await studio.openPanel('dubbing');
  await page().waitForFunction((dir) => document.getElementById('dub-project').value === dir, other.project_dir);
  assert.equal(await page().textContent('#dub-status'), '');
  // The other project's dubs (none) are listed: the workspace goes.
  await page().waitForSelector('#dub-workspace', { state: 'hidden' });
  await page().selectOption('#dub-project', project.project_dir);
  await page().waitForSelector('#dub-workspace:not([hidden])');
  assert.equal(await page().textContent('#dub-status'), before);
  await page().selectOption('#dub-project', other.project_dir);
  await page().waitForSelector('#dub-workspace', { state: 'hidden' });
  assert.equal(await page().textContent('#dub-status'), '');
});

test('a batch that loses the cloud says which language failed and which were never tried', async () => {
  await studio.openPanel('dubbing');
  await page().selectOption('#dub-project', project.project_dir);
  await page().waitForSelector('#dub-workspace:not([hidden])');
  const wanted = ['pt', 'it', 'ja', 'ko'];
  for (const code of wanted) {
    if (!(await selectedChips()).includes(code)) await page().click(`#dub-chips .dub-chip[data-code="${code}"]`);
  }
  for (const code of await selectedChips()) {
    if (!wanted.includes(code)) await page().click(`#dub-chips .dub-chip[data-code="${code}"]`);
  }
  assert.deepEqual([...(await selectedChips())].sort(), [...wanted].sort());
  const order = await selectedChips();
  // The voices of the first language fail: the rest are never reached.
  await cloud('POST', '/dev/faults', {
    path: '/api/studio/tts',
    status: 503,
    body: '{"message":"servicio de voz no disponible"}',
    count: 50,
  });
  try {
    await page().click('#dub-full');
    await page().waitForFunction(() => document.getElementById('dub-status').textContent.startsWith('No se pudo doblar a'), null, {
      timeout: 240000,
    });
  } finally {
    await cloud('DELETE', '/dev/faults');
  }
  const names = { pt: 'Portugués', it: 'Italiano', ja: 'Japonés', ko: 'Coreano' };
  const text = await page().textContent('#dub-status');
  const rest = order.slice(1).map((c) => names[c]).join(', ');
  assert.ok(text.startsWith(`No se pudo doblar a ${names[order[0]]}: `), text);
  assert.ok(text.endsWith(`. Sin intentar: ${rest}. Vuelve a lanzar el doblaje con esos idiomas cuando se resuelva.`), text);
  assert.equal(await studio.toast('error', 'Sin intentar'), text);
  await page().waitForSelector('#loading-overlay', { state: 'hidden' });
});
