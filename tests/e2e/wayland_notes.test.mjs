// In a Wayland desktop the recording panel says beforehand what the session
// does not allow, and offers no window list to refresh; on X11 it says nothing.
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

test('the studio on X11 shows no notes and keeps the window list', async () => {
  const { page } = studio;
  await studio.openPanel('record');
  assert.equal(await page.isHidden('#record-session-notes'), true);
  assert.equal(await page.isVisible('#btn-refresh-windows'), true);
});

test('a Wayland answer shows the three notes and hides the window refresh', async () => {
  const { page } = studio;
  await page.route('**/bridge/call/GetCaptureLimits', (route) =>
    route.fulfill({
      contentType: 'application/json',
      body: JSON.stringify({
        result: { session: 'wayland', window_list: false, global_hotkeys: false, click_tracking: false },
      }),
    }),
  );
  // The panel asks once, when the page starts.
  await page.reload();
  await page.waitForSelector('body[data-loaded="true"]');
  await studio.openPanel('record');
  await page.waitForSelector('#record-session-notes li');
  const notes = await page.locator('#record-session-notes li').allTextContents();
  assert.equal(notes.length, 3);
  assert.match(notes[0], /^Este escritorio \(Wayland\) no deja ver la lista de ventanas/);
  assert.match(notes[1], /^F9 y F10 no llegan al estudio/);
  assert.match(notes[2], /el zoom automático por clics no estará disponible/);
  assert.equal(await page.isVisible('#btn-refresh-windows'), false);
});
