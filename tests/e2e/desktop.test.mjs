// The studio as a desktop application seen from its page: the one-click demo
// road of scripts/run.sh, field checks in Spanish, and readable colours
// (axe-core's WCAG AA colour-contrast rule) on every panel.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');

const PANELS = ['home', 'connect', 'brandkit', 'record', 'autopilot', 'eduguide', 'dubbing', 'script', 'publish'];

// The failures of axe-core `rules` on what is visible now; colour contrast as
// "selector: fg on bg = ratio", other rules as "rule: selector".
async function axeFailures(page, rules = ['color-contrast']) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ path: AXE });
  return page.evaluate(async (values) => {
    const result = await window.axe.run(document, { runOnly: { type: 'rule', values } });
    const out = [];
    for (const v of result.violations) {
      for (const n of v.nodes) {
        const d = (n.any[0] && n.any[0].data) || {};
        out.push(
          v.id === 'color-contrast'
            ? `${n.target.join(' ')}: ${d.fgColor} on ${d.bgColor} = ${d.contrastRatio}:1 (needs ${d.expectedContrastRatio})`
            : `${v.id}: ${n.target.join(' ')}`,
        );
      }
    }
    return out;
  }, rules);
}
const contrastFailures = (page) => axeFailures(page);

let studio;
before(async () => {
  studio = await startStudio({ demo: true });
});
after(async () => {
  await studio?.stop();
});

test('the demo road: one click on «Probar con la nube de demostración» connects to the development cloud', async () => {
  const { page } = studio;
  await studio.openPanel('connect');
  await page.waitForSelector('#demo-card:not([hidden])');
  assert.equal(await page.textContent('#demo-cloud-url'), studio.info.cloud);
  // Nothing typed: the code and server fields stay as they are.
  assert.equal(await page.inputValue('#connect-code'), '');
  await contrastFailures(page).then((f) => assert.deepEqual(f, [], 'connect panel with the demo card'));

  await page.click('#btn-demo-connect');
  await page.waitForSelector('#connected-card:not([hidden])', { timeout: 30000 });
  await studio.toast('success', 'Conectado a la nube de demostración');
  assert.equal(await page.textContent('#connected-tenant'), 'KORVEL Demo');
  assert.equal(await page.textContent('#connected-url'), studio.info.cloud);
  assert.equal(await page.textContent('.nav-item[data-panel="connect"] .nav-badge'), '✓');
  // Connected: the demo offer goes away with the forms.
  assert.equal(await page.isVisible('#demo-card'), false);
  const status = await studio.call('GetStatus');
  assert.equal(status.connected, true);
  assert.equal(status.demo_cloud_url, studio.info.cloud);

  await page.click('#btn-disconnect');
  await studio.toast('success', 'Sesión desconectada.');
  await page.waitForSelector('#demo-card:not([hidden])');
});

test('field checks speak Spanish, not the web view\'s "Please enter a URL."', async () => {
  const { page } = studio;
  await studio.openPanel('connect');
  await page.click('#mode-password');
  await page.fill('#connect-url', 'tuempresa sin esquema');
  await page.fill('#connect-email', 'ana');
  const before = await studio.call('E2ECallCount', 'ConnectTenant');
  await page.click('#btn-connect-password');
  const messages = await page.evaluate(() => ({
    url: document.getElementById('connect-url').validationMessage,
    email: document.getElementById('connect-email').validationMessage,
  }));
  assert.match(messages.url, /^Escribe una dirección completa que empiece por https:\/\/ o http:\/\//);
  assert.equal(await studio.call('E2ECallCount', 'ConnectTenant'), before);
  // Corrected, the check clears and the form reaches the studio.
  await page.fill('#connect-url', studio.info.cloud);
  assert.equal(await page.evaluate(() => document.getElementById('connect-url').validationMessage), '');
  await page.click('#btn-connect-password');
  assert.match(
    await page.evaluate(() => document.getElementById('connect-email').validationMessage),
    /^Escribe un correo electrónico válido/,
  );
  assert.ok(messages.email.length > 0);
  await page.click('#mode-code');
});

test('axe-core finds no colour-contrast failure on any panel, before and after connecting', async () => {
  const { page } = studio;
  const failures = {};
  for (const key of PANELS) {
    await studio.openPanel(key);
    const f = await contrastFailures(page);
    if (f.length) failures[`${key} (sin conectar)`] = f;
  }
  await studio.connectWithDemoCode();
  await studio.importFixtureVideo();
  for (const key of PANELS) {
    await studio.openPanel(key);
    const f = await contrastFailures(page);
    if (f.length) failures[`${key} (conectado, con proyecto)`] = f;
  }
  // A script with every step voiced: the segment editor, its badges and the
  // buttons that turn "ready".
  await studio.openPanel('script');
  await page.click('#btn-analyze');
  await page.waitForSelector('#segments .segment-card', { timeout: 120000 });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  await page.click('#btn-voice-all');
  await page.waitForFunction(() => document.getElementById('btn-voice-all').textContent === 'Volver a generar voz', null, {
    timeout: 120000,
  });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  for (const key of ['script', 'publish', 'home']) {
    await studio.openPanel(key);
    const f = await contrastFailures(page);
    if (f.length) failures[`${key} (guion con voces)`] = f;
  }
  // The shared feedback: a toast of every kind and the loading overlay.
  await page.evaluate(async () => {
    const fb = await import('/app.js');
    for (const kind of ['info', 'success', 'warning', 'error']) fb.toast(`Aviso de tipo ${kind}`, kind, 0);
    fb.showLoading('Procesando...', 'Por favor espera un momento', 40, () => {});
  });
  const f = await contrastFailures(page);
  if (f.length) failures['avisos y overlay'] = f;
  await page.evaluate(async () => {
    const fb = await import('/app.js');
    fb.hideLoading();
    for (const close of document.querySelectorAll('#toasts .toast button')) close.click();
    fb.openIntervention({});
  });
  const dialog = await contrastFailures(page);
  if (dialog.length) failures['diálogo del Piloto Automático'] = dialog;
  await page.evaluate(() => {
    document.getElementById('intervention').hidden = true;
  });
  // The floating recording bar, recording and paused.
  for (const paused of [false, true]) {
    await page.evaluate(async (p) => {
      const fl = await import('/app.js');
      await fl.enterFloating();
      fl.setFloatingPaused(p);
      fl.setFloatingTime('00:01:23');
    }, paused);
    const bar = await contrastFailures(page);
    if (bar.length) failures[`barra flotante${paused ? ' en pausa' : ''}`] = bar;
  }
  await page.evaluate(async () => (await import('/app.js')).leaveFloating());
  assert.deepEqual(failures, {});
});

test('the exported guide and quiz are readable (AA contrast) and the guide has its <main> landmark', async () => {
  const { page } = studio;
  if (!(await studio.call('ListProjects')).length) await studio.importFixtureVideo();
  await studio.openPanel('eduguide');
  const [project] = await studio.call('ListProjects');
  await page.selectOption('#edu-project', project.project_dir);
  await page.click('#edu-generate');
  await page.waitForFunction(() => document.getElementById('edu-status').textContent.startsWith('¡Listo!'), null, {
    timeout: 120000,
  });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  assert.deepEqual(await contrastFailures(page), [], 'guide panel with a guide');
  await page.click('#edu-export');
  await page.waitForSelector('#edu-result:not([hidden])', { timeout: 120000 });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  assert.deepEqual(await contrastFailures(page), [], 'guide panel after the export');

  const reader = await page.context().browser().newPage();
  await reader.goto(`file://${project.project_dir}/guide/guia_paso_a_paso.html`);
  assert.equal(await reader.locator('main').count(), 1);
  assert.deepEqual(await axeFailures(reader, ['color-contrast', 'landmark-one-main', 'region']), []);

  await reader.goto(`file://${project.project_dir}/guide/quiz_interactivo.html`);
  assert.deepEqual(await axeFailures(reader, ['color-contrast', 'landmark-one-main']), [], 'quiz before answering');
  // Every question answered with its first option, then graded: the result
  // card, the badge and the right and wrong marks are on screen.
  const cards = await reader.locator('.qcard').count();
  for (let i = 0; i < cards; i += 1) await reader.locator(`#qcard-${i} .opt-btn`).first().click();
  assert.deepEqual(await axeFailures(reader), [], 'quiz answered');
  await reader.click('#submitBtn');
  await reader.waitForSelector('#resultCard:not([hidden])');
  assert.deepEqual(await axeFailures(reader), [], 'quiz graded');
  await reader.close();
});
