// The edits of a recorded script by step (cut, split, merge, delete, move,
// redact and their undo and redo), made by the studio on the saved script.
// Each answer holds the steps as they now are: the list is drawn from it at
// once, without reading the project again. Changes typed in the page and not
// saved yet are saved first, so an edit never throws them away.
import { call, has } from '../../bridge.js';
import { reportError } from '../../feedback.js';
import { state, store } from '../../state.js';
import { $, splitTags } from '../../util.js';
import { editor } from './editor_state.js';

// The editor works on a studio that edits scripts.
export const canEdit = () => has('EditScript');

// The project's script was read (or written) with these steps.
export function rememberSaved(script) {
  editor.update((s) => ({
    saved: {
      segments: JSON.stringify(script?.segments ?? []),
      tokens: Number(script?.tokens_used) || s.saved.tokens,
    },
  }));
}

function pageScript() {
  return {
    title: $('script-title').value,
    description: $('script-description').value,
    tags: splitTags($('script-tags').value),
    segments: state.segments,
    tokens_used: editor.get().saved.tokens,
  };
}

// Saves the script as the page shows it.
export async function savePageScript(dir) {
  const script = pageScript();
  await call('SaveScript', dir, script);
  rememberSaved(script);
}

async function saveTypedChanges(dir) {
  if (JSON.stringify(state.segments) !== editor.get().saved.segments) await savePageScript(dir);
}

// Takes an edit answer: the steps into the page's store, undo and redo into
// the editor's.
export function takeAnswer(answer) {
  if (!answer) return;
  const segments = Array.isArray(answer.segments) ? answer.segments : [];
  rememberSaved({ segments });
  editor.set({ canUndo: !!answer.can_undo, canRedo: !!answer.can_redo });
  store.set({ segments });
}

// How long the last edit took from the click to the list drawn anew (for the
// page tests, which report it; nothing depends on it).
function noteDrawn(startedAt) {
  requestAnimationFrame(() => {
    $('segments').dataset.editMs = (performance.now() - startedAt).toFixed(1);
  });
}

async function run(method, ...args) {
  const dir = state.projectDir;
  if (!dir || editor.get().editing) return;
  const startedAt = performance.now();
  editor.set({ editing: true });
  try {
    if (method === 'EditScript') await saveTypedChanges(dir);
    const answer = await call(method, dir, ...args);
    if (dir !== state.projectDir) return;  // another project was opened meanwhile
    takeAnswer(answer);
    noteDrawn(startedAt);
  } catch (err) {
    reportError(err, 'script-output');
  } finally {
    editor.set({ editing: false });
  }
}

// edit: { kind, step (its position), and the kind's own fields }.
export const editScript = (edit) => run('EditScript', edit);
export const undoEdit = () => editor.get().canUndo && run('UndoScriptEdit');
export const redoEdit = () => editor.get().canRedo && run('RedoScriptEdit');

// Whether the opened project has edits to undo or redo (kept with it, so a
// studio opened again still has them).
export async function loadEditState(dir) {
  editor.set({ canUndo: false, canRedo: false });
  if (!dir || !has('GetScriptEditState')) return;
  try {
    const answer = await call('GetScriptEditState', dir);
    if (dir === state.projectDir && answer) editor.set({ canUndo: !!answer.can_undo, canRedo: !!answer.can_redo });
  } catch (err) {
    console.warn('No se pudo leer el historial de ediciones:', err);
  }
}
