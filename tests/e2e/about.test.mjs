// "Acerca de / Copiar diagnóstico": the dialog shows the studio's version,
// the programs it runs and its last job lines, never the cloud token, and its
// button copies the text; the FFmpeg hint stays hidden while FFmpeg is there.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio();
  await studio.connectWithDemoCode();
});
after(async () => {
  await studio?.stop();
});

test('the diagnostics name the version, the tools and the last jobs, and never the token', async () => {
  const { page } = studio;
  assert.equal(await page.isHidden('#about'), true);
  assert.equal(await page.isHidden('#status-ffmpeg-hint'), true);
  assert.equal(await page.isHidden('#home-ffmpeg-hint'), true);
  await page.click('#btn-about');
  await page.waitForSelector('#about:not([hidden])');
  const text = await page.inputValue('#about-text');
  const lines = text.split('\n');
  assert.match(lines[0], /^KORVEL Studio \d+\.\d+\.\d+$/);
  assert.match(text, /^FFmpeg: \/\S+ \(ffmpeg version /m);
  assert.match(text, /^FFprobe: \/\S+ /m);
  assert.match(text, /^Nube: http:\/\/127\.0\.0\.1:\d+$/m);
  assert.match(text, /^ {2}ConnectWithCode: termina \([\d.]+ s\)$/m);
  // The development cloud's tokens begin so.
  assert.doesNotMatch(text, /krv_dev_/);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'about-copy');

  await page.click('#about-copy');
  // Headless Chromium may refuse the clipboard: then the page says how to copy by hand.
  const said = page.locator('#toasts .toast', { hasText: /Diagnóstico copiado|No se pudo copiar/ });
  await said.first().waitFor({ timeout: 10000 });

  // Escape closes it and gives the focus back to the link.
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('#about'), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-about');
});
