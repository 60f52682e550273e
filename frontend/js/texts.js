// The page's Spanish texts that more than one place shows or that the page's
// code decides on. The fixed markup keeps its own texts. Free of the DOM.

// Shared feedback and buttons.
export const PROCESSING = 'Procesando...';
export const REFRESH = 'Actualizar';

// Status of FFmpeg (status box, home panel, connection panel).
export const FFMPEG_READY = 'Listo';
export const FFMPEG_MISSING = 'No detectado';
// Beside "No detectado": how to get it (Debian and Ubuntu name the package so).
export const FFMPEG_INSTALL_HINT = 'Instálalo con: sudo apt install ffmpeg';
export const DIAGNOSTICS_COPIED = 'Diagnóstico copiado: pégalo en tu reporte.';
export const DIAGNOSTICS_NOT_COPIED = 'No se pudo copiar: selecciona el texto y cópialo con Ctrl+C.';
export const CHAPTERS_COPIED = 'Capítulos copiados: pégalos en la descripción del video.';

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

// The prerequisite banners of the work panels (banners.js picks them).
export const BANNER_TEXTS = {
  connectFirst: 'Paso 1 pendiente: conecta tu cuenta de KORVEL Cloud',
  recordOffline: {
    title: 'Aún no has conectado tu tenant de KORVEL Cloud (Paso 1)',
    detail:
      'Puedes grabar o importar videos localmente ahora, pero necesitarás conectar tu cuenta para generar el guion con IA y publicar.',
  },
  scriptOffline: 'El análisis de video con Gemini y la generación de voz requieren estar conectado a tu tenant.',
  scriptNoProject: {
    title: 'Paso 2 pendiente: graba, selecciona o importa un video',
    detail: 'Necesitas elegir una grabación o importar un archivo MP4 antes de analizarlo con IA.',
  },
  scriptUnvoiced: {
    title: (count) => `Falta generar la voz IA en ${count} paso(s)`,
    detail: 'Revisa el texto de los segmentos y pulsa «Generar voz para todo el guion» antes de pasar al Render HD.',
  },
  publishNoProject: {
    title: 'Paso 2 pendiente: no hay ningún video seleccionado',
    detail: 'Graba tu pantalla, importa un video o selecciona una grabación guardada en el Paso 2.',
  },
  publishNoScript: {
    title: 'Paso 3 pendiente: todavía no se ha generado el guion IA',
    detail: 'Analiza el video con IA y genera la voz en el Paso 3 antes de renderizar tu tutorial.',
  },
  publishNoVoice: {
    title: 'Atención: aún no has generado el audio de narración (Paso 3)',
    detail: 'Si renderizas ahora, el video saldrá sin voz. Vuelve al Paso 3 y pulsa «Generar voz para todo el guion».',
    action: 'Generar voz en Paso 3 →',
  },
  publishReady: {
    title: 'Listo para renderizar tu tutorial HD',
    detail: 'Pulsa «Renderizar video HD local» primero para unir la voz y subtítulos antes de subirlo a KORVEL Cloud.',
  },
  autopilotOffline: 'El Piloto Automático necesita tu tenant conectado para consultar al agente de IA de KORVEL Cloud.',
};

// The script panel's voice button, before and after every segment has a voice.
export const VOICE_ALL = 'Generar voz para todo el guion';
export const VOICE_AGAIN = 'Volver a generar voz';
