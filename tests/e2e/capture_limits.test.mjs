// The notes of the recording panel about what the desktop session does not allow.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { captureLimitNotes, recordingControlsNote } from '../../frontend/js/panels/capture_limits.js';

test('an X11 session or a missing answer says nothing', () => {
  assert.deepEqual(
    captureLimitNotes({ session: 'x11', window_list: true, global_hotkeys: true, click_tracking: true }),
    [],
  );
  assert.deepEqual(captureLimitNotes(undefined), []);
  assert.deepEqual(captureLimitNotes(null), []);
  assert.deepEqual(captureLimitNotes('wayland'), []);
});

test('a Wayland session names the portal dialog, the floating bar and the missing click zoom', () => {
  const notes = captureLimitNotes({ session: 'wayland', window_list: false, global_hotkeys: false, click_tracking: false });
  assert.equal(notes.length, 3);
  assert.match(notes[0], /no deja ver la lista de ventanas: al empezar, el diálogo del sistema/);
  assert.match(notes[1], /^F9 y F10 no llegan al estudio desde otros programas: pausa y detén con la barra flotante\.$/);
  assert.match(notes[2], /el zoom automático por clics no estará disponible en esta grabación/);
});

test('each limit is said on its own', () => {
  assert.deepEqual(
    captureLimitNotes({ window_list: true, global_hotkeys: false, click_tracking: true }),
    ['F9 y F10 no llegan al estudio desde otros programas: pausa y detén con la barra flotante.'],
  );
});

test('a desktop without a status area is said, and F9 and F10 are then the controls', () => {
  assert.deepEqual(captureLimitNotes({ session: 'x11', window_list: true, global_hotkeys: true, click_tracking: true, status_area: false }), [
    'Este escritorio no tiene área de estado (los iconos junto al reloj): mientras grabas, pausa con F9 y detén con F10.',
  ]);
});

test('where the controls are while recording: out of the video unless the bar is chosen, which says it shows', () => {
  assert.match(recordingControlsNote({ status_area: true }, false), /área de estado del escritorio, junto al reloj, o con F9 y F10/);
  assert.match(recordingControlsNote(null, false), /nada del estudio sale en el video/);
  assert.doesNotMatch(recordingControlsNote({ status_area: false }, false), /área de estado/);
  assert.match(recordingControlsNote({ status_area: true }, true), /^La barra flotante se graba: aparecerá arriba a la izquierda en el video/);
});
