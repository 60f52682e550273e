// Every panel of the page under axe-core (WCAG 2.1 A and AA), in the states a
// user meets on the main road: before connecting, connected with a project, a
// voiced script, an open dub, a guide on each of its tabs, the dialogs and
// toasts; hovered buttons keep their contrast, the keyboard's focus ring is
// visible on the sidebar, and a closed toast leaves the tab order.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');
const PANELS = ['home', 'connect', 'brandkit', 'record', 'autopilot', 'eduguide', 'dubbing', 'script', 'publish'];

let studio;
before(async () => {
  studio = await startStudio({ demo: true });
});
after(async () => {
  await studio?.stop();
});

// Every WCAG 2.1 A/AA violation axe finds in what shows now, as
// "rule: selector (what it says)".
async function violations(page, only = null) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ path: AXE });
  return page.evaluate(async (rules) => {
    const options = rules
      ? { runOnly: { type: 'rule', values: rules } }
      : { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } };
    const result = await window.axe.run(document, options);
    return result.violations.flatMap((v) =>
      v.nodes.map((n) => `${v.id}: ${n.target.join(' ')} (${(n.failureSummary || '').split('\n').slice(1, 2).join('').trim()})`),
    );
  }, only);
}

const found = {};
async function checkEveryPanel(stateName, panels = PANELS) {
  const { page } = studio;
  for (const key of panels) {
    await studio.openPanel(key);
    await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 60000 });
    const v = await violations(page);
    if (v.length) found[`${key} (${stateName})`] = v;
  }
}

test('axe finds no WCAG A/AA violation on any panel in any state of the main road', async () => {
  const { page } = studio;
  await checkEveryPanel('sin conectar');
  await studio.connectWithDemoCode();
  await studio.importFixtureVideo();
  await checkEveryPanel('conectado, con proyecto');

  await studio.analyzeInPage();
  await page.click('#btn-voice-all');
  await page.waitForFunction(() => document.getElementById('btn-voice-all').textContent === 'Volver a generar voz', null, {
    timeout: 120000,
  });
  await checkEveryPanel('guion con voces', ['script', 'publish']);

  // A dub open in the workspace, with its bilingual segments.
  await studio.openPanel('dubbing');
  await page.click('#dub-translate');
  await page.waitForSelector('#dub-workspace:not([hidden]) .dub-segment', { timeout: 120000 });
  await checkEveryPanel('doblaje abierto', ['dubbing']);

  // A guide, on each of its tabs.
  await studio.openPanel('eduguide');
  const [project] = await studio.call('ListProjects');
  await page.selectOption('#edu-project', project.project_dir);
  await page.click('#edu-generate');
  await page.waitForFunction(() => document.getElementById('edu-status').textContent.startsWith('¡Listo!'), null, {
    timeout: 120000,
  });
  await page.waitForSelector('#loading-overlay', { state: 'hidden' });
  let v;
  for (const tab of await page.locator('#panel-eduguide [data-edu-tab]').all()) {
    await tab.click();
    const v = await violations(page);
    if (v.length) found[`eduguide (pestaña ${await tab.getAttribute('data-edu-tab')})`] = v;
  }

  // A refresh the tenant does not answer: the connection panel says so, and
  // no longer that the session is live, until a retry gets an answer.
  await fetch(`${studio.info.cloud}/dev/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ path: '/api/studio/me', status: 503, body: '{"message":"tenant en mantenimiento"}', count: 1 }),
  });
  await studio.openPanel('connect');
  await page.click('#btn-refresh-account');
  await page.waitForSelector('#tenant-dead:not([hidden])');
  assert.doesNotMatch(await page.textContent('#connect-subtitle'), /activa y sincronizada/);
  assert.match(await page.textContent('#tenant-dead-text'), /tenant en mantenimiento/);
  assert.equal(await page.isVisible('#btn-demo-reconnect'), true, 'the demo is offered again');
  v = await violations(page);
  if (v.length) found['conexión sin respuesta'] = v;
  await page.click('#btn-retry-tenant');
  await page.waitForSelector('#tenant-dead', { state: 'hidden' });
  assert.match(await page.textContent('#connect-subtitle'), /activa y sincronizada/);

  // The shared feedback: toasts of every kind, the overlay, the dialogs.
  await page.evaluate(async () => {
    const fb = await import('/app.js');
    for (const kind of ['info', 'success', 'warning', 'error']) fb.toast(`Aviso de tipo ${kind}`, kind, 0);
    fb.showLoading('Procesando...', 'Por favor espera un momento', 40, () => {});
  });
  v = await violations(page);
  if (v.length) found['avisos y overlay'] = v;
  await page.evaluate(async () => {
    const fb = await import('/app.js');
    fb.hideLoading();
    fb.openIntervention({});
  });
  v = await violations(page);
  if (v.length) found['diálogo del Piloto Automático'] = v;
  await page.evaluate(() => {
    document.getElementById('intervention').hidden = true;
    for (const close of document.querySelectorAll('#toasts .toast-close')) close.click();
  });
  assert.deepEqual(found, {});
});

// The contrast of a hovered element's own text, as axe computes it with the
// pointer over it.
async function hoverContrast(page, selector) {
  await page.hover(selector);
  return violations(page, ['color-contrast']).then((list) => list.filter((l) => l.includes(selector.replace(/^#/, ''))));
}

test('hovered buttons of every kind keep their labels at 4.5:1', async () => {
  const { page } = studio;
  const failures = {};
  const targets = {
    script: ['#btn-add-segment', '#btn-voice-all', '#btn-script-discard', '#btn-script-continue'],
    record: ['#btn-rec-start', '#btn-import'],
    connect: ['#btn-refresh-account', '#btn-disconnect'],
  };
  for (const [panel, selectors] of Object.entries(targets)) {
    await studio.openPanel(panel);
    for (const s of selectors) {
      const f = await hoverContrast(page, s);
      if (f.length) failures[s] = f;
      // The hover really changed the colours: the check saw the hovered state.
      const hovered = await page.$eval(s, (el) => el.matches(':hover'));
      assert.equal(hovered, true, s);
    }
  }
  assert.deepEqual(failures, {});
  const filters = await page.evaluate(() =>
    [...document.styleSheets].flatMap((sheet) =>
      [...sheet.cssRules].filter((r) => /:hover/.test(r.selectorText || '') && /brightness/.test(r.cssText)).map((r) => r.cssText),
    ),
  );
  assert.deepEqual(filters, [], 'a brightness filter changes colours axe cannot see');
});

// WCAG relative luminance contrast of two CSS colours.
function contrast(a, b) {
  const parse = (c) => c.match(/[\d.]+/g).slice(0, 3).map(Number);
  const lum = (rgb) => {
    const [r, g, bl] = rgb.map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(parse(a)), lum(parse(b))].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test('the keyboard focus ring on the sidebar stands out at 3:1 or more', async () => {
  const { page } = studio;
  await studio.openPanel('home');
  await page.focus('.nav-item[data-panel="home"]');
  // Keyboard focus: Tab from the first item to the next.
  await page.keyboard.press('Tab');
  const ring = await page.evaluate(() => {
    const el = document.activeElement;
    const style = getComputedStyle(el);
    return {
      panel: el.dataset.panel,
      style: style.outlineStyle,
      width: parseFloat(style.outlineWidth),
      colour: style.outlineColor,
      background: getComputedStyle(document.querySelector('.sidebar')).backgroundColor,
    };
  });
  assert.equal(ring.panel, 'connect');
  assert.notEqual(ring.style, 'none');
  assert.ok(ring.width >= 2, JSON.stringify(ring));
  const ratio = contrast(ring.colour, ring.background);
  assert.ok(ratio >= 3, `${ring.colour} on ${ring.background} = ${ratio.toFixed(2)}:1`);
});

test('a closed toast leaves the tab order', async () => {
  const { page } = studio;
  await page.evaluate(async () => (await import('/app.js')).toast('Un aviso que se cierra', 'info', 0));
  const close = page.locator('#toasts .toast', { hasText: 'Un aviso que se cierra' }).locator('.toast-close');
  await close.focus();
  await close.press('Enter');
  const tabbable = await page.evaluate(() =>
    [...document.querySelectorAll('#toasts button')].filter((b) => b.offsetParent !== null).map((b) => b.textContent),
  );
  assert.deepEqual(tabbable, []);
  // The focus went back into the page instead of being lost with the toast.
  assert.notEqual(await page.evaluate(() => document.activeElement === document.body), true);
});
