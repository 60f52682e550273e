// Every panel in the real studio window (WebKitGTK through WebKitWebDriver)
// at its default and its minimum size: no button label wraps, nothing leaves
// its card, lists keep the dark colours, emoji are drawn. A screenshot of each
// panel is kept as a test artefact.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { emojiWithoutGlyph, layoutProblems, lightSelects, pageEmoji } from './webkit_checks.mjs';
import { startWindow } from './webkit_harness.mjs';

const panels = ['home', 'connect', 'record', 'script', 'publish', 'autopilot', 'brandkit', 'eduguide', 'dubbing'];

let win;
before(async () => {
  win = await startWindow();
});
after(async () => {
  await win?.stop();
});

async function problemsOfEveryPanel(sizeName) {
  const found = {};
  for (const key of panels) {
    await win.openPanel(key);
    // Panels fill in from their listings: let the page settle first.
    await win.waitFor(() => document.getElementById('loading-overlay').hidden, [], 30000);
    const problems = await win.run(layoutProblems);
    if (problems.length) found[key] = problems;
    await win.screenshot(`webkit-${sizeName}-${key}`);
  }
  return found;
}

test('at 1180×760 no label wraps and nothing leaves its card on any panel', async () => {
  await win.setWindowSize(1180, 760);
  assert.deepEqual(await problemsOfEveryPanel('1180x760'), {});
});

test('at the minimum size no label wraps and nothing leaves its card on any panel', async () => {
  // The window cannot be made smaller than its minimum: asking for less gives it.
  const rect = await win.setWindowSize(400, 300);
  assert.ok(rect.width < 1180 && rect.height < 760, `window did not shrink: ${JSON.stringify(rect)}`);
  assert.deepEqual(await problemsOfEveryPanel('minimum'), {});
  // Every navigation item shows whole, the last one too, without scrolling.
  const cut = await win.run(() => {
    const nav = document.getElementById('nav-items');
    const box = nav.getBoundingClientRect();
    return [...nav.querySelectorAll('.nav-item')]
      .filter((item) => {
        const r = item.getBoundingClientRect();
        return r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5;
      })
      .map((item) => item.dataset.panel);
  });
  assert.deepEqual(cut, [], `at ${rect.width}×${rect.height}`);
  await win.setWindowSize(1180, 760);
});

test('the checks fail in a page too narrow for its labels', async () => {
  // The same checks must see it when it happens: squeeze the page below
  // what its buttons need, then let their labels wrap.
  await win.openPanel('record');
  await win.run(() => {
    document.getElementById('app-shell').style.width = '520px';
  });
  try {
    const narrow = await win.run(layoutProblems);
    assert.ok(narrow.some((p) => p.startsWith('leaves its card')), narrow.join('\n'));
    await win.run(() => {
      const style = document.createElement('style');
      style.id = 'e2e-wrap';
      style.textContent = '.btn { white-space: normal !important; }';
      document.head.append(style);
    });
    const wrapped = await win.run(layoutProblems);
    assert.ok(wrapped.some((p) => p.startsWith('label wraps')), wrapped.join('\n'));
  } finally {
    await win.run(() => {
      document.getElementById('app-shell').style.width = '';
      document.getElementById('e2e-wrap')?.remove();
    });
  }
});

test('select lists use the page\'s dark colours', async () => {
  const light = {};
  for (const key of panels) {
    await win.openPanel(key);
    const found = await win.run(lightSelects);
    if (found.length) light[key] = found;
  }
  assert.deepEqual(light, {});
});

test('every emoji of the page is drawn with a glyph, not a fallback box', async () => {
  const all = new Set();
  for (const key of panels) {
    await win.openPanel(key);
    for (const e of await win.run(pageEmoji)) all.add(e);
  }
  assert.ok(all.size > 5, `few emoji found: ${[...all].join(' ')}`);
  assert.deepEqual(await win.run(emojiWithoutGlyph, [...all]), []);
});
