// The recording panel: what to record, capture options and devices, the
// recording controls and timer, the result card, discarding, importing and
// the saved projects grid.
import { call, has, on } from '../bridge.js';
import { reportError, showLoading, toast, withOverlay } from '../feedback.js';
import { openForUser } from '../opener.js';
import {
  enterFloating,
  initFloating,
  leaveFloating,
  setFloatingPaused,
  setFloatingTime,
} from '../floating.js';
import { showPanel } from '../nav.js';
import {
  announceScript,
  importVideoFile,
  listProjects,
  projectContents,
  projectNamed,
  selectProject,
  setFinalPreview,
  setRawPreviews,
  showResultFacts,
} from '../projects.js';
import { deleteWithUndo } from '../trash.js';
import { state, store, clearSelection, selectNewVideo } from '../state.js';
import { onStatus } from '../status.js';
import { $, clock, fixed, setText, sleep } from '../util.js';
import { captureLimitNotes, recordingControlsNote } from './capture_limits.js';
import { refillSelect } from '../choices.js';
import { PAUSE_F9, READY_TO_RECORD, RECORDING_LIVE, RESUME_F9 } from '../texts.js';

// The recording under way (state.recording) and its changes.
const rec = () => state.recording;
const setRec = (patch) => store.update('recording', (r) => ({...r, ...patch}));

function setPill(text) {
  setText('rec-pill', text);
}

function setTimers(text) {
  setText('rec-timer', text);
  setFloatingTime(text);
}

function elapsedMs() {
  const r = rec();
  return r.accumulatedMs + (r.paused ? 0 : Date.now() - r.stretchStart);
}

function tick() {
  setTimers(clock(elapsedMs()));
}

function updateTargetLabel() {
  const title = $('record-target').value;
  const fps = $('record-fps').value;
  setText('record-target-label', `${title ? `Ventana: ${title}` : 'Pantalla completa'} · ${fps} FPS`);
}

// Opening the panel refreshes the window list and the saved projects.
export const recordPanel = { key: 'record', needs: ['windows', 'projects'] };

// Refills the window list; the previous choice stays when still listed.
export async function refreshWindows(report = false) {
  let titles;
  try {
    titles = await call('ListOpenWindows');
  } catch (err) {
    if (report) reportError(err);
    else console.warn('No se pudo listar las ventanas:', err);
    return;
  }
  if (titles === undefined) return;
  const list = Array.isArray(titles) ? titles : [];
  const choices = [['', 'Pantalla completa (todos los programas)'], ...list.map((t) => [t, t])];
  refillSelect($('record-target'), choices, '');
  updateTargetLabel();
  if (report) toast(`Se detectaron ${list.length} ventana(s) abiertas.`, 'info', 3000);
}

function updateControlsNote() {
  setText('record-controls-note', recordingControlsNote(state.captureLimits, $('opt-floating').checked));
}

// The notes on what this desktop session does not let a recording do.
function renderCaptureLimits({captureLimits: limits}) {
  updateControlsNote();
  const notes = captureLimitNotes(limits);
  const list = $('record-session-notes');
  list.replaceChildren(...notes.map((text) => Object.assign(document.createElement('li'), {textContent: text})));
  list.hidden = notes.length === 0;
  // No window can be listed: the system's dialog picks it when recording starts.
  $('btn-refresh-windows').hidden = limits?.window_list === false;
}

// Says beforehand what this desktop session does not let a recording do.
async function showCaptureLimits() {
  updateControlsNote();
  if (!has('GetCaptureLimits')) return;
  let limits;
  try {
    limits = await call('GetCaptureLimits');
  } catch (err) {
    console.warn('No se pudo saber qué permite este escritorio:', err);
    return;
  }
  store.set({captureLimits: limits});
}

function fillDevices(id, devices, emptyText) {
  refillSelect($(id), devices.length ? devices.map((d) => [d, d]) : [['', emptyText]]);
}

// The device lists follow the last detection.
function renderDevices({mediaDevices: m}) {
  fillDevices('webcam-device', m.cameras, 'No se detectaron cámaras web');
  fillDevices('mic-device', m.microphones.length ? m.microphones : m.all_audios, 'No se detectaron micrófonos');
  fillDevices(
      'system-device',
      m.system_audios.length ? m.system_audios : m.all_audios,
      'Sin monitor del sistema (revisa la salida de sonido en PulseAudio o PipeWire)',
  );
}

export async function detectDevices(report = false) {
  let devices;
  try {
    devices = await call('ListMediaDevices');
  } catch (err) {
    if (report) reportError(err);
    return;
  }
  if (!devices) return;
  const list = (k) => (Array.isArray(devices[k]) ? devices[k] : []);
  const m = {
    cameras: list('cameras'),
    microphones: list('microphones'),
    system_audios: list('system_audios'),
    all_audios: list('all_audios'),
  };
  store.set({mediaDevices: m});
  if (report) {
    toast(`Detectados: ${m.cameras.length} cámara(s) · ${m.all_audios.length} dispositivo(s) de audio.`, 'info');
  }
}

function devicesKnown() {
  const m = state.mediaDevices;
  return m.cameras.length + m.microphones.length + m.system_audios.length + m.all_audios.length > 0;
}

function bindDeviceToggle(boxId, rowId) {
  const box = $(boxId);
  const sync = () => {
    $(rowId).hidden = !box.checked;
  };
  box.addEventListener('change', () => {
    sync();
    if (box.checked && !devicesKnown()) detectDevices();
  });
  sync();
}

function recordingOptions() {
  const webcam = $('opt-webcam').checked;
  const mic = $('opt-mic').checked;
  const system = $('opt-system').checked;
  return {
    fps: Number($('record-fps').value) || 30,
    window_title: $('record-target').value || '',
    hide_mouse: $('opt-hide-mouse').checked,
    track_clicks: $('opt-clicks').checked,
    record_webcam: webcam,
    webcam_device: webcam ? $('webcam-device').value : '',
    record_mic: mic,
    mic_device: mic ? $('mic-device').value : '',
    record_system_audio: system,
    system_audio_device: system ? $('system-device').value : '',
  };
}

function setControls({ start, pause, stop }) {
  $('btn-rec-start').disabled = !start;
  $('btn-rec-pause').disabled = !pause;
  $('btn-rec-stop').disabled = !stop;
}

function setPauseLabels(paused) {
  $('btn-rec-pause').textContent = paused ? RESUME_F9 : PAUSE_F9;
  setFloatingPaused(paused);
}

async function startRecording() {
  if (rec().active) return;
  $('btn-rec-start').disabled = true;
  $('record-result').hidden = true;
  $('record-error').hidden = true;
  $('record-low-space').hidden = true;  // a new recording is warned of anew
  setTimers('00:00:00');
  if ($('opt-countdown').checked) {
    for (const n of [3, 2, 1]) {
      setPill(`Preparando... ${n}`);
      setTimers(`00:00:0${n}`);
      await sleep(900);
    }
  }
  const floating = $('opt-floating').checked;
  if (floating) {
    setPauseLabels(false);
    setFloatingTime('00:00:00');
    await enterFloating();
    await sleep(200);
  } else if (has('LeaveRecordedArea')) {
    // The window goes off the screen (the studio waits until it has) and the
    // controls to the desktop's status area: no frame holds the studio.
    try {
      await call('LeaveRecordedArea');
    } catch (err) {
      console.warn('No se pudo ocultar la ventana:', err);
    }
  }
  try {
    await call('StartRecording', recordingOptions());
  } catch (err) {
    await leaveFloating();
    setControls({ start: true, pause: false, stop: false });
    setPill(READY_TO_RECORD);
    reportError(err);
    return;
  }
  showRecording();
}

// The recording state: the clock runs from now, Pause and Stop are offered.
function showRecording() {
  clearInterval(rec().timer);
  setRec({active: true, paused: false, accumulatedMs: 0, stretchStart: Date.now(), timer: setInterval(tick, 400)});
  tick();
  setPauseLabels(false);
  setPill(RECORDING_LIVE);
  setControls({ start: false, pause: true, stop: true });
}

export async function togglePause() {
  if (!rec().active || rec().busy) return;
  setRec({busy: true});
  try {
    if (rec().paused) {
      await call('ResumeRecording');
      setRec({paused: false, stretchStart: Date.now()});
      setPauseLabels(false);
      setPill(RECORDING_LIVE);
    } else {
      await call('PauseRecording');
      setRec({accumulatedMs: rec().accumulatedMs + Date.now() - rec().stretchStart, paused: true});
      setPauseLabels(true);
      setPill('EN PAUSA (F9 para reanudar)');
    }
    tick();
  } catch (err) {
    await leaveFloating();
    reportError(err);
  } finally {
    setRec({busy: false});
  }
}

export async function stopRecording() {
  // The flag drops at once, so a second press (or F10) arriving meanwhile is ignored.
  if (!rec().active) return;
  clearInterval(rec().timer);
  setRec({active: false, timer: null});
  await leaveFloating();
  setControls({ start: false, pause: false, stop: false });
  setPill('Uniendo grabación HD y preparando proxy IA...');
  showLoading('Finalizando grabación HD...', 'Guardando video original y generando copia liviana (480p) para la IA');
  let result;
  try {
    result = await withOverlay(() => call('StopRecording'));
  } catch (err) {
    setPill(READY_TO_RECORD);
    reportError(err);
    $('btn-rec-start').disabled = false;
    return;
  }
  $('btn-rec-start').disabled = false;
  await showResult(result || {});
  toast('Grabación HD guardada y lista para reproducir o analizar con IA.', 'success');
  warnMissingSources(result || {});
}

// The result card and the selection follow a finished recording.
async function showResult(r) {
  selectNewVideo(r, 'manual', {
    has_webcam: !!r.webcam_video_path,
    has_mic_track: !!r.mic_track_path,
    has_system_track: !!r.system_track_path,
    clicks_count: r.clicks_count || 0,
  });
  announceScript(null); // no script yet: the editor empties
  showResultFacts(`${fixed(r.duration_sec, 1)} s`, r);
  setRawPreviews(state.rawVideoPath);
  setFinalPreview('');
  $('record-result').hidden = false;
  setPill('Grabación finalizada');
  await listProjects();
}

// A requested source that could not be recorded is named, once per recording.
function warnMissingSources(r) {
  const missing = Array.isArray(r.missing_sources) ? r.missing_sources : [];
  if (missing.length) toast(`Se grabó sin: ${missing.join(' · ')}`, 'warning', 9000);
}

// The capture ended without a stop (disk full, display lost...): the page
// leaves the recording state, says why, and shows what was kept.
async function recordingEnded(payload) {
  const p = payload || {};
  if (rec().active) {
    clearInterval(rec().timer);
    setRec({active: false, paused: false, timer: null});
    await leaveFloating();
  }
  setControls({ start: true, pause: false, stop: false });
  setPill('Grabación detenida');
  const error = p.error || 'la grabación se detuvo';
  $('record-error').textContent = error;
  $('record-error').hidden = false;
  reportError(error);
  if (p.result) {
    await showResult(p.result);
    setPill('Grabación detenida (lo grabado se guardó)');
    warnMissingSources(p.result);
  }
}

// A page opened (or reloaded) while the studio records takes the recording
// over: it can be stopped from here. Its clock restarts, as the page cannot
// know how long it has run.
function adoptRecording(status) {
  if (!status.is_recording || rec().active) return;
  showRecording();
}

// Told once: a recording the studio could not finish was finished at start.
function recoveryNotice(message) {
  if (!message || state.recoveriesTold.includes(message)) return;
  store.update('recoveriesTold', (told) => [...told, message]);
  toast(message, 'info', 12000);
  listProjects();
}

// Deletes the selected project (after the question, with undo) and starts
// over in the panel it came from.
export async function discardProject() {
  const dir = state.projectDir;
  const origin = state.sourceMode === 'autopilot' ? 'autopilot' : 'record';
  const startOver = async () => {
    setRawPreviews('');
    setFinalPreview('');
    clearSelection();
    for (const id of ['record-result', 'autopilot-result']) {
      const card = $(id);
      if (card) card.hidden = true;
    }
    setTimers('00:00:00');
    setText('autopilot-timer', '00:00:00');
    setPill(READY_TO_RECORD);
    announceScript(null);
    await listProjects();
    await showPanel(origin, { scrollTop: true });
  };
  const doneText = 'Grabación descartada. Ya puedes fabricar el video nuevamente.';
  if (!dir) {
    await startOver();
    toast(doneText, 'success', 4000);
    return;
  }
  const p = state.projects.find((x) => x.project_dir === dir) || { project_dir: dir, name: dir.split(/[\\/]/).pop() };
  await deleteWithUndo({
    path: dir,
    title: '¿Descartar esta grabación?',
    name: projectNamed(p),
    contents: p.raw_size_mb === undefined ? '' : projectContents(p),
    remove: () => call('DeleteProject', dir),
    afterRemove: startOver,
    doneText,
    onRestored: async () => {
      const projects = await listProjects();
      const back = projects.find((x) => x.project_dir === dir);
      if (back) await selectProject(back, { quiet: true });
    },
  });
}

async function importVideo() {
  const project = await importVideoFile();
  if (!project) return;
  await listProjects();
  await selectProject(project);
}

// The click log makes the zoom: while it is off, the start button says so.
function syncClicksHint() {
  $('rec-clicks-hint').hidden = $('opt-clicks').checked;
}

export function initRecord() {
  $('opt-clicks').addEventListener('change', syncClicksHint);
  $('btn-enable-clicks').addEventListener('click', () => {
    $('opt-clicks').checked = true;
    $('opt-clicks').dispatchEvent(new Event('change', { bubbles: true }));
  });
  syncClicksHint();
  $('record-target').addEventListener('change', updateTargetLabel);
  $('record-fps').addEventListener('change', updateTargetLabel);
  $('opt-floating').addEventListener('change', updateControlsNote);
  store.subscribe(renderCaptureLimits, ['captureLimits']);
  store.subscribe(renderDevices, ['mediaDevices']);
  $('btn-refresh-windows').addEventListener('click', () => refreshWindows(true));
  $('btn-detect-devices').addEventListener('click', () => detectDevices(true));
  bindDeviceToggle('opt-webcam', 'webcam-row');
  bindDeviceToggle('opt-mic', 'mic-row');
  bindDeviceToggle('opt-system', 'system-row');
  $('btn-rec-start').addEventListener('click', startRecording);
  $('btn-rec-pause').addEventListener('click', togglePause);
  $('btn-rec-stop').addEventListener('click', stopRecording);
  initFloating({ onPause: togglePause, onStop: stopRecording });
  $('btn-open-folder').addEventListener('click', () => openForUser('OpenFolder', state.projectDir));
  $('btn-play-raw').addEventListener('click', () => openForUser('PlayVideo', state.rawVideoPath));
  $('btn-discard').addEventListener('click', discardProject);
  $('btn-import').addEventListener('click', importVideo);
  $('btn-refresh-projects').addEventListener('click', () => listProjects());
  on('studio:recording:ended', recordingEnded);
  // The disk is filling up: how many minutes are left, while it lasts.
  on('studio:recording:low_space', (p) => {
    $('record-low-space').textContent = (p && p.message) || '';
    $('record-low-space').hidden = !(p && p.message);
  });
  // A sound source or the camera stopped (a lost sound server...): the screen goes on.
  on('studio:recording:source_lost', (p) => {
    if (p && p.message) toast(p.message.charAt(0).toUpperCase() + p.message.slice(1) + '.', 'warning', 9000);
  });
  on('studio:recording:recovered', (p) => recoveryNotice(p && p.message));
  onStatus((status) => {
    recoveryNotice(status.recovered_recording);
    adoptRecording(status);
  });
  setControls({ start: true, pause: false, stop: false });
  setPill(READY_TO_RECORD);
  setTimers('00:00:00');
  updateTargetLabel();
  void showCaptureLimits();
}
