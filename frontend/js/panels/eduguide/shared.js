// What the guide panel's views share: the guide being edited (state.eduGuide,
// replaced by every edit), the project it belongs to and the status line.
import {state, store} from '../../state.js';
import {patchAt, removeAt} from '../../store.js';
import {$, esc} from '../../util.js';

export const guide = () => state.eduGuide;

export function status(text) { $('edu-status').textContent = text; }

export function emptyNote(text) { return `<p class="empty">${esc(text)}</p>`; }

// A guide with every list present (a question's options too), so the views
// and the edits never meet a missing one.
function complete(g) {
  const list = (v) => (Array.isArray(v) ? v : []);
  return {
    ...g,
    steps: list(g.steps),
    glossary: list(g.glossary),
    quiz: list(g.quiz).map((q) => (Array.isArray(q.options) ? q : {...q, options: []})),
  };
}

// Opens `g` (null: none) as a newly loaded guide: the workspace is filled
// from it anew, and the live quiz starts a new attempt.
export function setGuide(g) {
  store.update((s) => ({
                 eduGuide: g ? complete(g) : null,
                 eduGuideLoad: s.eduGuideLoad + 1,
                 eduLiveAnswers: {},
                 eduLiveGraded: false,
               }));
}

// The guide with `patch` merged in.
export function editGuide(patch) { store.update('eduGuide', (g) => g && {...g, ...patch}); }

// The guide's list `key` replaced by fn(list).
export function editList(key, fn) { store.update('eduGuide', (g) => g && {...g, [key]: fn(g[key])}); }

export const editItem = (key, index, patch) => editList(key, (items) => patchAt(items, index, patch));
export const removeItem = (key, index) => editList(key, (items) => removeAt(items, index));
export const addItem = (key, make) => editList(key, (items) => [...items, make(items)]);

// The quiz replaced by fn(quiz) when questions are added or removed: the
// live quiz answers by position, so a new attempt starts.
export function changeQuiz(fn) {
  store.update((s) => ({
                 eduGuide: s.eduGuide && {...s.eduGuide, quiz: fn(s.eduGuide.quiz)},
                 eduLiveAnswers: {},
                 eduLiveGraded: false,
               }));
}
