// The shared feedback of the page: the loading overlay driven by progress
// events, toasts, and the intervention dialog.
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

// Each event carries its own detail text, and the page is read only once that
// text shows: the overlay is already open from the case before, so waiting for
// it to open would read the previous event's state.
async function progressShows(percent, detail) {
  const { page } = studio;
  await studio.call('E2EEmit', 'studio:progress', { title: 'Renderizando', detail, percent });
  await page.waitForFunction(
    (d) => document.getElementById('loading-subtitle').textContent === d && !document.getElementById('loading-overlay').hidden,
    detail,
  );
  return page.evaluate(() => ({
    title: document.getElementById('loading-title').textContent,
    width: document.getElementById('loading-bar').style.width,
    label: document.getElementById('loading-percent').textContent,
  }));
}

test('progress percentages are clamped to 5..100', async () => {
  const cases = [
    [0, '5%'],
    [250, '100%'],
    [42.4, '42%'],
  ];
  for (const [i, [percent, shown]] of cases.entries()) {
    const seen = await progressShows(percent, `Paso ${i + 1}`);
    assert.equal(seen.width, shown, `percent ${percent}`);
    assert.equal(seen.label, shown, `percent ${percent}`);
    assert.equal(seen.title, 'Renderizando');
  }
});

test('progress without a title or percentage shows the defaults at 25% with no label', async () => {
  const { page } = studio;
  await studio.call('E2EEmit', 'studio:progress', { title: '', detail: '' });
  await page.waitForFunction(() => document.getElementById('loading-title').textContent === 'Procesando...');
  assert.equal(await page.textContent('#loading-subtitle'), 'Por favor espera un momento');
  assert.equal(await page.$eval('#loading-bar', (b) => b.style.width), '25%');
  assert.equal(await page.textContent('#loading-percent'), '');
});

test('a progress event keeps the stop button of a cancellable job, and hiding clears it', async () => {
  const { page } = studio;
  await page.evaluate(async () => {
    const feedback = await import('/app.js');
    window.__cancelled = 0;
    feedback.showLoading('Doblando', 'Traduciendo', 10, () => {
      window.__cancelled += 1;
    });
  });
  assert.equal(await page.isVisible('#loading-cancel'), true);
  await studio.call('E2EEmit', 'studio:progress', { title: 'Doblando', detail: 'Voces', percent: 60 });
  await page.waitForFunction(() => document.getElementById('loading-percent').textContent === '60%');
  assert.equal(await page.isVisible('#loading-cancel'), true);
  await page.click('#loading-cancel');
  assert.equal(await page.evaluate(() => window.__cancelled), 1);
  await page.evaluate(async () => (await import('/app.js')).hideLoading());
  assert.equal(await page.isVisible('#loading-overlay'), false);
  await studio.call('E2EEmit', 'studio:progress', { title: 'Otro', detail: '', percent: 20 });
  await page.waitForFunction(() => document.getElementById('loading-title').textContent === 'Otro');
  assert.equal(await page.isVisible('#loading-cancel'), false);
  await page.evaluate(async () => (await import('/app.js')).hideLoading());
});

test('toasts: cleaned text, kind, lifetime and the Cerrar button', async () => {
  const { page } = studio;
  await page.evaluate(async () => {
    const { toast } = await import('/app.js');
    toast('  Error:   algo falló  ', 'error', 0);
    toast('dura poco', 'success', 300);
    toast('sin tipo conocido', 'raro', 0);
  });
  const error = page.locator('#toasts .toast[data-kind="error"]');
  assert.equal(await error.locator('.toast-text').textContent(), 'algo falló');
  assert.equal(await error.locator('.toast-close').textContent(), 'Cerrar');
  assert.equal(await page.locator('#toasts .toast[data-kind="info"]', { hasText: 'sin tipo conocido' }).count(), 1);
  await page.waitForFunction(() => ![...document.querySelectorAll('.toast-text')].some((t) => t.textContent === 'dura poco'));
  await error.locator('.toast-close').click();
  assert.equal(await error.count(), 0);
});

test('the Autopilot asking for the user opens the intervention dialog', async () => {
  const { page } = studio;
  await studio.call('E2EEmit', 'studio:autopilot:needs_user', { reason: '', prompt: '', step_number: 3 });
  await page.waitForSelector('#intervention:not([hidden])');
  assert.equal(await page.textContent('#intervention-title'), 'El agente necesita tu intervención');
  assert.equal(
    await page.textContent('#intervention-text'),
    'Completa el paso requerido en la ventana del navegador y pulsa Continuar.',
  );
  await page.click('#intervention-continue');
  assert.equal(await page.isVisible('#intervention'), false);
  await studio.call('E2EEmit', 'studio:autopilot:needs_user', { reason: 'Inicia sesión', prompt: 'Escribe tu clave', step_number: 4 });
  await page.waitForFunction(() => document.getElementById('intervention-title').textContent === 'Inicia sesión');
  assert.equal(await page.textContent('#intervention-text'), 'Escribe tu clave');
  await page.click('#intervention-stop');
  assert.equal(await page.isVisible('#intervention'), false);
});

test('navigation: captions, labels and resting badges; banners before connecting', async () => {
  const { page } = studio;
  const captions = await page.locator('.nav-caption').allTextContents();
  assert.deepEqual(captions, ['Panel', 'Herramientas', 'Producción']);
  const items = await page.$$eval('.nav-item', (els) =>
    els.map((e) => [e.dataset.panel, e.querySelector('.nav-label').textContent, e.querySelector('.nav-badge').textContent]),
  );
  assert.deepEqual(items, [
    ['home', 'Panel Principal', '⌂'],
    ['connect', 'Conexión Tenant', '1'],
    ['brandkit', 'Kit de Marca', '🎨'],
    ['record', 'Tutorial AI: Generación Manual', '2'],
    ['autopilot', 'Tutorial AI: Generación Automática', '✦'],
    ['eduguide', 'Guía PDF + Quiz Educativo', '📄'],
    ['dubbing', 'Doblaje Multiidioma IA', '🌍'],
    ['script', 'Guion y Voz IA', '3'],
    ['publish', 'Render y Publicar', '4'],
  ]);
  assert.equal(await page.textContent('#status-ffmpeg'), 'Listo');
  await studio.openPanel('script');
  assert.equal(
    await page.textContent('#banner-script .banner-title'),
    'Paso 1 pendiente: conecta tu cuenta de KORVEL Cloud',
  );
  assert.equal(await page.isDisabled('#btn-analyze'), true);
  await page.click('#banner-script .banner-action');
  await page.waitForSelector('#panel-connect:not([hidden])');
  await studio.openPanel('publish');
  assert.equal(
    await page.textContent('#banner-publish .banner-title'),
    'Paso 2 pendiente: no hay ningún video seleccionado',
  );
});
