// The page's store and the helpers beside it that need no page: who hears a
// change and in which order, what a failing listener leaves behind, the
// read-only view of the client state, and the markup of a list's options.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { createStore, patchAt, removeAt } from '../../frontend/js/store.js';
import { clearSelection, state, store } from '../../frontend/js/state.js';
import { DUB_TONES, optionsHtml, TONES } from '../../frontend/js/choices.js';
import { projectChoices } from '../../frontend/js/panels/project_selector.js';

test('store: listeners hear the keys a change names, filtered by the keys they follow', () => {
  const s = createStore({ a: 1, b: [], c: 'x' });
  const heard = [];
  s.subscribe((rec, changed) => heard.push(['all', [...changed].sort().join(','), rec.a]));
  const stop = s.subscribe((rec) => heard.push(['b', rec.b.length]), ['b']);
  s.set({ a: 2 });
  // A list changed in place and named again counts as a change.
  const list = s.get().b;
  list.push(1);
  s.set({ b: list });
  s.update((rec) => ({ a: rec.a + 1, c: 'y' }));
  s.set({}); // names nothing: nobody hears
  stop();
  s.set({ b: [] });
  assert.deepEqual(heard, [
    ['all', 'a', 2],
    ['all', 'b', 2],
    ['b', 1],
    ['all', 'a,c', 3],
    ['all', 'b', 3],
  ]);
  assert.deepEqual(s.get(), { a: 3, b: [], c: 'y' });
});

test('store: a change made by a listener is told after the current one reached everybody', () => {
  const s = createStore({ n: 0, echo: 0 });
  const heard = [];
  s.subscribe((rec, changed) => {
    if (changed.has('n')) s.set({ echo: rec.n });
  });
  s.subscribe((rec, changed) => heard.push(`${[...changed].join()}:${rec.n}/${rec.echo}`));
  s.set({ n: 5 });
  // The second listener hears the first change before the echo it caused.
  assert.deepEqual(heard, ['n:5/5', 'echo:5/5']);
});

test('store: a failing listener does not keep the others from hearing, and its error is thrown', () => {
  const s = createStore({ n: 0 });
  const heard = [];
  s.subscribe(() => {
    throw new Error('boom');
  });
  s.subscribe((rec) => heard.push(rec.n));
  assert.throws(() => s.set({ n: 1 }), /boom/);
  assert.deepEqual(heard, [1]);
  // The store is not left half-telling: the next change is heard too.
  assert.throws(() => s.set({ n: 2 }), /boom/);
  assert.deepEqual(heard, [1, 2]);
});

test('store: the record is frozen and the client state can only be read', () => {
  const s = createStore({ n: 0 });
  assert.throws(() => {
    s.get().n = 1;
  }, TypeError);
  assert.throws(() => {
    state.projectDir = '/p/a';
  }, TypeError);
  assert.throws(() => {
    delete state.projectDir;
  }, TypeError);
  store.set({ projectDir: '/p/a', segments: [{ id: 1 }], sourceMode: 'manual' });
  assert.equal(state.projectDir, '/p/a');
  clearSelection();
  assert.equal(state.projectDir, '');
  assert.deepEqual(state.segments, []);
  assert.equal(state.sourceMode, '');
  assert.equal(state.selectedProjectMeta.clicks_count, 0);
});

test('store: update(key, fn) replaces the value with a new one and leaves the old record whole', () => {
  const s = createStore({ segments: [{ id: 1, narration: 'a' }, { id: 2, narration: 'b' }], n: 0 }, { deep: true });
  const before = s.get();
  const heard = [];
  s.subscribe((rec) => heard.push(rec.segments.map((seg) => seg.narration).join()), ['segments']);
  s.update('segments', (list) => patchAt(list, 1, { narration: 'B' }));
  s.update('segments', (list) => patchAt(list, 5, { narration: 'nobody' })); // no such item: the same list, still told
  s.update('n', (n) => n + 1);
  s.update('segments', (list) => removeAt(list, 0));
  assert.deepEqual(heard, ['a,B', 'a,B', 'B']);
  assert.deepEqual(s.get(), { segments: [{ id: 2, narration: 'B' }], n: 1 });
  // The record read before the changes is untouched, and so is the item nobody edited.
  assert.deepEqual(before.segments, [{ id: 1, narration: 'a' }, { id: 2, narration: 'b' }]);
  assert.notEqual(s.get().segments[0], before.segments[1]);
});

test('store: a deep store freezes nested records, so an edit in place throws; the page store is deep', () => {
  class Job {
    constructor() {
      this.running = true;
    }
  }
  const job = new Job();
  const cancel = () => {};
  const s = createStore({ dub: { segments: [{ id: 1 }] }, job, cancel }, { deep: true });
  s.set({ guide: { steps: [{ title: 'a', box: { w: 1 } }] } });
  const edits = [
    () => (s.get().dub.segments[0].narration = 'x'),
    () => s.get().dub.segments.push({ id: 2 }),
    () => (s.get().guide.steps[0].box.w = 2),
    () => s.get().guide.steps.splice(0, 1),
  ];
  for (const edit of edits) assert.throws(edit, TypeError, String(edit));
  // Class instances and functions are only held, not frozen.
  job.running = false;
  assert.equal(s.get().job.running, false);
  assert.equal(Object.isFrozen(cancel), false);
  // A shallow store freezes its record only.
  const shallow = createStore({ list: [] });
  shallow.get().list.push(1);
  assert.deepEqual(shallow.get().list, [1]);
  // The page's store is deep: what a panel put there cannot be changed behind it.
  const segments = [{ id: 7, narration: 'hola' }];
  store.set({ segments });
  assert.throws(() => {
    state.segments[0].narration = 'adiós';
  }, TypeError);
  assert.throws(() => segments.push({ id: 8 }), TypeError);
  clearSelection();
});

test('page modules keep no state of their own: no module-level let', () => {
  const root = new URL('../../frontend/js/', import.meta.url).pathname;
  const found = [];
  for (const entry of readdirSync(root, { recursive: true })) {
    if (!entry.endsWith('.js')) continue;
    readFileSync(join(root, entry), 'utf8')
      .split('\n')
      .forEach((line, i) => {
        if (/^(export\s+)?(let|var)\s/.test(line)) found.push(`${entry}:${i + 1}: ${line}`);
      });
  }
  assert.deepEqual(found, []);
});

test('options markup: escaped values and labels, the chosen one selected; one tone list', () => {
  assert.equal(
    optionsHtml(
      [
        ['a"b', 'A & <B>'],
        ['c', 'C'],
      ],
      'c',
    ),
    '<option value="a&quot;b">A &amp; &lt;B&gt;</option><option value="c" selected>C</option>',
  );
  assert.equal(optionsHtml([['5', '5']], 5), '<option value="5">5</option>'); // values compare as given
  assert.deepEqual(
    TONES.map(([v]) => v),
    ['didactico', 'docente', 'profesional', 'cercano'],
  );
  // The dubbing panel offers the same tones with "profesional" second.
  assert.deepEqual(
    DUB_TONES.map(([v]) => v),
    ['didactico', 'profesional', 'docente', 'cercano'],
  );
});

test('project selector entries: a prompt and the projects, or a single note when there are none', () => {
  const p = { project_dir: '/p/a', name: '20251217-090500', title: 'Alta <b>', has_script: true };
  assert.deepEqual(projectChoices([p], () => ' · PDF listo'), [
    ['', 'Selecciona una grabación o proyecto...'],
    ['/p/a', 'Alta <b> (20251217-090500) · Con guion · PDF listo'],
  ]);
  assert.deepEqual(projectChoices([], () => ''), [['', 'No hay grabaciones todavía (graba o importa un video)']]);
});
