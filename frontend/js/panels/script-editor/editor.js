// The script editor: step by step editing of a recorded script (cut, split,
// merge, delete, move, cover a region), undo and redo with their buttons and
// Ctrl+Z / Ctrl+Shift+Z, the step preview, the thumbnail strip and waveform
// of each step and "Grabar mi voz". The list of steps is the script panel's;
// each card gets the editor's part, redrawn from the state on every change.
import { has } from '../../bridge.js';
import { onScriptLoaded } from '../../projects.js';
import { state, store } from '../../state.js';
import { $ } from '../../util.js';
import { toast } from '../../feedback.js';
import { editor, VIEW_KEYS } from './editor_state.js';
import { canEdit, editScript, loadEditState, redoEdit, rememberSaved, undoEdit } from './edits.js';
import { requestMedia } from './media.js';
import { initPreview, playStep, startDrawing, stop } from './preview.js';
import { buildStepEditor, showStepEditor } from './step_view.js';
import { toggleRecording } from './voice_recording.js';

// The studio offers the editor's methods (the edits, or the step media).
const editorOffered = () => canEdit() || has('GetStepThumbnails');

// New clips were made and saved for these steps (under the names of the old
// ones): the preview and the waveform take them anew.
export function voicesReplaced(ids) {
  // The page's steps are the saved ones now.
  rememberSaved({ segments: state.segments });
  editor.update((s) => {
    const versions = { ...s.voiceVersions };
    for (const id of ids) versions[id] = (versions[id] || 0) + 1;
    return { voiceVersions: versions };
  });
}

// Called by the script panel for each card it builds.
export function attachStepEditor(card, index) {
  if (editorOffered()) buildStepEditor(card, index, canEdit(), actions);
}

function showAll() {
  if (!editorOffered()) return;
  const cards = [...$('segments').querySelectorAll(':scope > .segment-card')];
  cards.forEach((card, i) => showStepEditor(card, i));
  const ed = editor.get();
  if (!$('btn-undo')) return;
  $('btn-undo').disabled = !ed.canUndo || ed.editing;
  $('btn-redo').disabled = !ed.canRedo || ed.editing;
}

function addUndoButtons() {
  const add = $('btn-add-segment');
  const undo = document.createElement('button');
  undo.type = 'button';
  undo.className = 'btn';
  undo.id = 'btn-undo';
  undo.textContent = '↶ Deshacer';
  undo.title = 'Deshacer (Ctrl+Z)';
  const redo = document.createElement('button');
  redo.type = 'button';
  redo.className = 'btn';
  redo.id = 'btn-redo';
  redo.textContent = '↷ Rehacer';
  redo.title = 'Rehacer (Ctrl+Shift+Z)';
  add.after(undo, redo);
  undo.addEventListener('click', undoEdit);
  redo.addEventListener('click', redoEdit);
}

// Ctrl+Z / Ctrl+Shift+Z (and Ctrl+Y) on the script panel; inside a text
// field they stay the field's own undo of typing.
function onKey(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
  const key = e.key.toLowerCase();
  if (key !== 'z' && key !== 'y') return;
  if ($('panel-script').hidden) return;
  const t = e.target;
  if (t && (t.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(t.tagName))) return;
  e.preventDefault();
  if (key === 'y' || e.shiftKey) redoEdit();
  else undoEdit();
}

const actions = {
  edit: (edit) => editScript(edit),
  play(index, startedAt) {
    const ed = editor.get();
    if (ed.previewIndex === index && ed.playing) stop();
    else playStep(index, startedAt);
  },
  // A box over the picture for the stretch given (the whole step when it is the step's own range).
  draw(index, range) {
    const step = state.segments[index];
    if (!step) return;
    const whole = range.start_sec <= Number(step.start_sec) && range.end_sec >= Number(step.end_sec);
    const when = whole ? { start_sec: 0, end_sec: 0 } : range;
    startDrawing(index, (box) => editScript({ kind: 'redact', step: index, ...when, ...box }));
    if (!state.rawVideoPath) toast('Este proyecto no tiene grabación para tapar zonas.', 'warning');
  },
  record: (step) => toggleRecording(step),
};

export function initScriptEditor() {
  if (!editorOffered()) return;
  if (canEdit()) addUndoButtons();
  initPreview();
  document.addEventListener('keydown', onKey);
  onScriptLoaded((script) => rememberSaved(script));
  store.subscribe(() => loadEditState(state.projectDir), ['projectDir']);
  store.subscribe(() => {
    showAll();
    requestMedia();
  }, ['segments', 'projectDir']);
  editor.subscribe(showAll, VIEW_KEYS);
  editor.subscribe(requestMedia, ['voiceVersions']);
  loadEditState(state.projectDir);
  showAll();
}
