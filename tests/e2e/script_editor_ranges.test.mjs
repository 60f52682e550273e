// The times of the script editor's preview and strip (pure, no page): the
// picture a step keeps after its cuts, where playback jumps, which boxes
// cover the picture when, and boxes drawn by dragging.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  boxesAt,
  boxFromDrag,
  cutStretches,
  keptRanges,
  nextMove,
  pictureSeconds,
  stripFraction,
  timeAtFraction,
} from '../../frontend/js/panels/script-editor/ranges.js';

const step = (cuts, start = 2, end = 10) => ({ start_sec: start, end_sec: end, cuts });

test('the kept picture is the range minus its cuts, however they are given', () => {
  const cases = [
    ['no cuts', undefined, [[2, 10]]],
    ['one inside', [{ start_sec: 4, end_sec: 5 }], [[2, 4], [5, 10]]],
    ['at both ends', [{ start_sec: 2, end_sec: 3 }, { start_sec: 9, end_sec: 10 }], [[3, 9]]],
    ['unsorted and overlapping', [{ start_sec: 6, end_sec: 8 }, { start_sec: 4, end_sec: 7 }], [[2, 4], [8, 10]]],
    ['sticking out of the range', [{ start_sec: 0, end_sec: 3 }, { start_sec: 9.5, end_sec: 20 }], [[3, 9.5]]],
    ['empty or reversed', [{ start_sec: 5, end_sec: 5 }, { start_sec: 7, end_sec: 6 }], [[2, 10]]],
    ['all of it', [{ start_sec: 1, end_sec: 11 }], []],
  ];
  for (const [name, cuts, kept] of cases) assert.deepEqual(keptRanges(step(cuts)), kept, name);
  assert.equal(pictureSeconds(step([{ start_sec: 4, end_sec: 5.5 }])), 6.5);
});

test('playback jumps over each cut and ends after the last piece', () => {
  const kept = keptRanges(step([{ start_sec: 4, end_sec: 5 }]));
  const cases = [
    [0, { seek: 2 }], // before the step: to its first frame
    [2, null],
    [3.99, { seek: 5 }], // at the cut (within a hair of it)
    [4.5, { seek: 5 }],
    [4.99, null], // a seek that landed a hair early plays on
    [7, null],
    [9.995, { end: true }],
    [10.4, { end: true }],
  ];
  for (const [t, move] of cases) assert.deepEqual(nextMove(kept, t), move, `at ${t}`);
});

test('boxes cover their own stretch, or the whole step without one', () => {
  const s = {
    start_sec: 0,
    end_sec: 10,
    redactions: [
      { start_sec: 0, end_sec: 0, x: 0, y: 0, width: 0.1, height: 0.1 },
      { start_sec: 3, end_sec: 5, x: 0.5, y: 0.5, width: 0.2, height: 0.2 },
    ],
  };
  assert.equal(boxesAt(s, 1).length, 1);
  assert.equal(boxesAt(s, 3).length, 2);
  assert.equal(boxesAt(s, 4.99).length, 2);
  assert.equal(boxesAt(s, 5).length, 1);
  assert.deepEqual(boxesAt({ start_sec: 0, end_sec: 1 }, 0.5), []);
});

test('times sit across the strip and back, to a tenth', () => {
  const s = step([{ start_sec: 4, end_sec: 6 }]);
  assert.equal(stripFraction(s, 6), 0.5);
  assert.equal(stripFraction(s, 0), 0);
  assert.equal(stripFraction(s, 99), 1);
  assert.equal(stripFraction(step([], 5, 5), 5), 0);
  assert.equal(timeAtFraction(s, 0.333), 4.7);
  assert.equal(timeAtFraction(s, -1), 2);
  assert.deepEqual(cutStretches(s), [{ left: 0.25, width: 0.25 }]);
});

test('a dragged box is the rectangle inside the frame, from any corner', () => {
  assert.deepEqual(boxFromDrag(0.6, 0.8, 0.2, 0.4), { x: 0.2, y: 0.4, width: 0.6 - 0.2, height: 0.8 - 0.4 });
  assert.deepEqual(boxFromDrag(-0.5, 0.5, 0.5, 1.5), { x: 0, y: 0.5, width: 0.5, height: 0.5 });
  // A click (or a sliver) is no box.
  assert.equal(boxFromDrag(0.3, 0.3, 0.305, 0.6), null);
  assert.equal(boxFromDrag(0.3, 0.3, 0.3, 0.3, 0), null);
});
