// Shared feedback: toasts, the loading overlay driven by progress, and the
// Autopilot's intervention dialog.
import { call } from './bridge.js';
import { state, store } from './state.js';
import { $, errorText } from './util.js';
import { PROCESSING } from './texts.js';

const KINDS = new Set(['info', 'success', 'warning', 'error']);

// Shows `message` in the toast stack; lifetime 0 keeps it until closed. An
// action ({ label, run }) adds a button that runs it and closes the toast.
export function toast(message, kind = 'info', lifetime = 5500, action = null) {
  const stack = $('toasts');
  const item = document.createElement('div');
  item.className = `toast toast-${KINDS.has(kind) ? kind : 'info'}`;
  item.dataset.kind = KINDS.has(kind) ? kind : 'info';
  const text = document.createElement('span');
  text.className = 'toast-text';
  text.textContent = errorText(message);
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'toast-close';
  close.textContent = 'Cerrar';
  // What had the keyboard before: a toast closed from the keyboard gives the
  // focus back there instead of losing it with the toast.
  const before = document.activeElement;
  const dismiss = () => {
    const hadFocus = item.contains(document.activeElement);
    item.remove();
    if (!hadFocus) return;
    const back = before && before.isConnected && before !== document.body ? before : $('content');
    back?.focus?.({ preventScroll: true });
  };
  close.addEventListener('click', dismiss);
  item.append(text);
  if (action) {
    const act = document.createElement('button');
    act.type = 'button';
    act.className = 'toast-action';
    act.textContent = action.label;
    act.addEventListener('click', () => {
      dismiss();
      action.run();
    });
    item.append(act);
  }
  item.append(close);
  stack.append(item);
  if (lifetime > 0) setTimeout(dismiss, lifetime);
  return item;
}

const STOP_LABEL = '■ Detener generación';

// Shows the overlay. Without a percentage the bar stands at 25% with no
// label. A showing without a cancel action keeps the one already set, so the
// progress of a cancellable job never removes its stop button.
export function showLoading(title, subtitle, percent, cancel) {
  $('loading-title').textContent = title || PROCESSING;
  $('loading-subtitle').textContent = subtitle || 'Por favor espera un momento';
  const bar = $('loading-bar');
  const label = $('loading-percent');
  if (percent === undefined || percent === null || percent === '' || !Number.isFinite(Number(percent))) {
    bar.style.width = '25%';
    label.textContent = '';
  } else {
    const p = Math.min(100, Math.max(5, Math.round(Number(percent))));
    bar.style.width = `${p}%`;
    label.textContent = `${p}%`;
  }
  if (typeof cancel === 'function') store.set({overlayCancel: cancel});
  $('loading-overlay').hidden = false;
}

// The stop button of the render, analysis, narration and guide export
// overlays: the studio ends the running job, whose call then fails with its
// "cancelado por el usuario" text.
export function cancelJob() {
  call('CancelJob').catch((err) => console.warn('No se pudo cancelar el trabajo:', err));
  toast('Cancelando trabajo en curso...', 'warning', 3500);
}
cancelJob.label = 'Cancelar';

export function hideLoading() {
  store.set({overlayCancel: null});
  $('loading-overlay').hidden = true;
}

// Shows the failure of a call as an error toast and, when given, in a
// panel's output area.
export function reportError(err, output, lifetime = 7000) {
  const text = errorText(err);
  if (output) {
    const el = typeof output === 'string' ? $(output) : output;
    if (el) el.textContent = text;
  }
  toast(text, 'error', lifetime);
  return text;
}

// Asks the user in the page's own dialog; resolves true for `confirmLabel`,
// false for "Cancelar" (or Escape).
export function confirmDialog({ title, text, detail = '', confirmLabel, danger = true }) {
  const box = $('confirm');
  $('confirm-title').textContent = title;
  $('confirm-text').textContent = text;
  $('confirm-detail').textContent = detail;
  $('confirm-detail').hidden = !detail;
  const ok = $('confirm-ok');
  ok.textContent = confirmLabel;
  ok.className = `btn ${danger ? 'btn-danger' : 'btn-primary'}`;
  box.hidden = false;
  return new Promise((resolve) => {
    const finish = (answer) => {
      box.hidden = true;
      ok.removeEventListener('click', yes);
      $('confirm-cancel').removeEventListener('click', no);
      document.removeEventListener('keydown', key);
      resolve(answer);
    };
    const yes = () => finish(true);
    const no = () => finish(false);
    const key = (e) => {
      if (e.key === 'Escape') finish(false);
    };
    ok.addEventListener('click', yes);
    $('confirm-cancel').addEventListener('click', no);
    document.addEventListener('keydown', key);
    $('confirm-cancel').focus();
  });
}

export function openIntervention(payload) {
  const p = payload || {};
  $('intervention-title').textContent = p.reason || 'El agente necesita tu intervención';
  $('intervention-text').textContent =
    p.prompt || 'Completa el paso requerido en la ventana del navegador y pulsa Continuar.';
  $('intervention').hidden = false;
}

async function answerIntervention(proceed) {
  $('intervention').hidden = true;
  try {
    await call('ContinueAutopilot', proceed);
  } catch (err) {
    reportError(err);
  }
}

export function initFeedback() {
  // The overlay's stop button shows while there is something to stop.
  store.subscribe(
      ({overlayCancel: cancel}) => {
        const button = $('loading-cancel');
        button.hidden = !cancel;
        if (cancel) button.textContent = cancel.label || STOP_LABEL;
      },
      ['overlayCancel'],
  );
  $('loading-cancel').addEventListener('click', () => {
    const cancel = state.overlayCancel;
    if (cancel) cancel();
  });
  $('intervention-continue').addEventListener('click', () => answerIntervention(true));
  $('intervention-stop').addEventListener('click', () => answerIntervention(false));
}

// Runs a backend call that reports progress. The overlay is hidden when it
// ends; because events travel on their own stream, a last progress event can
// land just after the answer, so the overlay is hidden again shortly after
// unless another job has started meanwhile.
export async function withOverlay(fn) {
  store.update('runningJobs', (n) => n + 1);
  try {
    return await fn();
  } finally {
    store.update('runningJobs', (n) => n - 1);
    hideLoading();
    setTimeout(() => {
      if (state.runningJobs === 0) hideLoading();
    }, 400);
  }
}
