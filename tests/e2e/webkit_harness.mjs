// Drives the real studio window (GTK + WebKitGTK, the engine users see)
// through WebKitWebDriver: a private Xvfb screen, the development cloud, and
// the studio binary started by the driver with --automation in a fresh home.
// The Playwright harness beside this one drives the same page in Chromium.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import WebDriver from 'webdriver';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = process.env.KORVEL_BUILD_DIR || join(here, '..', '..', 'build');
export const studioBinary = process.env.KORVEL_STUDIO_BIN || join(buildDir, 'korvel-studio');
const cloudBinary = process.env.KORVEL_CLOUD_BIN || join(buildDir, 'tools', 'cloud-dev', 'korvel-cloud-dev');
export const artefactDir = process.env.KORVEL_E2E_ARTEFACTS || join(buildDir, 'e2e-artefacts');
export const demoCode = 'KRV-DEMO-2026-0001';

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// Starts a program and resolves once `ready` matches what it printed.
function startUntil(cmd, args, ready, { env = process.env, timeout = 30000, stream = 'stdout' } = {}) {
  const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'], env });
  let out = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${cmd} did not start:\n${out}`)), timeout);
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${cmd} ended with ${code}:\n${out}`));
    });
    const take = (d) => {
      out += d;
      const m = out.match(ready);
      if (m) {
        clearTimeout(timer);
        child.removeAllListeners('exit');
        resolve({ child, match: m, output: () => out });
      }
    };
    child.stdout.on('data', take);
    child.stderr.on('data', stream === 'stderr' ? take : () => {});
  });
}

export function stopChild(child) {
  return new Promise((resolve) => {
    if (!child || child.exitCode !== null || child.signalCode !== null) return resolve();
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.on('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts everything and answers the session with a few helpers in the page's
// terms. `size` is the window's size, which layout checks compare at.
export async function startWindow() {
  const home = mkdtempSync(join(tmpdir(), 'korvel-webkit-'));
  const runtime = join(home, 'run');
  mkdirSync(runtime, { mode: 0o700 });
  const procs = [];
  try {
    // -displayfd answers the number of a free display.
    const xvfb = await startUntil('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], /^(\d+)\s*$/m);
    procs.push(xvfb.child);
    const display = `:${xvfb.match[1]}`;
    const cloud = await startUntil(cloudBinary, ['--port', '0'], /listening on (http:\/\/\S+)/);
    procs.push(cloud.child);
    const cloudUrl = cloud.match[1];

    const port = await freePort();
    const env = {
      ...process.env,
      DISPLAY: display,
      HOME: home,
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_RUNTIME_DIR: runtime,
      XDG_SESSION_TYPE: 'x11',
      // One software path, as on a machine without a GPU.
      LIBGL_ALWAYS_SOFTWARE: '1',
      NO_AT_BRIDGE: '1',
    };
    delete env.WAYLAND_DISPLAY;
    // The driver prints nothing when it is ready: new sessions are tried
    // until its port answers.
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env });
    procs.push(driver);
    let client;
    for (let i = 0; i < 100 && !client; i++) {
      try {
        client = await WebDriver.newSession({
          hostname: '127.0.0.1',
          port,
          logLevel: 'silent',
          connectionRetryCount: 0,
          capabilities: {
            'webkitgtk:browserOptions': { binary: studioBinary, args: ['--automation'] },
          },
        });
      } catch (e) {
        if (i === 99) throw e;
        await sleep(200);
      }
    }
    const win = makeWindow(client, { home, cloudUrl, display });
    await win.waitFor(() => document.body && document.body.dataset.loaded === 'true', [], 60000);
    win.stop = async () => {
      await client.deleteSession().catch(() => {});
      for (const p of procs.reverse()) await stopChild(p);
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    };
    return win;
  } catch (e) {
    for (const p of procs.reverse()) await stopChild(p);
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    throw e;
  }
}

function makeWindow(client, info) {
  const win = {
    ...info,
    client,
    // Runs `fn` (a function's source, with `args`) in the page.
    run(fn, ...args) {
      return client.executeScript(`return (${fn}).apply(null, arguments)`, args);
    },
    async waitFor(fn, args = [], timeout = 30000) {
      const end = Date.now() + timeout;
      let last;
      for (;;) {
        try {
          last = await win.run(fn, ...args);
          if (last) return last;
        } catch (e) {
          last = e;
        }
        if (Date.now() > end) throw new Error(`timed out waiting for ${fn}: ${last}`);
        await sleep(150);
      }
    },
    async waitVisible(selector, timeout = 30000) {
      await win.waitFor(
        (s) => {
          const el = document.querySelector(s);
          return !!el && el.getClientRects().length > 0 && !el.closest('[hidden]');
        },
        [selector],
        timeout,
      );
    },
    // Clicks as a user would: once the element shows and nothing covers it
    // (an overlay or a toast that is going away).
    async click(selector, timeout = 30000) {
      await win.waitVisible(selector, timeout);
      const end = Date.now() + timeout;
      for (;;) {
        try {
          await win.run((s) => document.querySelector(s).scrollIntoView({ block: 'nearest' }), selector);
          const el = await client.findElement('css selector', selector);
          await client.elementClick(Object.values(el)[0]);
          return;
        } catch (e) {
          if (!/not interactable|click intercepted/.test(String(e)) || Date.now() > end) throw e;
          await sleep(200);
        }
      }
    },
    // A click dispatched by the page itself, for a button whose click takes
    // the window off the screen (starting or stopping a recording): a real
    // WebDriver click waits for its mouse-up to be handled, and a window that
    // went away meanwhile never handles it (the command then hangs for minutes).
    async press(selector, timeout = 30000) {
      await win.waitVisible(selector, timeout);
      await win.waitFor((s) => !document.querySelector(s).disabled, [selector], timeout);
      await win.run((s) => document.querySelector(s).click(), selector);
    },
    async fill(selector, text) {
      const el = await client.findElement('css selector', selector);
      const id = Object.values(el)[0];
      await client.elementClear(id);
      await client.elementSendKeys(id, text);
    },
    async setChecked(selector, on) {
      const now = await win.run((s) => document.querySelector(s).checked, selector);
      if (now !== on) await win.click(selector);
    },
    text(selector) {
      return win.run((s) => document.querySelector(s)?.textContent ?? null, selector);
    },
    async openPanel(key) {
      await win.click(`.nav-item[data-panel="${key}"]`);
      await win.waitVisible(`#panel-${key}`);
    },
    // The overlay's work has ended (it may show again for a late event).
    async overlayGone(timeout = 180000) {
      await win.waitFor(() => document.getElementById('loading-overlay').hidden, [], timeout);
    },
    async toast(kind, containing, timeout = 60000) {
      return win.waitFor(
        (k, c) => {
          const t = [...document.querySelectorAll(`#toasts .toast[data-kind="${k}"] .toast-text`)].find((e) =>
            e.textContent.includes(c),
          );
          return t ? t.textContent : null;
        },
        [kind, containing],
        timeout,
      );
    },
    async connectWithDemoCode() {
      await win.openPanel('connect');
      await win.click('#mode-code');
      await win.run(() => {
        document.querySelector('#form-code details').open = true;
      });
      await win.fill('#connect-server', info.cloudUrl);
      await win.fill('#connect-code', demoCode);
      await win.click('#btn-connect-code');
      await win.waitVisible('#connected-card', 30000);
    },
    // A screenshot of the window as the X server shows it (WebKit's own
    // WebDriver screenshot waits for a frame that never comes when hardware
    // acceleration is off, as it is in the studio).
    async screenshot(name) {
      mkdirSync(artefactDir, { recursive: true });
      const file = join(artefactDir, `${name}.png`);
      const r = spawnSync('import', ['-display', info.display, '-window', 'root', file], { timeout: 30000 });
      if (r.status !== 0) throw new Error(`screenshot ${name}: ${r.stderr}`);
      return file;
    },
    // Asks for a size (the window keeps to its minimum) and waits until the
    // page has the size the window took.
    async setWindowSize(width, height) {
      const rect = await client.setWindowRect(null, null, width, height);
      await win.waitFor((w, h) => window.innerWidth === w && window.innerHeight === h, [rect.width, rect.height], 10000);
      return rect;
    },
  };
  return win;
}
