// Connecting the studio to a tenant from the connection panel, against the
// development cloud.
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

test('a wrong pairing code shows the cloud\'s message in an error toast and stays disconnected', async () => {
  const { page } = studio;
  await studio.openPanel('connect');
  await page.$eval('#form-code details', (d) => {
    d.open = true;
  });
  await page.fill('#connect-server', studio.info.cloud);
  await page.fill('#connect-code', 'KRV-0000-0000-0000');
  await page.click('#btn-connect-code');
  const text = await studio.toast('error', 'código de vinculación inválido o vencido');
  assert.match(text, /código de vinculación inválido o vencido/);
  assert.doesNotMatch(text, /^error:/i);
  assert.equal(await page.isVisible('#connected-card'), false);
  assert.equal(await page.textContent('.nav-item[data-panel="connect"] .nav-badge'), '1');
  assert.equal(await page.isVisible('#loading-overlay'), false);
});

test('an empty pairing code warns without calling the studio', async () => {
  const { page } = studio;
  const before = await studio.call('E2ECallCount', 'ConnectWithCode');
  await page.fill('#connect-code', '   ');
  await page.click('#btn-connect-code');
  await studio.toast('warning', 'Pega el código seguro generado en tu base de datos de KORVEL Cloud.');
  assert.equal(await studio.call('E2ECallCount', 'ConnectWithCode'), before);
});

test('the demo pairing code connects: badge ✓ and the connected card with tenant, tokens and social accounts', async () => {
  const { page } = studio;
  await studio.connectWithDemoCode();
  await studio.toast('success', 'Tenant conectado correctamente con código seguro.');
  assert.equal(await page.inputValue('#connect-code'), '');
  assert.equal(await page.textContent('.nav-item[data-panel="connect"] .nav-badge'), '✓');
  assert.equal(await page.textContent('#connected-tenant'), 'KORVEL Demo');
  assert.equal(await page.textContent('#connected-url'), studio.info.cloud);
  await page.waitForFunction(() => document.getElementById('connect-tokens').textContent === '5000');
  assert.equal(await page.textContent('#status-tokens'), '5000');
  assert.equal(await page.textContent('#home-tokens'), '5000');
  assert.equal(await page.textContent('#connected-social-count'), '2');
  const pills = await page.locator('#connected-accounts .pill').allTextContents();
  assert.deepEqual(pills, ['youtube · KORVEL Demo en YouTube', 'linkedin · KORVEL Demo en LinkedIn']);
  assert.equal(await page.textContent('#status-tenant'), 'KORVEL Demo');
  assert.equal(
    await page.textContent('#connect-subtitle'),
    'Tu sesión está activa y sincronizada con tu espacio de trabajo en KORVEL Cloud.',
  );
  // The recording panel no longer asks to connect first.
  await studio.openPanel('record');
  assert.equal(await page.isVisible('#banner-record'), false);
  // The account's voices replace the built-in choices of the script panel.
  const voices = await page.locator('#script-voice option').allTextContents();
  assert.equal(voices[0], 'Aoede · femenina cálida');
});

test('disconnecting returns to the forms and resets the tokens', async () => {
  const { page } = studio;
  await studio.openPanel('connect');
  await page.click('#btn-disconnect');
  await studio.toast('success', 'Sesión desconectada.');
  await page.waitForSelector('#connect-forms:not([hidden])');
  assert.equal(await page.textContent('#connect-tokens'), '—');
  assert.equal(await page.textContent('#status-tenant'), 'Desconectado');
  assert.equal(await page.textContent('.nav-item[data-panel="connect"] .nav-badge'), '1');
});

test('e-mail and password connect too, and the tenant URL is refilled from the status', async () => {
  const { page } = studio;
  await page.click('#mode-password');
  assert.equal(await page.isVisible('#form-code'), false);
  await page.fill('#connect-url', studio.info.cloud);
  await page.fill('#connect-email', 'demo@korvel.dev');
  await page.fill('#connect-password', 'incorrecta');
  await page.click('#btn-connect-password');
  await studio.toast('error', 'correo o contraseña incorrectos');
  await page.fill('#connect-password', 'demo1234');
  await page.click('#btn-connect-password');
  await studio.toast('success', 'Conectado correctamente a KORVEL Cloud.');
  await page.waitForSelector('#connected-card:not([hidden])');
  assert.equal(await page.inputValue('#connect-url'), studio.info.cloud);
  assert.equal(await page.inputValue('#connect-password'), '');
  await page.click('#btn-refresh-account');
  await studio.toast('success', 'Datos de tu tenant actualizados.');
  await page.click('#btn-disconnect');
  await page.waitForSelector('#connect-forms:not([hidden])');
});

test('the onboarding buttons open cloud pages in the system browser', async () => {
  const { page } = studio;
  await page.click('[data-onboarding="code"]');
  let log = [];
  for (let i = 0; i < 50 && !log.some((l) => l.startsWith('browser ')); i++) {
    log = await studio.call('E2EWindowLog');
    await page.waitForTimeout(100);
  }
  const opened = log.find((l) => l.startsWith('browser '));
  assert.ok(opened, `no address opened: ${log.join(' | ')}`);
  const url = new URL(opened.slice('browser '.length));
  assert.equal(url.protocol, 'https:');
  for (const key of ['perfil', 'origen', 'event', 'utm_source', 'utm_medium']) assert.ok(url.searchParams.has(key), key);
});
