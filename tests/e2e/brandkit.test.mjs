// The brand kit panel: syncing needs a connection, the cloud's kit fills the
// editor and its preview, saving turns the percentages back into fractions,
// a reload shows the same kit, file choices and "✕", and the render panel's
// brand box and summary and the guide's accent colour follow the saved kit.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { join } from 'node:path';
import { startStudio } from './harness.mjs';

// A 2×2 PNG picture.
const PNG_2X2 =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';

const NEEDED = ['GetBrandKit', 'SaveBrandKit', 'SyncBrandKitFromCloud', 'SelectBrandFile'];

let studio;
let missing = [];
before(async () => {
  studio = await startStudio();
  missing = await studio.missing(...NEEDED);
});
after(async () => {
  await studio?.stop();
});

function skipWhenMissing(t) {
  if (!missing.length) return false;
  t.skip(`pending: ${missing.join(', ')} not in the studio's method table yet`);
  return true;
}

// What the editor and its preview card show.
async function editor() {
  return studio.page.evaluate(() => {
    const v = (id) => document.getElementById(id).value;
    const text = (id) => document.getElementById(id).textContent;
    const style = (id) => getComputedStyle(document.getElementById(id));
    const logo = document.getElementById('brand-preview-logo');
    return {
      enabled: document.getElementById('brand-enabled').checked,
      name: v('brand-name'),
      tagline: v('brand-tagline'),
      colours: [v('brand-primary'), v('brand-secondary'), v('brand-text')],
      hex: [text('brand-primary-hex'), text('brand-secondary-hex'), text('brand-text-hex')],
      logo: v('brand-logo'),
      position: v('brand-wm-position'),
      opacity: [v('brand-wm-opacity'), text('brand-wm-opacity-value')],
      scale: [v('brand-wm-scale'), text('brand-wm-scale-value')],
      intro: [document.getElementById('brand-intro').checked, v('brand-intro-duration')],
      outro: [document.getElementById('brand-outro').checked, v('brand-outro-duration')],
      preview: {
        background: style('brand-preview').backgroundColor,
        color: style('brand-preview').color,
        top: style('brand-preview-top').backgroundColor,
        bottom: style('brand-preview-bottom').backgroundColor,
        name: text('brand-preview-name'),
        tagline: text('brand-preview-tagline'),
        logoShown: !logo.hidden && logo.complete && logo.naturalWidth > 0,
      },
    };
  });
}

test('before connecting: the default kit with its fall-backs, and syncing asks for the connection', async (t) => {
  if (skipWhenMissing(t)) return;
  const { page } = studio;
  await studio.openPanel('brandkit');
  const shown = await editor();
  assert.deepEqual(shown.colours, ['#2563eb', '#0f172a', '#f8fafc']);
  assert.deepEqual(shown.hex, ['#2563eb', '#0f172a', '#f8fafc']);
  assert.equal(shown.position, 'top-right');
  // 78% lies between two steps of the slider: shown, and saved, as 78%.
  assert.deepEqual(shown.opacity, ['80', '78%']);
  assert.deepEqual(shown.scale, ['10', '10%']);
  assert.deepEqual(shown.intro, [false, '2.5']);
  assert.deepEqual(shown.outro, [false, '3']);
  assert.equal(shown.preview.name, 'KORVEL Studio');
  assert.equal(shown.preview.tagline, 'Tutorial oficial');
  assert.equal(shown.preview.background, 'rgb(15, 23, 42)');
  assert.equal(shown.preview.top, 'rgb(37, 99, 235)');

  const sent = page
    .waitForRequest((r) => r.url().endsWith('/bridge/call/SaveBrandKit'))
    .then((r) => JSON.parse(r.postData()));
  await page.click('#btn-brand-save');
  const [kit] = await sent;
  assert.equal(kit.watermark_opacity, 0.78);
  assert.equal(kit.watermark_scale, 0.1);
  await studio.toast('success', 'guardado');

  await page.click('#btn-brand-sync');
  assert.equal(
    await studio.toast('warning', 'Conecta tu tenant'),
    'Conecta tu tenant de KORVEL Cloud primero en el Paso 1.',
  );
  assert.equal(await studio.call('E2ECallCount', 'SyncBrandKitFromCloud'), 0);
});

test('logo and clip choices fill their fields, a cancelled dialog keeps them, "✕" empties them', async (t) => {
  if (skipWhenMissing(t)) return;
  const { page } = studio;
  await studio.openPanel('brandkit');
  // A logo picked by the user is copied where the page can show it.
  const picked = join(studio.info.home, 'fixtures', 'Mi Logo.PNG');
  writeFileSync(picked, Buffer.from(PNG_2X2, 'base64'));
  await studio.call('E2EQueueDialogAnswer', picked);
  await page.click('#brandkit-body [data-brand-file="logo"]');
  await page.waitForFunction(() => /\/logo-[0-9a-f]{16}\.png$/.test(document.getElementById('brand-logo').value));
  const copy = await page.inputValue('#brand-logo');
  assert.ok(copy.startsWith(join(studio.info.home, '.config')), copy);
  assert.deepEqual(readFileSync(copy), readFileSync(picked));
  await page.waitForFunction(() => {
    const logo = document.getElementById('brand-preview-logo');
    return !logo.hidden && logo.complete && logo.naturalWidth === 2;
  });
  // A file that cannot be read is an error, and the field keeps its logo.
  await studio.call('E2EQueueDialogAnswer', '/srv/marca/no-existe.png');
  await page.click('#brandkit-body [data-brand-file="logo"]');
  await studio.toast('error', 'no se pudo leer el logo elegido');
  assert.equal(await page.inputValue('#brand-logo'), copy);
  await studio.call('E2EQueueDialogAnswer', '/srv/marca/intro.mp4');
  await page.click('#brandkit-body [data-brand-file="intro"]');
  await page.waitForFunction(() => document.getElementById('brand-intro-video').value === '/srv/marca/intro.mp4');
  // Nothing queued: the dialog is cancelled and the field keeps its file,
  // looked at once the page has handled the cancelled answer.
  await studio.afterAnswer('SelectBrandFile', () => page.click('#brandkit-body [data-brand-file="intro"]'));
  assert.equal(await page.inputValue('#brand-intro-video'), '/srv/marca/intro.mp4');
  const log = (await studio.call('E2EWindowLog')).filter((e) => e.startsWith('dialog '));
  assert.deepEqual(log, [
    'dialog Seleccionar logo de marca | Imágenes (*.png, *.jpg, *.jpeg, *.webp) | *.png;*.jpg;*.jpeg;*.webp',
    'dialog Seleccionar logo de marca | Imágenes (*.png, *.jpg, *.jpeg, *.webp) | *.png;*.jpg;*.jpeg;*.webp',
    'dialog Seleccionar video de INTRO | Videos (*.mp4, *.mov, *.mkv) | *.mp4;*.mov;*.mkv',
    'dialog Seleccionar video de INTRO | Videos (*.mp4, *.mov, *.mkv) | *.mp4;*.mov;*.mkv',
  ]);
  await page.click('#brandkit-body [data-brand-clear="brand-logo"]');
  await page.click('#brandkit-body [data-brand-clear="brand-intro-video"]');
  assert.equal(await page.inputValue('#brand-logo'), '');
  assert.equal(await page.inputValue('#brand-intro-video'), '');
});

test('synced from the cloud, saved with fractions, the same after a reload; the render panel follows', async (t) => {
  if (skipWhenMissing(t)) return;
  const { page } = studio;
  await studio.connectWithDemoCode();
  await studio.openPanel('brandkit');
  await page.click('#btn-brand-sync');
  assert.equal(await studio.toast('success', 'sincronizado'), 'Kit de Marca sincronizado desde KORVEL Cloud.');
  await page.waitForFunction(() => {
    const logo = document.getElementById('brand-preview-logo');
    return !logo.hidden && logo.complete && logo.naturalWidth > 0;
  });
  const synced = await editor();
  assert.equal(synced.name, 'KORVEL Demo');
  assert.equal(synced.tagline, 'Tutoriales que enseñan');
  assert.deepEqual(synced.colours, ['#7c3aed', '#111827', '#f9fafb']);
  assert.deepEqual(synced.hex, ['#7c3aed', '#111827', '#f9fafb']);
  assert.match(synced.logo, /tenant_logo\.png$/);
  assert.deepEqual(synced.preview, {
    background: 'rgb(17, 24, 39)',
    color: 'rgb(249, 250, 251)',
    top: 'rgb(124, 58, 237)',
    bottom: 'rgb(124, 58, 237)',
    name: 'KORVEL Demo',
    tagline: 'Tutoriales que enseñan',
    logoShown: true,
  });

  // The guide's accent colour takes the brand's primary colour.
  assert.equal(await page.inputValue('#edu-accent'), '#7c3aed');
  assert.equal(await page.textContent('#edu-accent-hex'), '#7c3aed');

  // Edit, then save: percentages go back as fractions.
  await page.check('#brand-enabled');
  await page.check('#brand-outro');
  await page.fill('#brand-outro-duration', '4.5');
  await page.selectOption('#brand-wm-position', 'bottom-left');
  for (const [id, value] of [
    ['brand-wm-opacity', '60'],
    ['brand-wm-scale', '15'],
  ]) {
    await page.$eval(
      `#${id}`,
      (el, v) => {
        el.value = v;
        el.dispatchEvent(new Event('input', { bubbles: true }));
      },
      value,
    );
  }
  assert.equal(await page.textContent('#brand-wm-opacity-value'), '60%');
  const sent = page
    .waitForRequest((r) => r.url().endsWith('/bridge/call/SaveBrandKit'))
    .then((r) => JSON.parse(r.postData()));
  // The first case's "guardado" toast may still show: wait for this save's answer.
  await studio.afterAnswer('SaveBrandKit', () => page.click('#btn-brand-save'));
  const [kit] = await sent;
  assert.equal(kit.watermark_opacity, 0.6);
  assert.equal(kit.watermark_scale, 0.15);
  assert.equal(kit.watermark_position, 'bottom-left');
  assert.equal(kit.outro_enabled, true);
  assert.equal(kit.outro_duration_sec, 4.5);
  assert.equal(kit.enabled, true);
  assert.equal(await studio.toast('success', 'guardado'), 'Kit de Marca guardado correctamente.');
  const stored = await studio.call('GetBrandKit');
  assert.equal(stored.watermark_opacity, 0.6);
  assert.equal(stored.watermark_scale, 0.15);
  assert.equal(stored.primary_color, '#7c3aed');
  assert.equal(stored.synced_from_cloud, true);

  // The render panel's brand box is ticked by the enabled kit, with its summary.
  assert.equal(await page.isChecked('#opt-brand'), true);
  assert.equal(await page.textContent('#brand-summary'), 'KORVEL Demo · Activo: Marca de agua, Outro');

  const before = await editor();
  await page.reload();
  await page.waitForSelector('body[data-loaded="true"]', { timeout: 30000 });
  await studio.openPanel('brandkit');
  await page.waitForFunction(() => {
    const logo = document.getElementById('brand-preview-logo');
    return !logo.hidden && logo.complete && logo.naturalWidth > 0;
  });
  assert.deepEqual(await editor(), before);
  assert.deepEqual(before.opacity, ['60', '60%']);
  assert.deepEqual(before.scale, ['15', '15%']);
  assert.deepEqual(before.outro, [true, '4.5']);
  assert.equal(await page.isChecked('#opt-brand'), true);
});

test('a kit with nothing switched on asks for an intro, outro or logo', async (t) => {
  if (skipWhenMissing(t)) return;
  const { page } = studio;
  await studio.openPanel('brandkit');
  await page.uncheck('#brand-outro');
  await page.uncheck('#brand-watermark');
  await page.fill('#brand-name', '');
  await page.click('#btn-brand-save');
  await page.waitForFunction(
    () => document.getElementById('brand-summary').textContent.includes('Activa Intro'),
    null,
    { timeout: 30000 },
  );
  assert.equal(await page.textContent('#brand-summary'), 'Sin nombre · Activa Intro, Outro o Logo en Kit de Marca.');
  // An empty name shows the studio's own on the card.
  assert.equal(await page.textContent('#brand-preview-name'), 'KORVEL Studio');
});
