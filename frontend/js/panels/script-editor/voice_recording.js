// "Grabar mi voz": the microphone recorded into a step's voice clip. The
// first click starts it (the button waits until the microphone gives sound),
// the second stops it; the clip then becomes the step's voice and the
// script is saved with it, as after a generated voice.
import { call } from '../../bridge.js';
import { reportError, toast } from '../../feedback.js';
import { state, store } from '../../state.js';
import { $ } from '../../util.js';
import { editor, setIn } from './editor_state.js';
import { savePageScript } from './edits.js';

// The microphone chosen in the recording panel, or the default one.
const chosenMicrophone = () => ($('opt-mic')?.checked && $('mic-device')?.value) || '';

async function start(step) {
  setIn('recording', step.id, 'starting');
  try {
    await call('StartStepVoiceRecording', state.projectDir, step.id, chosenMicrophone());
  } catch (err) {
    setIn('recording', step.id, undefined);
    reportError(err, 'script-output');
    return;
  }
  setIn('recording', step.id, 'on');
  toast(`Grabando tu voz para el paso #${step.id}: habla ahora y pulsa «Detener grabación» al terminar.`, 'info');
}

async function stop(id) {
  const dir = state.projectDir;
  let clip;
  try {
    clip = await call('StopStepVoiceRecording');
  } catch (err) {
    reportError(err, 'script-output');
    return;
  } finally {
    setIn('recording', id, undefined);
  }
  if (!clip) return;
  store.update((s) => ({
    segments: s.segments.map((seg) =>
      seg.id === clip.id ? { ...seg, audio_path: clip.local_path, audio_dur_sec: Number(clip.duration_sec) || 0 } : seg,
    ),
  }));
  try {
    await savePageScript(dir);
  } catch (err) {
    reportError(err, 'script-output');
    return;
  }
  // The clip kept its name: once saved, the page asks for its sound and outline anew.
  setIn('voiceVersions', clip.id, (editor.get().voiceVersions[clip.id] || 0) + 1);
  toast(`Voz grabada para el paso #${clip.id} (${Number(clip.duration_sec).toFixed(1)} s).`, 'success');
}

// The button of a step: starts its recording, or stops the one running.
export function toggleRecording(step) {
  if (!step) return;
  const now = editor.get().recording[step.id];
  if (now === 'on') return stop(step.id);
  if (!now) return start(step);
  return undefined;
}
