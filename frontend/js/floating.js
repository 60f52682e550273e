// The floating recording bar: while a recording runs with the floating option
// only the bar shows, the window is reshaped around it by the studio and docked
// at the top edge in a strip the recording leaves out, and the whole bar is the
// window's drag handle (it has no title bar; it slides along its strip).
import {call} from './bridge.js';
import {state, store} from './state.js';
import {PAUSE_F9, RESUME_F9} from './texts.js';
import {$} from './util.js';

// While state.floating only the bar shows.
store.subscribe(
    ({floating}) => {
      document.body.classList.toggle('floating', floating);
      $('floating-bar').hidden = !floating;
    },
    ['floating'],
);

export function isFloating() { return state.floating; }

export async function enterFloating() {
  if (state.floating) return;
  store.set({floating: true});
  try {
    await call('EnterFloatingBar');
  } catch (err) {
    console.warn('No se pudo preparar la barra flotante:', err);
  }
}

export async function leaveFloating() {
  if (!state.floating) return;
  store.set({floating: false});
  try {
    await call('ExitFloatingBar');
  } catch (err) {
    console.warn('No se pudo restaurar la ventana:', err);
  }
}

// paused: the badge reads "PAUSA" (amber) instead of "REC".
export function setFloatingPaused(paused) {
  $('floating-bar').classList.toggle('paused', paused);
  $('float-badge').textContent = paused ? 'PAUSA' : 'REC';
  $('float-pause').textContent = paused ? RESUME_F9 : PAUSE_F9;
}

export function setFloatingTime(text) {
  $('float-time').textContent = text;
}

export function initFloating({ onPause, onStop }) {
  const bar = $('floating-bar');
  bar.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || e.target.closest('button')) return;
    e.preventDefault();
    call('StartWindowMove').catch((err) => console.warn('No se pudo mover la ventana:', err));
  });
  $('float-pause').addEventListener('click', onPause);
  $('float-stop').addEventListener('click', onStop);
}
