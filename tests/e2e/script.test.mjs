// The script panel: the segment editor, analysis in the development cloud and
// voicing all segments or one, with the script saved with its clips.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio();
  await studio.importFixtureVideo();
});
after(async () => {
  await studio?.stop();
});

const cards = () => studio.page.locator('#segments .segment-card');

async function badges() {
  return cards().locator('.voice-badge').allTextContents();
}

test('segments added by hand follow the last one, and deleting one leaves the rest', async () => {
  const { page } = studio;
  await studio.openPanel('script');
  assert.equal(
    await page.textContent('#segments'),
    'Sin segmentos todavía. Analiza una grabación o agrega uno manualmente.',
  );
  assert.equal(await page.textContent('#script-output'), 'Aún no se ha generado un guion.');
  await page.click('#btn-add-segment');
  await page.click('#btn-add-segment');
  await page.fill('#segments .segment-card:nth-child(2) .seg-end', '7.5');
  await page.dispatchEvent('#segments .segment-card:nth-child(2) .seg-end', 'change');
  await page.click('#btn-add-segment');
  const seen = await page.$$eval('#segments .segment-card', (els) =>
    els.map((e) => [
      e.querySelector('.segment-step').textContent,
      e.querySelector('.seg-start').value,
      e.querySelector('.seg-end').value,
      e.querySelector('.voice-badge').textContent,
    ]),
  );
  assert.deepEqual(seen, [
    ['Paso #1', '0', '3', 'Sin audio'],
    ['Paso #2', '3', '7.5', 'Sin audio'],
    ['Paso #3', '7.5', '10.5', 'Sin audio'],
  ]);
  await page.click('#segments .segment-card:nth-child(2) .seg-delete');
  assert.deepEqual(await cards().locator('.segment-step').allTextContents(), ['Paso #1', 'Paso #3']);
  // Not connected: voicing and analysis wait for the connection.
  assert.equal(await page.isDisabled('#btn-voice-all'), true);
  assert.equal(await page.isDisabled('#btn-analyze'), true);
  for (let i = 0; i < 2; i++) await page.click('#segments .segment-card .seg-delete');
  assert.equal(await cards().count(), 0);
});

test('analyse, voice all, edit one narration and voice that segment again', async () => {
  const { page } = studio;
  await studio.connectWithDemoCode();
  const [project] = await studio.call('ListProjects');
  await studio.openPanel('script');
  assert.equal(await page.isDisabled('#btn-analyze'), false);
  // Every percentage the overlay shows while the analysis runs.
  await page.evaluate(() => {
    window.__percents = [];
    new MutationObserver(() => {
      const text = document.getElementById('loading-percent').textContent;
      if (text) window.__percents.push(text);
    }).observe(document.getElementById('loading-percent'), { childList: true, characterData: true, subtree: true });
  });
  await page.click('#btn-analyze');
  await page.waitForSelector('#segments .segment-card', { timeout: 120000 });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  const steps = await cards().count();
  assert.ok(steps >= 1);
  assert.ok((await page.evaluate(() => window.__percents)).length > 0, 'no progress was shown');
  assert.match(await page.textContent('#script-output'), new RegExp(`^Guion generado con ${steps} pasos \\(tokens usados: \\d+\\)\\.$`));
  await studio.toast('success', `Guion generado (${steps} pasos).`);
  assert.notEqual(await page.inputValue('#script-title'), '');
  assert.equal(
    await page.textContent('#banner-script .banner-title'),
    `Falta generar la voz IA en ${steps} paso(s)`,
  );

  // Voice every segment.
  await page.click('#btn-voice-all');
  await page.waitForFunction(
    () => [...document.querySelectorAll('#segments .voice-badge')].every((b) => b.textContent.startsWith('Voz lista (')),
    null,
    { timeout: 120000 },
  );
  for (const b of await badges()) assert.match(b, /^Voz lista \(\d+(\.\d+)?s\)$/);
  await studio.toast('success', 'Narración generada correctamente.');
  assert.match(await page.textContent('#script-output'), new RegExp(`^Voces generadas \\(${steps} clips · tokens usados: \\d+\\)\\.$`));
  assert.equal(await page.textContent('#btn-voice-all'), 'Volver a generar voz');
  assert.equal(await page.textContent('.nav-item[data-panel="script"] .nav-badge'), '✓');
  const voiced = await studio.call('LoadProjectScript', project.project_dir);
  assert.equal(voiced.segments.length, steps);
  for (const s of voiced.segments) {
    assert.match(s.audio_path, /seg_\d{3}\.wav$/);
    assert.ok(s.audio_dur_sec > 0);
  }

  // Editing a narration drops that segment's voice only. Typed key by key
  // before the text already there: each key changes the store and the card
  // follows it, keeping the field's focus and caret.
  const first = cards().first();
  const narration = first.locator('.seg-narration');
  await narration.fill('menú principal.');
  await narration.press('Home');
  await narration.pressSequentially('Ahora abrimos el ');
  assert.equal(await narration.inputValue(), 'Ahora abrimos el menú principal.');
  assert.equal(await narration.evaluate((el) => el === document.activeElement), true);
  assert.equal(await first.locator('.voice-badge').textContent(), 'Sin audio');
  if (steps > 1) assert.match(await cards().nth(1).locator('.voice-badge').textContent(), /^Voz lista/);
  assert.equal(await page.textContent('.nav-item[data-panel="script"] .nav-badge'), '3');

  // Voicing that one segment keeps the voices of the others.
  await first.locator('.seg-voice').click();
  await page.waitForFunction(
    () => document.querySelector('#segments .voice-badge').textContent.startsWith('Voz lista ('),
    null,
    { timeout: 120000 },
  );
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  const saved = await studio.call('LoadProjectScript', project.project_dir);
  assert.equal(saved.segments[0].narration, 'Ahora abrimos el menú principal.');
  for (let i = 0; i < steps; i++) {
    assert.equal(saved.segments[i].audio_path, voiced.segments[i].audio_path, `segment ${i + 1}`);
    assert.ok(saved.segments[i].audio_dur_sec > 0);
  }
  // The cloud was asked for that one segment only.
  const requests = await (await fetch(`${studio.info.cloud}/dev/requests`)).json();
  const tts = requests.filter((r) => r.path === '/api/studio/tts');
  assert.equal(tts.length, 2);
  const last = typeof tts[1].body === 'string' ? JSON.parse(tts[1].body) : tts[1].body;
  assert.deepEqual(last.segments, [{ id: voiced.segments[0].id, narration: 'Ahora abrimos el menú principal.' }]);
});
