// The screen capture dies under a running recording (as on a full disk or a
// lost display): the page leaves REC, says why, and shows what was kept.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { startStudio } from './harness.mjs';

let studio;
before(async () => {
  studio = await startStudio({ display: true });
});
after(async () => {
  await studio?.stop();
});

// Running processes whose command line mentions `text`.
function processesMentioning(text) {
  const pids = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      if (stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z')) continue;
      if (readFileSync(`/proc/${name}/cmdline`, 'utf8').includes(text)) pids.push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}

// Starts a recording from the panel, without countdown.
async function startFromPage({ floating }) {
  const { page } = studio;
  await studio.openPanel('record');
  await page.uncheck('#opt-countdown');
  await page.setChecked('#opt-floating', floating);
  await page.click('#btn-rec-start');
  await page.waitForFunction(() => document.getElementById('rec-pill').textContent === 'GRABANDO EN VIVO', null, {
    timeout: 30000,
  });
}

test('a capture that dies ends the REC state, shows the error and keeps the recording', async () => {
  await startFromPage({ floating: true });
  const { page } = studio;
  await page.waitForSelector('#floating-bar:not([hidden])');
  await page.waitForFunction(() => document.getElementById('float-time').textContent >= '00:00:02', null, {
    timeout: 30000,
  });

  const captures = processesMentioning(`${studio.info.home}/`).filter((pid) =>
    readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('capture_seg_001.mp4'),
  );
  assert.equal(captures.length, 1, 'one screen capture runs');
  process.kill(captures[0], 'SIGKILL');

  await page.waitForSelector('#floating-bar', { state: 'hidden', timeout: 10000 });
  assert.equal(await page.isVisible('#app-shell'), true);
  await page.waitForSelector('#record-error:not([hidden])', { timeout: 60000 });
  assert.match(await page.textContent('#record-error'), /^la grabación se detuvo: la captura de pantalla terminó \(/);
  await studio.toast('error', 'la captura de pantalla terminó');
  await page.waitForSelector('#record-result:not([hidden])', { timeout: 60000 });
  assert.equal(await page.textContent('#rec-pill'), 'Grabación detenida (lo grabado se guardó)');
  assert.equal(await page.isDisabled('#btn-rec-start'), false);
  assert.equal(await page.isDisabled('#btn-rec-stop'), true);
  assert.equal(await page.isDisabled('#btn-rec-pause'), true);
  assert.ok(parseFloat(await page.textContent('#result-duration')) >= 1, await page.textContent('#result-duration'));
  const timerAtEnd = await page.textContent('#rec-timer');
  await page.waitForTimeout(1000);
  assert.equal(await page.textContent('#rec-timer'), timerAtEnd, 'the timer stopped');
  await page.waitForSelector('#record-projects .project-card');

  // The studio agrees: nothing is recording, and a new start is not refused.
  assert.equal((await studio.call('GetStatus')).is_recording, false);
});

test('a page reloaded during a recording can still stop it', async () => {
  await startFromPage({ floating: false });
  const { page } = studio;
  await page.reload();
  await studio.openPanel('record');
  await page.waitForFunction(() => !document.getElementById('btn-rec-stop').disabled, null, { timeout: 30000 });
  assert.equal(await page.textContent('#rec-pill'), 'GRABANDO EN VIVO');
  assert.equal(await page.isDisabled('#btn-rec-start'), true);
  await page.click('#btn-rec-stop');
  await page.waitForSelector('#record-result:not([hidden])', { timeout: 120000 });
  assert.equal(await page.textContent('#rec-pill'), 'Grabación finalizada');
  assert.equal((await studio.call('GetStatus')).is_recording, false);
});
