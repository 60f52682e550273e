// The prerequisite banners of the work panels for each stage of the road:
// what is missing is named, with the step to go to, and nothing once done.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { bannersFor } from '../../frontend/js/banners.js';

const voiced = { audio_path: '/p/a/audio/1.wav' };
const silent = { audio_path: '' };
const at = (over) => ({ connected: true, projectDir: '/p/a', segments: [], finalVideoPath: '', ...over });
// A banner as "title → target" ("(info)" for the informative ones), or null.
const shown = (b) => (b ? `${b.title}${b.target ? ` → ${b.target}` : ''}${b.variant ? ` (${b.variant})` : ''}` : null);

test('banners: each stage names what is missing and where to go', () => {
  const connect = 'Paso 1 pendiente: conecta tu cuenta de KORVEL Cloud → connect';
  const noVideo = 'Paso 2 pendiente: no hay ningún video seleccionado → record';
  const ready = 'Listo para renderizar tu tutorial HD (info)';
  const cases = [
    [
      'offline, nothing yet',
      at({ connected: false, projectDir: '' }),
      ['Aún no has conectado tu tenant de KORVEL Cloud (Paso 1) → connect', connect, noVideo, connect],
    ],
    [
      'connected, no video',
      at({ projectDir: '' }),
      [null, 'Paso 2 pendiente: graba, selecciona o importa un video → record', noVideo, null],
    ],
    ['a video, no script', at(), [null, null, 'Paso 3 pendiente: todavía no se ha generado el guion IA → script', null]],
    [
      'a script without any voice',
      at({ segments: [silent, silent] }),
      [
        null,
        'Falta generar la voz IA en 2 paso(s) (info)',
        'Atención: aún no has generado el audio de narración (Paso 3) → script',
        null,
      ],
    ],
    ['some voices', at({ segments: [voiced, silent] }), [null, 'Falta generar la voz IA en 1 paso(s) (info)', ready, null]],
    ['every voice', at({ segments: [voiced, voiced] }), [null, null, ready, null]],
    ['rendered', at({ segments: [voiced], finalVideoPath: '/p/a/final.mp4' }), [null, null, null, null]],
    // Offline, the cloud steps still ask for the connection first.
    [
      'rendered but offline',
      at({ connected: false, segments: [voiced], finalVideoPath: '/p/a/final.mp4' }),
      ['Aún no has conectado tu tenant de KORVEL Cloud (Paso 1) → connect', connect, null, connect],
    ],
  ];
  for (const [name, state, want] of cases) {
    const b = bannersFor(state);
    assert.deepEqual([b.record, b.script, b.publish, b.autopilot].map(shown), want, name);
  }
});

test('banners: the action buttons read as the step they lead to', () => {
  const offline = bannersFor(at({ connected: false, projectDir: '' }));
  assert.equal(offline.script.action, 'Ir al Paso 1 →');
  assert.equal(offline.publish.action, 'Ir al Paso 2 →');
  assert.equal(bannersFor(at()).publish.action, 'Ir al Paso 3 →');
  assert.equal(bannersFor(at({ segments: [silent] })).publish.action, 'Generar voz en Paso 3 →');
  assert.equal(bannersFor(at({ segments: [silent] })).script.action, undefined); // informative only
});
