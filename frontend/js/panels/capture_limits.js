// What the desktop session does not let a recording do, said before the user
// starts: a Wayland desktop lets no program list the other windows (the
// system's own dialog picks the screen or window), take F9/F10 from every
// program or see the clicks made in them. Pure: no page, no bridge.

// The lines to show for the studio's answer to GetCaptureLimits; none when
// everything is allowed (or when the answer is missing).
export function captureLimitNotes(limits) {
  if (!limits || typeof limits !== 'object') return [];
  const notes = [];
  if (limits.window_list === false) {
    notes.push(
      'Este escritorio (Wayland) no deja ver la lista de ventanas: al empezar, el diálogo del sistema ' +
        'te pedirá la pantalla o la ventana que grabar y la recordará para la próxima vez.',
    );
  }
  if (limits.global_hotkeys === false) {
    notes.push('F9 y F10 no llegan al estudio desde otros programas: pausa y detén con la barra flotante.');
  }
  if (limits.status_area === false) {
    notes.push(
      'Este escritorio no tiene área de estado (los iconos junto al reloj): mientras grabas, pausa con F9 y ' +
        'detén con F10.',
    );
  }
  if (limits.click_tracking === false) {
    notes.push(
      'Los clics hechos en otros programas no se registran: el zoom automático por clics no estará ' +
        'disponible en esta grabación (los recuadros destacados del guion sí enfocan el zoom).',
    );
  }
  return notes;
}

// Where the recording's controls are while it runs, said beside the option
// that puts them on the screen: nothing of the studio is recorded unless the
// user chose the floating bar, and then the page says it shows.
export function recordingControlsNote(limits, floating) {
  if (floating) {
    return 'La barra flotante se graba: aparecerá arriba a la izquierda en el video. Sin ella, nada del estudio sale en el video.';
  }
  const where =
    limits && limits.status_area === false
      ? 'pausa con F9 y detén con F10'
      : 'los controles (pausar, detener y el tiempo) quedan en el área de estado del escritorio, junto al reloj, y también F9 y F10';
  return `Mientras grabas, la ventana del estudio se oculta y ${where}: nada del estudio sale en el video. Al detener, vuelve al frente.`;
}
