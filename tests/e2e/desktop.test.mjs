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

// The colour-contrast failures of what is visible now, as "selector: fg on bg ratio".
async function contrastFailures(page) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ path: AXE });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { runOnly: { type: 'rule', values: ['color-contrast'] } });
    const out = [];
    for (const v of result.violations) {
      for (const n of v.nodes) {
        const d = (n.any[0] && n.any[0].data) || {};
        out.push(`${n.target.join(' ')}: ${d.fgColor} on ${d.bgColor} = ${d.contrastRatio}:1 (needs ${d.expectedContrastRatio})`);
      }
    }
    return out;
  });
}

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
  // The shared feedback: a toast of every kind and the loading overlay.
  await page.evaluate(async () => {
    const fb = await import('/js/feedback.js');
    for (const kind of ['info', 'success', 'warning', 'error']) fb.toast(`Aviso de tipo ${kind}`, kind, 0);
    fb.showLoading('Procesando...', 'Por favor espera un momento', 40, () => {});
  });
  const f = await contrastFailures(page);
  if (f.length) failures['avisos y overlay'] = f;
  assert.deepEqual(failures, {});
});
