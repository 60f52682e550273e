// The notes of the recording panel about what the desktop session does not allow.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { captureLimitNotes } from '../../frontend/js/panels/capture_limits.js';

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
