// The page's Spanish texts that more than one place shows or that the page's
// code decides on. The fixed markup keeps its own texts. Free of the DOM.

// Shared feedback and buttons.
export const PROCESSING = 'Procesando...';
export const REFRESH = 'Actualizar';

// Status of FFmpeg (status box, home panel, connection panel).
export const FFMPEG_READY = 'Listo';
export const FFMPEG_MISSING = 'No detectado';

// Banner actions that lead to an earlier step.
export const GO_TO_STEP_1 = 'Ir al Paso 1 →';
export const GO_TO_STEP_2 = 'Ir al Paso 2 →';
export const GO_TO_STEP_3 = 'Ir al Paso 3 →';
export const GO_TO_RECORD = 'Ir a Grabar →';

// Recording: the pause button (panel and floating bar) and the state pill.
export const PAUSE_F9 = '⏸ Pausar (F9)';
export const RESUME_F9 = '▶ Reanudar (F9)';
export const READY_TO_RECORD = 'Listo para grabar';
export const RECORDING_LIVE = 'GRABANDO EN VIVO';
export const RECORD_FIRST = 'Primero realiza una grabación en la pestaña 2.';

// Project and dub states.
export const VOICES_READY = 'Voces listas';
export const DUB_DRAFT = 'Borrador';

// Dub timing modes (the form's choices and the output card).
export const SYNC_FIT_SPEED = 'Ritmo inteligente (atempo)';
export const SYNC_FREEZE = 'Pausa suave (freeze)';

// Corners of the webcam bubble and of the watermark.
export const CORNERS = {
  'top-right': 'Arriba a la derecha',
  'top-left': 'Arriba a la izquierda',
  'bottom-right': 'Abajo a la derecha',
  'bottom-left': 'Abajo a la izquierda',
};
