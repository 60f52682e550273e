// A newcomer's first start and the next one: the boxes start as the README
// says (click log, burned subtitles, highlight and zoom off), a hint beside
// «Iniciar grabación» and beside the render button says what that means, and
// the choices the user makes come back when the page starts again.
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

const checked = (id) => studio.page.isChecked(`#${id}`);

test('the first start: everything off, and the hints point at the boxes that matter', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  assert.equal(await checked('opt-clicks'), false);
  assert.equal(await page.isVisible('#rec-clicks-hint'), true);
  assert.match(await page.textContent('#rec-clicks-hint'), /Sin registro de clics el video no tendrá Auto-Zoom/);
  // The hint's button ticks the box in the advanced options.
  const start = await page.locator('#btn-rec-start').boundingBox();
  await page.click('#btn-enable-clicks');
  assert.equal(await checked('opt-clicks'), true);
  assert.equal(await page.isVisible('#rec-clicks-hint'), false);
  assert.deepEqual(await page.locator('#btn-rec-start').boundingBox(), start, 'the start button stays where it was');

  await studio.openPanel('publish');
  for (const id of ['opt-burn-subs', 'opt-highlight', 'opt-zoom']) assert.equal(await checked(id), false, id);
  assert.equal(
    await page.textContent('#render-hint'),
    '💡 Sin subtítulos quemados ni Auto-Zoom: marca sus casillas arriba si los quieres en el video.',
  );
  await page.check('#opt-burn-subs');
  assert.equal(await page.textContent('#render-hint'), '💡 Sin Auto-Zoom: marca su casilla arriba si lo quieres en el video.');
  await page.check('#opt-zoom');
  assert.equal(await page.isVisible('#render-hint'), false);
});

test('the choices come back at the next start', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  await page.selectOption('#record-fps', '60');
  await studio.openPanel('publish');
  await studio.afterAnswer('SavePageChoices', () => page.selectOption('#zoom-factor', '1.65'));
  const saved = await studio.call('GetPageChoices');
  assert.equal(saved['opt-clicks'], true);
  assert.equal(saved['zoom-factor'], '1.65');

  await page.reload();
  await page.waitForSelector('body[data-loaded="true"]', { timeout: 30000 });
  await studio.openPanel('record');
  assert.equal(await checked('opt-clicks'), true);
  assert.equal(await page.isVisible('#rec-clicks-hint'), false);
  assert.equal(await page.inputValue('#record-fps'), '60');
  assert.equal(await page.textContent('#record-target-label'), 'Pantalla completa · 60 FPS');
  await studio.openPanel('publish');
  assert.equal(await checked('opt-burn-subs'), true);
  assert.equal(await checked('opt-zoom'), true);
  assert.equal(await checked('opt-highlight'), false);
  assert.equal(await page.inputValue('#zoom-factor'), '1.65');
  assert.equal(await page.isEnabled('#zoom-factor'), true, 'a restored box brings its options with it');
});

test('a toast never covers a field: every field of a panel stays reachable while toasts show', async () => {
  const { page } = studio;
  for (const key of ['dubbing', 'publish', 'connect']) {
    await studio.openPanel(key);
    await page.evaluate(async () => {
      const fb = await import('/app.js');
      for (let i = 0; i < 3; i++) fb.toast(`Aviso ${i + 1} con un texto largo que ocupa su sitio en la pantalla`, 'error', 0);
    });
    // Each field the panel shows, scrolled to the bottom of the panel's area
    // (where toasts used to float), is the element under its own centre.
    const covered = await page.evaluate(() => {
      const out = [];
      const fields = [...document.querySelectorAll('#content input, #content select, #content textarea, #content button')].filter(
        (el) => el.getClientRects().length && !el.closest('[hidden]'),
      );
      for (const el of fields) {
        el.scrollIntoView({ block: 'end' });
        const r = el.getBoundingClientRect();
        const x = r.left + r.width / 2;
        const y = r.top + r.height / 2;
        const top = document.elementFromPoint(x, y);
        if (top && top.closest('#toasts')) out.push(el.id || el.className);
      }
      return out;
    });
    assert.deepEqual(covered, [], key);
    await page.evaluate(() => {
      for (const close of document.querySelectorAll('#toasts .toast-close')) close.click();
    });
  }
});
