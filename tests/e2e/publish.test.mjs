// The render and publication panel: a voiced project rendered with subtitles
// and auto-zoom, the request the page sends for each combination of effects,
// the final preview through the media address, and a scheduled publication
// that reaches the development cloud.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio();
  const { page } = studio;
  await studio.connectWithDemoCode();
  await studio.importFixtureVideo();
  // A script with its voices, as the script panel makes it.
  await studio.analyzeInPage();
  await studio.voiceAllInPage();
});
after(async () => {
  await studio?.stop();
});

// The arguments of the next call of `method` the page sends over the bridge.
function nextCall(method) {
  return studio.page
    .waitForRequest((r) => r.url().endsWith(`/bridge/call/${method}`), { timeout: 30000 })
    .then((r) => JSON.parse(r.postData()));
}

test('effect badges follow the project: no clicks, no webcam track, no extra sound tracks', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  assert.equal(await page.textContent('#zoom-badge'), 'Sin clics');
  assert.equal(await page.textContent('#webcam-badge'), 'No grabada');
  assert.equal(await page.textContent('#mix-badge'), 'Sin pistas extra');
  // Clean sound is on by default, its noise reduction off.
  assert.equal(await page.textContent('#clean-badge'), '−16 LUFS');
  assert.equal(await page.isChecked('#opt-clean'), true);
  assert.equal(await page.isEnabled('#clean-denoise'), true);
  assert.equal(await page.isChecked('#clean-denoise'), false);
  // An imported video has no webcam track: the bubble cannot be chosen.
  assert.equal(await page.isChecked('#opt-webcam-bubble'), false);
  assert.equal(await page.isDisabled('#opt-webcam-bubble'), true);
  assert.equal(await page.isDisabled('#webcam-position'), true);
  assert.equal(await page.textContent('#render-output'), 'Esperando render local...');
  assert.equal(await page.textContent('#publish-output'), 'Esperando publicación...');
  // Options of an effect can be changed while it is ticked, and ticking it
  // moves nothing: the render button stays under the pointer.
  assert.equal(await page.isDisabled('#zoom-factor'), true);
  // Measured in the panel, so the scrolling that a click brings does not count.
  const renderAt = () =>
    page.evaluate(
      () =>
        document.getElementById('btn-render').getBoundingClientRect().top -
        document.getElementById('panel-publish').getBoundingClientRect().top,
    );
  const before = await renderAt();
  await page.check('#opt-zoom');
  assert.equal(await page.isEnabled('#zoom-factor'), true);
  assert.equal(await renderAt(), before);
  for (const id of ['#opt-mix', '#opt-brand']) {
    await page.check(id);
    assert.equal(await renderAt(), before, id);
    await page.uncheck(id);
  }
  await page.uncheck('#opt-zoom');
  assert.equal(await page.isDisabled('#zoom-factor'), true);
});

test('render with subtitles and auto-zoom: nothing to zoom, the sound normalised, chapters to paste, and the final video plays', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  await page.check('#opt-burn-subs');
  await page.check('#opt-zoom');
  const sent = nextCall('RenderSegmentedVideo');
  await page.click('#btn-render');
  const [req] = await sent;
  assert.deepEqual(req.auto_zoom, { enabled: true, zoom_factor: 1.4, smooth_sec: 0.5 });
  assert.equal('webcam' in req, false);
  assert.equal(req.burn_subtitles, true);
  assert.deepEqual(req.clean_sound, { enabled: true, mic_noise_reduction: false });
  assert.equal(await page.isHidden('#chapters-box'), true);

  await page.waitForFunction(() => document.getElementById('render-output').textContent.startsWith('Video HD listo:'), null, {
    timeout: 180000,
  });
  const lines = (await page.textContent('#render-output')).split('\n');
  assert.match(lines[0], /^Video HD listo: .*tutorial_final\.mp4$/);
  assert.match(lines[1], /^Duración final: [\d.]+s \(freeze-frame agregado: [\d.]+s\)$/);
  // An imported video has no clicks and its script no highlight boxes: nothing
  // was zoomed; the voices were brought to the loudness target.
  assert.equal(lines.length, 4, lines.join('\n'));
  assert.equal(lines[2], 'Efectos aplicados: Sonido normalizado');
  assert.match(lines[3], /^Subtítulos: .*subtitles\.srt$/);
  // One chapter a step, from 00:00, ready to copy into the description.
  assert.equal(await page.isVisible('#chapters-box'), true);
  const chapters = (await page.inputValue('#chapters-text')).split('\n');
  const intro = req.brand_kit && req.brand_kit.enabled && req.brand_kit.intro_enabled ? 1 : 0;
  assert.equal(chapters.length, req.segments.length + intro, chapters.join('\n'));
  assert.match(chapters[0], /^00:00 \S/);
  for (const line of chapters) assert.match(line, /^\d\d:\d\d \S/);
  await page.click('#btn-copy-chapters');
  // Headless Chromium may refuse the clipboard: then the page says how to copy by hand.
  await page.locator('#toasts .toast', { hasText: /Capítulos copiados|No se pudo copiar/ }).first().waitFor({ timeout: 10000 });
  assert.equal(await studio.toast('success', 'Video HD renderizado'), 'Video HD renderizado localmente.');

  const src = await page.getAttribute('#final-preview', 'src');
  assert.match(src, /^\/local-media\?path=.*tutorial_final\.mp4&t=\d+$/);
  await page.waitForFunction(() => document.getElementById('final-preview').readyState >= 2, null, { timeout: 30000 });
  // The publish step is done once the final video exists.
  assert.equal(await page.textContent('.nav-item[data-panel="publish"] .nav-badge'), '✓');
  assert.equal(await page.isHidden('#banner-publish'), true);
});

test('the render request carries an effect only while its option is ticked', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  // The render is answered here, so only the request is looked at.
  await page.route('**/bridge/call/RenderSegmentedVideo', (route) =>
    route.fulfill({ contentType: 'application/json', body: JSON.stringify({ error: 'render de prueba detenido' }) }),
  );
  try {
    for (const id of ['#opt-zoom', '#opt-brand', '#opt-mix', '#opt-burn-subs', '#opt-highlight', '#opt-clean']) {
      await page.uncheck(id);
    }
    let sent = nextCall('RenderSegmentedVideo');
    await page.click('#btn-render');
    let [req] = await sent;
    assert.deepEqual(Object.keys(req), [
      'project_dir',
      'raw_video_path',
      'output_file_name',
      'video_title',
      'burn_subtitles',
      'highlight_areas',
      'segments',
    ]);
    assert.equal(req.output_file_name, 'tutorial_final.mp4');
    assert.equal(req.burn_subtitles, false);
    assert.ok(req.segments.length >= 1 && req.segments.every((s) => s.audio_path));
    assert.equal(await studio.toast('error', 'render de prueba detenido'), 'render de prueba detenido');
    assert.equal(await page.textContent('#render-output'), 'render de prueba detenido');

    // The mix with its sliders as fractions, the other choices as chosen.
    await page.check('#opt-mix');
    await page.uncheck('#mix-include-system');
    await page.$eval('#mix-narration', (el) => {
      el.value = '120';
      el.dispatchEvent(new Event('input', { bubbles: true }));
    });
    assert.equal(await page.textContent('#mix-narration-value'), '120%');
    await page.check('#opt-zoom');
    await page.selectOption('#zoom-factor', '1.65');
    await page.selectOption('#zoom-smooth', '0.75');
    sent = nextCall('RenderSegmentedVideo');
    await page.click('#btn-render');
    [req] = await sent;
    assert.deepEqual(req.auto_zoom, { enabled: true, zoom_factor: 1.65, smooth_sec: 0.75 });
    assert.deepEqual(req.audio_mix, {
      enabled: true,
      narration_volume: 1.2,
      mic_volume: 0.85,
      system_volume: 0.45,
      include_mic: true,
      include_system_audio: false,
      auto_ducking: true,
      ducking_level: 0.22,
    });
    assert.equal('webcam' in req, false);
    assert.equal('brand_kit' in req, false);
    assert.equal('clean_sound' in req, false);

    // Clean sound with the microphone's noise reduced.
    await page.check('#opt-clean');
    await page.check('#clean-denoise');
    sent = nextCall('RenderSegmentedVideo');
    await page.click('#btn-render');
    [req] = await sent;
    assert.deepEqual(req.clean_sound, { enabled: true, mic_noise_reduction: true });
    await page.uncheck('#opt-clean');

    // The brand box sends the saved kit, switched on.
    await page.uncheck('#opt-mix');
    await page.uncheck('#opt-zoom');
    await page.check('#opt-brand');
    const saved = await studio.call('GetBrandKit');
    sent = nextCall('RenderSegmentedVideo');
    await page.click('#btn-render');
    [req] = await sent;
    assert.deepEqual(req.brand_kit, { ...saved, enabled: true });
    assert.equal('auto_zoom' in req || 'audio_mix' in req || 'webcam' in req, false);
    await page.uncheck('#opt-brand');
  } finally {
    await page.unroute('**/bridge/call/RenderSegmentedVideo');
  }
});

test('publishing to "schedule" shows the date field and sends the date with the ticked accounts', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  for (const [mode, shown] of [
    ['schedule', true],
    ['draft', false],
    ['publish_now', false],
    ['library', false],
    ['schedule', true],
  ]) {
    await page.selectOption('#publish-mode', mode);
    assert.equal(await page.isVisible('#publish-date-row'), shown, mode);
  }
  assert.deepEqual(await page.locator('#publish-accounts label').allTextContents(), [
    ' KORVEL Demo en YouTube · youtube',
    ' KORVEL Demo en LinkedIn · linkedin',
  ]);
  // Typed day-first, as a Spanish page reads it, and read back in words.
  await page.fill('#publish-date', '01/03/2027 10:30');
  assert.match(await page.textContent('#publish-date-reading'), /^lunes, 1 de marzo de 2027, 10:30$/);
  await page.fill('#publish-date', '31/02/2027 10:30');
  assert.match(await page.textContent('#publish-date-reading'), /^Escribe la fecha como día\/mes\/año/);
  await page.fill('#publish-date', '01/03/2027 10:30');
  await page.selectOption('#publish-format', 'reel');
  await page.check('#publish-accounts .publish-account[value="102"]');
  await studio.openPanel('script');
  await page.fill('#script-title', '  Tutorial de prueba  ');
  await page.fill('#script-tags', 'erp, ventas ,, demo');
  await studio.openPanel('publish');

  const sent = nextCall('PublishToKorvel');
  await page.click('#btn-publish');
  const [req] = await sent;
  assert.equal(req.title, 'Tutorial de prueba');
  assert.deepEqual(req.tags, ['erp', 'ventas', 'demo']);
  assert.deepEqual(req.channel_account_ids, [102]);
  assert.equal(req.format, 'reel');
  assert.equal(req.mode, 'schedule');
  assert.equal(req.scheduled_at, '2027-03-01T10:30');
  assert.match(req.video_path, /tutorial_final\.mp4$/);

  await studio.toast('success', 'Video enviado');
  // The answer shows as a card: its state, the public address and the dates.
  const card = page.locator('#publish-output .publish-result');
  await card.waitFor();
  assert.equal(await card.getAttribute('data-status'), 'scheduled');
  assert.equal(await card.locator('.publish-status').textContent(), 'Programado');
  assert.equal(await card.locator('.publish-title').textContent(), 'Tutorial de prueba');
  const answer = { asset_id: Number(await card.getAttribute('data-asset-id')) };
  assert.ok(answer.asset_id > 0);
  assert.equal(await card.locator('.publish-link').textContent(), `${studio.info.cloud}/dev/uploads/${answer.asset_id}`);
  assert.match(
    await card.locator('.publish-date').textContent(),
    /^Enviado el \d\d\/\d\d\/\d{4} \d\d:\d\d · programado para el 01\/03\/2027 10:30$/,
  );
  assert.match(await card.locator('.publish-ids').textContent(), /^Recurso #\d+ · Publicación social #\d+$/);
  assert.equal(await page.locator('#publish-output').evaluate((el) => el.textContent.includes('{')), false);
  // Its address opens in the user's browser.
  const opened = nextCall('OpenExternalURL');
  await card.locator('.publish-link').click();
  assert.deepEqual(await opened, [`${studio.info.cloud}/dev/uploads/${answer.asset_id}`]);
  // What reached the cloud.
  const metadata = await fetch(`${studio.info.cloud}/dev/uploads/${answer.asset_id}/metadata`).then((r) => r.json());
  assert.equal(metadata.scheduled_at, '2027-03-01T10:30');
  assert.deepEqual(metadata.channel_account_ids, [102]);

  // Without a date the key is left out.
  await page.fill('#publish-date', '');
  await page.selectOption('#publish-mode', 'library');
  const again = nextCall('PublishToKorvel');
  await page.click('#btn-publish');
  const [plain] = await again;
  assert.equal('scheduled_at' in plain, false);
  await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 30000 });
});

test('publishing now or on a schedule without an account is refused; a draft is labelled a draft', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  for (const box of await page.locator('#publish-accounts .publish-account').all()) await box.uncheck();
  const before = await studio.call('E2ECallCount', 'PublishToKorvel');
  for (const [mode, warning] of [
    ['publish_now', 'Marca al menos una cuenta social para «Publicar ahora en cuentas elegidas».'],
    ['schedule', 'Marca al menos una cuenta social para programar la publicación.'],
  ]) {
    await page.selectOption('#publish-mode', mode);
    if (mode === 'schedule') await page.fill('#publish-date', '01/03/2027 10:30');
    await page.click('#btn-publish');
    await studio.toast('warning', warning);
    assert.equal(await page.textContent('#publish-output'), warning);
  }
  // Ticked, but no date: a schedule still needs one.
  await page.check('#publish-accounts .publish-account[value="101"]');
  await page.fill('#publish-date', '');
  await page.click('#btn-publish');
  await studio.toast('warning', 'Escribe la fecha y hora programada');
  assert.equal(await studio.call('E2ECallCount', 'PublishToKorvel'), before);

  for (const [mode, label] of [
    ['draft', 'Borrador creado'],
    ['library', 'Guardado en la Biblioteca'],
  ]) {
    await page.selectOption('#publish-mode', mode);
    const sent = nextCall('PublishToKorvel');
    await page.click('#btn-publish');
    const [req] = await sent;
    assert.equal(req.mode, mode);
    await page.waitForFunction(
      (expected) => document.querySelector('#publish-output .publish-result .publish-status')?.textContent === expected,
      label,
    );
    await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 30000 });
  }
  await page.uncheck('#publish-accounts .publish-account[value="101"]');
});

test('clicks and highlighted steps count as focal points of the zoom', async () => {
  const { page } = studio;
  const [project] = await studio.call('ListProjects');
  const script = await studio.call('LoadProjectScript', project.project_dir);
  script.segments[0].highlight_box = { x: 0.1, y: 0.2, w: 0.3, h: 0.2 };
  script.segments.push({ ...script.segments[0], id: 99, highlight_box: { x: 0.5, y: 0.5, w: 0, h: 0.1 } });
  await studio.call('SaveScript', project.project_dir, script);
  await studio.openPanel('record');
  // Selecting loads the saved script; the badge is read once the page has it.
  await studio.afterAnswer('LoadProjectScript', () =>
    page.click(`#record-projects .project-card[data-dir="${project.project_dir}"] .project-title`),
  );
  await studio.openPanel('publish');
  // A box without width marks nothing.
  assert.equal(await page.textContent('#zoom-badge'), '1 punto(s) focales');
});

test('the panel links open the dubbing and guide panels', async () => {
  const { page } = studio;
  await studio.openPanel('publish');
  await page.click('#panel-publish [data-goto="dubbing"]');
  await page.waitForSelector('#panel-dubbing:not([hidden])');
  await studio.openPanel('publish');
  await page.click('#panel-publish [data-goto="eduguide"]');
  await page.waitForSelector('#panel-eduguide:not([hidden])');
});
