// Starts the studio under test (korvel-e2e-studio) and the system Chromium
// with the studio page open, and offers the small helpers the tests share.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));

function studioBinary() {
  if (process.env.KORVEL_E2E_STUDIO) return process.env.KORVEL_E2E_STUDIO;
  return join(here, '..', '..', 'build', 'tests', 'e2e', 'korvel-e2e-studio');
}

// Runs the studio until it prints its test information and launch address.
function startProcess(args) {
  const binary = studioBinary();
  if (!existsSync(binary)) throw new Error(`studio under test not built: ${binary}`);
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => {
    err += d;
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the studio did not start:\n${out}\n${err}`)), 60000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the studio ended with ${code}:\n${out}\n${err}`));
    });
    child.stdout.on('data', (d) => {
      out += d;
      const info = out.match(/^E2E (\{.*\})$/m);
      const launch = out.match(/^KORVEL Studio: (\S+)$/m);
      if (info && launch) {
        clearTimeout(timer);
        child.removeAllListeners('exit');
        resolve({ child, info: JSON.parse(info[1]), launch: launch[1], stderr: () => err });
      }
    });
  });
}

export async function startStudio({ display = false, demo = false } = {}) {
  const proc = await startProcess([...(display ? ['--display'] : []), ...(demo ? ['--demo'] : [])]);
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const page = await browser.newPage({ viewport: { width: 1180, height: 760 } });
  const consoleErrors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') consoleErrors.push(m.text());
  });
  // Uncaught errors of the page fail the test file when the studio stops.
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  // Every toast the page shows, kept after it goes: a busy machine may look
  // later than a toast's few seconds on screen.
  await page.addInitScript(() => {
    window.__shownToasts = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node.nodeType !== 1 || !node.classList.contains('toast')) continue;
          const text = node.querySelector('.toast-text')?.textContent ?? '';
          window.__shownToasts.push({ kind: node.dataset.kind, text, seen: false });
        }
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(proc.launch);
  await page.waitForSelector('body[data-loaded="true"]', { timeout: 30000 });

  const studio = {
    info: proc.info,
    page,
    consoleErrors,
    // Calls a bound method (or a test control) from the page, as the page would.
    async call(method, ...args) {
      const envelope = await page.evaluate(
        async ([m, a]) => {
          // The page's own fetch, so calls made from the test are not taken
          // for the page's (see afterAnswer).
          const send = window.__e2eFetch || fetch;
          const res = await send(`/bridge/call/${m}`, {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify(a),
          });
          return res.json();
        },
        [method, args],
      );
      if ('error' in envelope) throw new Error(envelope.error);
      return envelope.result;
    },
    async methods() {
      return page.evaluate(() => fetch('/bridge/methods').then((r) => r.json()));
    },
    async openPanel(key) {
      await page.click(`.nav-item[data-panel="${key}"]`);
      await page.waitForSelector(`#panel-${key}:not([hidden])`);
    },
    // Runs `action`, then waits until the page has received the answer of a
    // call of `method` made meanwhile, has run the code awaiting it, and has
    // no other bridge call under way (one started by that code included).
    // For checks whose expected state may already show before the page has
    // handled the answer: a kept value, a cancelled dialog, a count.
    async afterAnswer(method, action, { timeout = 60000 } = {}) {
      const before = await page.evaluate((m) => {
        if (!window.__e2eAnswered) {
          window.__e2eAnswered = {};
          window.__e2ePending = 0;
          const plain = window.fetch.bind(window);
          window.__e2eFetch = plain;
          window.fetch = async (input, init) => {
            const url = typeof input === 'string' ? input : input.url;
            const match = /\/bridge\/call\/([^/?#]+)$/.exec(url);
            if (!match) return plain(input, init);
            const name = decodeURIComponent(match[1]);
            window.__e2ePending += 1;
            let done = false;
            // Counted in a task of its own: by then the code awaiting the
            // answer has run up to its next await.
            const finish = () => {
              if (done) return;
              done = true;
              setTimeout(() => {
                window.__e2ePending -= 1;
                window.__e2eAnswered[name] = (window.__e2eAnswered[name] || 0) + 1;
              }, 0);
            };
            let res;
            try {
              res = await plain(input, init);
            } catch (err) {
              finish();
              throw err;
            }
            for (const read of ['json', 'text']) {
              const original = res[read].bind(res);
              res[read] = () => original().finally(finish);
            }
            return res;
          };
        }
        return window.__e2eAnswered[m] || 0;
      }, method);
      await action();
      await page.waitForFunction(
        ([m, n]) => (window.__e2eAnswered[m] || 0) > n && window.__e2ePending === 0,
        [method, before],
        { timeout },
      );
    },
    // The text of the newest toast of a kind, waiting for it to appear.
    // The text of the oldest toast of `kind` containing `containing` not yet
    // taken by an earlier call, waiting for it to be shown (it may be gone already).
    async toast(kind, containing) {
      const found = await page.waitForFunction(
        ([k, c]) => {
          const t = window.__shownToasts.find((x) => !x.seen && x.kind === k && x.text.includes(c));
          if (!t) return null;
          t.seen = true;
          return t.text;
        },
        [kind, containing],
        { timeout: 30000 },
      );
      return found.jsonValue();
    },
    async connectWithDemoCode() {
      await studio.openPanel('connect');
      await page.click('#mode-code');
      await page.fill('#connect-code', 'KRV-DEMO-2026-0001');
      await page.$eval('#form-code details', (d) => {
        d.open = true;
      });
      await page.fill('#connect-server', proc.info.cloud);
      await page.click('#btn-connect-code');
      await page.waitForSelector('#connected-card:not([hidden])', { timeout: 30000 });
    },
    async importFixtureVideo() {
      const known = (await studio.call('ListProjects')).map((p) => p.project_dir);
      await studio.call('E2EQueueDialogAnswer', proc.info.video);
      await studio.openPanel('record');
      await page.click('#btn-import');
      // The new project's card selected: a card selected before does not count.
      await page.waitForFunction(
        (dirs) =>
          [...document.querySelectorAll('#record-projects .project-card.selected')].some((c) => !dirs.includes(c.dataset.dir)),
        known,
        { timeout: 60000 },
      );
      // The import's last progress event may land after its answer and show
      // the overlay again for a moment: wait until that event has shown and
      // the overlay is hidden.
      await page.waitForFunction(
        () =>
          document.getElementById('loading-title').textContent === '¡Video importado!' &&
          document.getElementById('loading-overlay').hidden,
        null,
        { timeout: 30000 },
      );
    },
    // The script of the open project, made by the cloud's analysis from the script panel.
    async analyzeInPage() {
      await studio.openPanel('script');
      await page.click('#btn-analyze');
      await page.waitForSelector('#segments .segment-card', { timeout: 120000 });
      await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 30000 });
    },
    // Voices every step from the script panel and waits until each says so.
    async voiceAllInPage() {
      await page.click('#btn-voice-all');
      await page.waitForFunction(
        () => {
          const badges = [...document.querySelectorAll('#segments .voice-badge')];
          return badges.length > 0 && badges.every((b) => b.textContent.startsWith('Voz lista'));
        },
        null,
        { timeout: 120000 },
      );
      await page.waitForSelector('#loading-overlay', { state: 'hidden', timeout: 30000 });
    },
    async stop() {
      if (process.env.KORVEL_E2E_SHOW_CONSOLE) console.log(consoleErrors.join('\n'));
      await browser.close().catch(() => {});
      await new Promise((resolve) => {
        if (proc.child.exitCode !== null) return resolve();
        proc.child.on('exit', resolve);
        proc.child.kill('SIGTERM');
      });
      if (pageErrors.length) throw new Error(`uncaught errors in the page:\n${pageErrors.join('\n')}`);
    },
  };
  return studio;
}
