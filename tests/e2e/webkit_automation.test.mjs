// The automation mode is for tests only: a studio started without
// --automation opens no remote inspector, even when asked to by WebKit's
// environment variable (any local process could drive the page through it),
// and --automation itself is taken only from WebKitWebDriver, never from a
// plain command line.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { startWindow, stopChild, studioBinary } from './webkit_harness.mjs';

const freePort = () =>
  new Promise((resolve) => {
    const srv = createServer().listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });

const answers = (port) =>
  new Promise((resolve) => {
    const s = connect(port, '127.0.0.1');
    s.on('connect', () => {
      s.destroy();
      resolve(true);
    });
    s.on('error', () => resolve(false));
  });

// The names (comm) of every process below `root`.
function descendantNames(root) {
  const parent = new Map();
  const name = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      name.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parent.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  for (const [pid] of parent) {
    for (let p = parent.get(pid); p; p = parent.get(p)) {
      if (p === root) {
        found.push(name.get(pid));
        break;
      }
    }
  }
  return found;
}

// Resolves once `check` answers true, checked again at each turn; rejects after `timeout`.
async function until(check, timeout, what) {
  const end = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`never happened: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

function waitForLine(child, re, timeout) {
  let out = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no line ${re}:\n${out}`)), timeout);
    child.stdout.on('data', (d) => {
      out += d;
      if (re.test(out)) {
        clearTimeout(timer);
        resolve(out);
      }
    });
  });
}

function waitForExit(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    child.on('exit', (code) => resolve(code));
  });
}

for (const [name, args, open] of [['without --automation the inspector port stays closed', [], false]]) {
  test(name, async () => {
    const home = mkdtempSync(join(tmpdir(), 'korvel-automation-'));
    const xvfb = spawn('Xvfb', ['-displayfd', '1', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
    const display = (await waitForLine(xvfb, /^\d+\s*$/m, 30000)).trim();
    const port = await freePort();
    const studio = spawn(studioBinary, args, {
      stdio: ['ignore', 'pipe', 'ignore'],
      env: {
        ...process.env,
        DISPLAY: `:${display}`,
        HOME: home,
        XDG_CONFIG_HOME: join(home, '.config'),
        XDG_RUNTIME_DIR: home,
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}`,
      },
    });
    try {
      await waitForLine(studio, /^KORVEL Studio: /m, 60000);
      // The inspector starts with the web context, before its first web
      // process: once this studio runs one, the port had its chance.
      await until(
        () => descendantNames(studio.pid).some((n) => n.startsWith('WebKitWebProces')),
        60000,
        'a web process of the studio'
      );
      if (open) await until(() => answers(port), 20000, 'the inspector port answering');
      assert.equal(await answers(port), open);
    } finally {
      // WebKit's processes may still be writing into the home while the
      // studio closes: it goes first, and whole.
      await stopChild(studio);
      await stopChild(xvfb);
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  });
}

test('--automation from a plain command line is refused and opens no inspector', async () => {
  const home = mkdtempSync(join(tmpdir(), 'korvel-automation-'));
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const display = (await waitForLine(xvfb, /^\d+\s*$/m, 30000)).trim();
  const port = await freePort();
  const studio = spawn(studioBinary, ['--automation'], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: {
      ...process.env,
      DISPLAY: `:${display}`,
      HOME: home,
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_RUNTIME_DIR: home,
      WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}`,
    },
  });
  let err = '';
  let out = '';
  studio.stderr.on('data', (d) => {
    err += d;
  });
  studio.stdout.on('data', (d) => {
    out += d;
  });
  try {
    assert.equal(await waitForExit(studio), 2);
    assert.equal(err, 'korvel-studio: --automation solo se admite cuando lo inicia WebKitWebDriver\n');
    assert.equal(out, '');
    assert.equal(await answers(port), false);
  } finally {
    await stopChild(studio);
    await stopChild(xvfb);
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
});

test('started by WebKitWebDriver with --automation the window is driven', async () => {
  const win = await startWindow();
  try {
    assert.equal(await win.run(() => document.title), 'KORVEL Studio');
  } finally {
    await win.stop();
  }
});
