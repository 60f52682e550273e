// The Autopilot panel: the form draft kept across a reload, the warning of an
// incomplete form, and a run against the development cloud's agent on a
// private X screen, in which the agent asks for the user, the dialog answers
// "continue" and the run's result fills the panel.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

const DRAFT_KEY = 'korvel_studio_autopilot_draft';

// A small web application for the agent to walk.
const PAGES = {
  '/': `<!doctype html><html><head><title>Demo ERP</title></head>
<body style="margin:40px;font:16px sans-serif">
<h1>Demo ERP</h1>
<p><input id="user" placeholder="Usuario" style="width:300px;height:30px"></p>
<button style="width:200px;height:40px">Entrar</button>
</body></html>`,
};

let studio;
let site;
let siteUrl;
before(async () => {
  site = createServer((req, res) => {
    const body = PAGES[new URL(req.url, 'http://x').pathname];
    res.writeHead(body ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(body || 'no encontrado');
  });
  await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
  siteUrl = `http://127.0.0.1:${site.address().port}/`;
  studio = await startStudio({ display: true });
});
after(async () => {
  await studio?.stop();
  await new Promise((resolve) => site?.close(resolve));
});

// Whether the newest project's screen capture has written frames.
function captureStarted() {
  const root = join(studio.info.home, 'Videos', 'KORVEL Studio');
  try {
    const newest = readdirSync(root).sort().pop();
    if (!newest) return false;
    const dir = join(root, newest);
    return readdirSync(dir).some((f) => f.startsWith('capture_seg') && statSync(join(dir, f)).size > 0);
  } catch {
    return false;
  }
}

async function ensureConnected() {
  const connected = await studio.page.$eval('#connected-card', (el) => !el.hidden);
  if (!connected) await studio.connectWithDemoCode();
}

async function form() {
  const { page } = studio;
  return {
    url: await page.inputValue('#autopilot-url'),
    goal: await page.inputValue('#autopilot-goal'),
    lang: await page.inputValue('#autopilot-lang'),
    tone: await page.inputValue('#autopilot-tone'),
    maxSteps: await page.inputValue('#autopilot-max-steps'),
  };
}

test('the form draft is kept in local storage on every change and survives a reload', async () => {
  const { page } = studio;
  await studio.openPanel('autopilot');
  assert.deepEqual(await form(), { url: '', goal: '', lang: 'es', tone: 'didactico', maxSteps: '15' });
  await page.fill('#autopilot-url', 'https://erp.ejemplo.test/ventas');
  await page.fill('#autopilot-goal', 'Crear una factura <nueva> & enviarla');
  await page.selectOption('#autopilot-lang', 'en');
  await page.selectOption('#autopilot-tone', 'cercano');
  await page.selectOption('#autopilot-max-steps', '25');
  const stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)), DRAFT_KEY);
  const expected = {
    url: 'https://erp.ejemplo.test/ventas',
    goal: 'Crear una factura <nueva> & enviarla',
    lang: 'en',
    tone: 'cercano',
    maxSteps: '25',
  };
  assert.deepEqual(stored, expected);

  await page.reload();
  await page.waitForSelector('body[data-loaded="true"]', { timeout: 30000 });
  await studio.openPanel('autopilot');
  assert.deepEqual(await form(), expected);

  // A draft the page cannot read is ignored.
  await page.evaluate((k) => localStorage.setItem(k, '{no es json'), DRAFT_KEY);
  await page.reload();
  await page.waitForSelector('body[data-loaded="true"]', { timeout: 30000 });
  await studio.openPanel('autopilot');
  assert.deepEqual(await form(), { url: '', goal: '', lang: 'es', tone: 'didactico', maxSteps: '15' });
});

test('starting without an address or a goal warns and starts nothing', async () => {
  const { page } = studio;
  await ensureConnected();
  await studio.openPanel('autopilot');
  assert.equal(await page.isDisabled('#btn-autopilot-start'), false);
  await page.fill('#autopilot-url', siteUrl);
  await page.fill('#autopilot-goal', '   ');
  await page.click('#btn-autopilot-start');
  assert.equal(
    await studio.toast('warning', 'Indica la URL'),
    'Indica la URL de la plataforma y el objetivo del tutorial antes de iniciar.',
  );
  assert.equal(await studio.call('E2ECallCount', 'StartAutopilot'), 0);
});

test('an address off the web is refused with its reason: no browser, no recording, nothing sent', async () => {
  const { page } = studio;
  await ensureConnected();
  await studio.openPanel('autopilot');
  const root = join(studio.info.home, 'Videos', 'KORVEL Studio');
  const foldersBefore = (() => {
    try {
      return readdirSync(root).length;
    } catch {
      return 0;
    }
  })();
  const calls = await studio.call('E2ECallCount', 'StartAutopilot');
  await page.fill('#autopilot-url', 'file:///etc/passwd');
  await page.fill('#autopilot-goal', 'leer el archivo');
  await page.click('#btn-autopilot-start');
  const refused =
    'el Piloto Automático solo abre direcciones web que empiezan por http:// o https://, no file:///etc/passwd';
  assert.equal(await studio.toast('error', 'el Piloto Automático solo abre'), refused);
  assert.equal(await page.textContent('#autopilot-output'), refused);
  assert.equal(await studio.call('E2ECallCount', 'StartAutopilot'), calls + 1);
  let foldersAfter = 0;
  try {
    foldersAfter = readdirSync(root).length;
  } catch {}
  assert.equal(foldersAfter, foldersBefore, 'a refused start leaves no project folder');
});

test('a run asks for the user, continues on "▶ Ya terminé, continuar" and fills the result', async () => {
  const { page } = studio;
  await ensureConnected();
  // The recording has frames before the agent's first answer pauses it.
  await fetch(`${studio.info.cloud}/dev/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ path: '/api/studio/agent/step', status: 0, count: 1, delay_ms: 1500 }),
  });
  await studio.openPanel('autopilot');
  await page.fill('#autopilot-url', siteUrl);
  await page.fill('#autopilot-goal', 'Hacer login en el ERP de prueba');
  await page.selectOption('#autopilot-max-steps', '8');
  const sent = page
    .waitForRequest((r) => r.url().endsWith('/bridge/call/StartAutopilot'))
    .then((r) => JSON.parse(r.postData()));
  await page.click('#btn-autopilot-start');
  const [req] = await sent;
  assert.deepEqual(req, {
    url: siteUrl,
    goal: 'Hacer login en el ERP de prueba',
    language: 'es',
    tone: 'didactico',
    max_steps: 8,
    confirm_destructive: true,
    save_recipe: true,
  });
  // The overlay offers to stop the run.
  await page.waitForSelector('#loading-overlay:not([hidden])');
  assert.equal(await page.isVisible('#loading-cancel'), true);

  await page.waitForSelector('#intervention:not([hidden])', { timeout: 90000 });
  assert.ok((await page.textContent('#intervention-title')).length > 0);
  assert.equal(
    await page.textContent('#intervention-text'),
    'Inicia sesión en la plataforma en la ventana del navegador y pulsa «Continuar Piloto Automático».',
  );
  await page.click('#intervention-continue');
  assert.equal(await page.isHidden('#intervention'), true);

  await page.waitForFunction(() => document.getElementById('autopilot-output').textContent.startsWith('Estado:'), null, {
    timeout: 180000,
  });
  assert.equal(await studio.call('E2ECallCount', 'ContinueAutopilot'), 1);
  assert.equal(await studio.call('E2ECallCount', 'StopAutopilot'), 0);
  const lines = (await page.textContent('#autopilot-output')).split('\n');
  assert.match(lines[0], /^Estado: \S/);
  assert.match(lines[1], /^Pasos ejecutados: \d+ · Duración: \d+\.\d s$/);
  assert.match(lines[2], /^Video HD: .*raw_capture\.mp4$/);
  assert.match(lines[3], /^Receta guardada: .*recipe\.json$/);
  assert.match(
    await studio.toast('success', 'Piloto Automático completado'),
    /^Piloto Automático completado \(\d+ pasos\)\. Revisa el video antes de generar la narración\.$/,
  );
  assert.equal(await page.isVisible('#autopilot-result'), true);
  assert.match(await page.textContent('#autopilot-duration'), /^\d+\.\d s$/);
  assert.match(await page.textContent('#autopilot-raw-size'), /^\d+\.\d MB$/);
  // The run is the selected project, listed among the saved runs.
  assert.equal(await page.textContent('.nav-item[data-panel="autopilot"] .nav-badge'), '✓');
  await page.waitForSelector('#autopilot-projects .project-card.selected');
  // The run's last progress event may land just after its answer; the overlay
  // is then hidden again shortly after.
  await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 5000 });
});

test('"■ Detener generación" stops a run through StopAutopilot and keeps what was recorded', async () => {
  const { page } = studio;
  await ensureConnected();
  // The agent takes its time, so the stop arrives in the middle of the run.
  await fetch(`${studio.info.cloud}/dev/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ path: '/api/studio/agent/step', status: 0, count: 1, delay_ms: 8000 }),
  });
  await studio.openPanel('autopilot');
  await page.fill('#autopilot-url', siteUrl);
  await page.fill('#autopilot-goal', 'Recorrer el ERP de prueba');
  await page.click('#btn-autopilot-start');
  await page.waitForSelector('#loading-cancel:not([hidden])');
  // Stopped once the browser runs, the agent is thinking and the recording
  // has frames; progress of the run kept the stop button.
  await fetch(`${studio.info.cloud}/dev/requests`, { method: 'DELETE' });
  for (let i = 0; i < 600; i++) {
    const log = await fetch(`${studio.info.cloud}/dev/requests`).then((r) => r.json());
    if (JSON.stringify(log).includes('/api/studio/agent/step')) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  for (let i = 0; i < 300 && !captureStarted(); i++) await new Promise((resolve) => setTimeout(resolve, 100));
  // The run's progress event comes on its own stream: wait for it to replace the first title.
  await page.waitForFunction(
    () => document.getElementById('loading-title').textContent !== 'Iniciando Piloto Automático IA...',
    null,
    { timeout: 30000 },
  );
  assert.equal(await page.isVisible('#loading-cancel'), true);
  await page.click('#loading-cancel');
  assert.equal(
    await studio.toast('info', 'Deteniendo'),
    'Deteniendo Piloto Automático y guardando lo grabado hasta ahora...',
  );
  await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 120000 });
  assert.equal(await studio.call('E2ECallCount', 'StopAutopilot'), 1);
  // What was recorded until the stop is the run's result.
  const lines = (await page.textContent('#autopilot-output')).split('\n');
  assert.match(lines[0], /^Estado: \S/);
  assert.match(lines[2], /^Video HD: .*raw_capture\.mp4$/);
  assert.equal(await page.isVisible('#autopilot-result'), true);
  // The run's script reaches the script panel even when it has no steps yet.
  const root = join(studio.info.home, 'Videos', 'KORVEL Studio');
  const saved = JSON.parse(readFileSync(join(root, readdirSync(root).sort().pop(), 'script.json'), 'utf8'));
  assert.ok(saved.title);
  assert.equal(await page.inputValue('#script-title'), saved.title);
  assert.equal(await page.inputValue('#script-tags'), (saved.tags || []).join(', '));
});
