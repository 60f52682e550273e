// The script editor's own state, beside the page's: whether an undo and a
// redo are possible, which step the preview plays and where each step's
// cursor stands, whose voice is being recorded, and the strips and waveforms
// the studio made. Changed only through set/update; the views subscribe.
import { createStore } from '../../store.js';

export const editor = createStore({
  canUndo: false,
  canRedo: false,
  // An edit, undo or redo under way (the buttons wait for it).
  editing: false,
  // The position of the step the preview shows, or -1.
  previewIndex: -1,
  playing: false,
  // The position of the step whose box is being drawn over the preview, or -1.
  drawingIndex: -1,
  // Step id → the recording time its "Dividir" splits at.
  cursors: {},
  // Step id → whether its voice is being recorded ("starting", "on").
  recording: {},
  // Cache key → GetStepThumbnails / GetStepWaveform answers (null: failed).
  strips: {},
  waves: {},
  // Step id → a number that grows when its clip is replaced under the same name.
  voiceVersions: {},

  // The steps as the project's script holds them, as far as the page knows
  // (JSON), and its tokens: an edit first saves what the page changed since.
  saved: { segments: '[]', tokens: 0 },

  // The preview: its element (it moves between the cards), the recording it
  // has loaded, the step it plays ({ step, kept, pictureDone, voiceDone } or
  // null) and what a box drawn over it is for.
  previewBox: null,
  previewVideo: '',
  run: null,
  drawDone: null,

  // The strip and waveform requests: asked (cache key → true), waiting (jobs) and running.
  mediaAsked: {},
  mediaWaiting: [],
  mediaRunning: 0,
});

// The keys the step views draw from.
export const VIEW_KEYS = [
  'canUndo', 'canRedo', 'editing', 'previewIndex', 'playing', 'drawingIndex',
  'cursors', 'recording', 'strips', 'waves', 'voiceVersions',
];

// A copy of the map `key` of the editor's state with `id` set to `value`
// (removed when `value` is undefined).
export function setIn(key, id, value) {
  editor.update((s) => {
    const next = { ...s[key] };
    if (value === undefined) delete next[id];
    else next[id] = value;
    return { [key]: next };
  });
}
