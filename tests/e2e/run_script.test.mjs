// scripts/run.sh as a new user runs it, with nothing connected: it starts the
// development cloud, the studio offers it in the connection panel, one click
// connects, and stopping the script stops the studio and the cloud. On the
// second day the saved session is yesterday's demo: the script starts a new
// development cloud and one click reconnects to it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
// The build folder holding the studio under test (build/tests/e2e/korvel-e2e-studio).
const build = process.env.KORVEL_E2E_STUDIO ? resolve(dirname(process.env.KORVEL_E2E_STUDIO), '..', '..') : join(repo, 'build');

function startRunScript(home) {
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_RUNTIME_DIR: home, KORVEL_BUILD_DIR: build };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn('bash', [join(repo, 'scripts', 'run.sh'), '--no-build'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stderr.on('data', (d) => {
    out += d;
  });
  return new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`run.sh did not start the studio:\n${out}`)), 60000);
    child.on('exit', (code) => fail(new Error(`run.sh ended with ${code}:\n${out}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const cloud = out.match(/^run\.sh: nube de desarrollo en (http:\/\/127\.0\.0\.1:\d+) /m);
      const launch = out.match(/^KORVEL Studio: (\S+)$/m);
      if (cloud && launch) {
        clearTimeout(timer);
        child.removeAllListeners('exit');
        ok({ child, cloud: cloud[1], launch: launch[1], output: () => out });
      }
    });
  });
}

async function withPage(run, fn) {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  try {
    const page = await browser.newPage({ viewport: { width: 1180, height: 760 } });
    await page.goto(run.launch);
    await page.waitForSelector('body[data-loaded="true"]', { timeout: 30000 });
    await page.click('.nav-item[data-panel="connect"]');
    await fn(page);
  } finally {
    await browser.close();
  }
}

// Stopping the script ends the studio (a normal close) and then the cloud.
async function stopRunScript(run) {
  const code = await new Promise((ok) => {
    run.child.on('exit', (c) => ok(c));
    run.child.kill('SIGTERM');
  });
  assert.equal(code, 0, run.output());
  await assert.rejects(fetch(`${run.cloud}/api/studio/me`), 'the development cloud still answers after the studio ended');
}

const home = mkdtempSync(join(tmpdir(), 'korvel-runsh-'));

test('run.sh with no tenant: one click on the demo button connects to the development cloud it started', async () => {
  const run = await startRunScript(home);
  await withPage(run, async (page) => {
    await page.waitForSelector('#demo-card:not([hidden])');
    assert.equal(await page.textContent('#demo-cloud-url'), run.cloud);
    await page.click('#btn-demo-connect');
    await page.waitForSelector('#connected-card:not([hidden])', { timeout: 30000 });
    assert.equal(await page.textContent('#connected-tenant'), 'KORVEL Demo');
    assert.equal(await page.textContent('#connected-url'), run.cloud);
    const me = await (await fetch(`${run.cloud}/api/studio/me`)).status;
    assert.equal(me, 401, 'the development cloud answers while the studio runs');
  });
  await stopRunScript(run);
});

test('run.sh on the second day: the saved demo session is dead, and one click reconnects to the new development cloud', async () => {
  const run = await startRunScript(home);
  assert.match(run.output(), /^run\.sh: la sesión guardada \(http:\/\/127\.0\.0\.1:\d+\) no responde/m);
  await withPage(run, async (page) => {
    await page.waitForSelector('#tenant-dead:not([hidden])', { timeout: 30000 });
    const subtitle = await page.textContent('#connect-subtitle');
    assert.doesNotMatch(subtitle, /activa y sincronizada/);
    assert.match(await page.textContent('#tenant-dead-text'), /No se pudo leer tu cuenta \(el servidor no responde/);
    await page.click('#btn-demo-reconnect');
    await page.waitForSelector('#tenant-dead', { state: 'hidden', timeout: 30000 });
    assert.equal(await page.textContent('#connected-url'), run.cloud);
    assert.equal(await page.textContent('#connected-social-count'), '2');
    assert.match(await page.textContent('#connect-subtitle'), /Tu sesión está activa y sincronizada/);
  });
  await stopRunScript(run);
  rmSync(home, { recursive: true, force: true });
});
