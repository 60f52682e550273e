// The user's capture, render and publication options, remembered across
// starts: the studio keeps them (GetPageChoices / SavePageChoices), since the
// page's own storage is per address and the address changes at every start.
// The first start keeps the page's defaults.
import { call, has } from './bridge.js';
import {$, debounce} from './util.js';

// The fields remembered, by id: check boxes keep `checked`, the rest `value`.
const REMEMBERED = [
  'record-fps', 'opt-countdown', 'opt-floating', 'opt-hide-mouse', 'opt-clicks', 'opt-webcam', 'opt-mic', 'opt-system',
  'script-lang', 'script-tone',
  'opt-burn-subs', 'opt-highlight', 'opt-zoom', 'zoom-factor', 'zoom-smooth', 'webcam-position', 'webcam-size',
  'opt-mix', 'mix-include-mic', 'mix-include-system', 'mix-narration', 'mix-mic', 'mix-system', 'mix-ducking',
  'publish-format',
];

const isBox = (el) => el.type === 'checkbox';

function collect() {
  const out = {};
  for (const id of REMEMBERED) {
    const el = $(id);
    if (el) out[id] = isBox(el) ? el.checked : el.value;
  }
  return out;
}

const saveSoon = debounce(() => {
  call('SavePageChoices', collect()).catch((err) => console.warn('No se pudieron guardar tus opciones:', err));
}, 300);

// Puts the saved choices back, as if the user had set them (so what depends
// on a box follows it), then saves each change.
export async function restoreChoices() {
  if (!has('GetPageChoices')) return;
  let saved = {};
  try {
    saved = (await call('GetPageChoices')) || {};
  } catch (err) {
    console.warn('No se pudieron leer tus opciones:', err);
  }
  for (const id of REMEMBERED) {
    const el = $(id);
    if (!el || !(id in saved)) continue;
    const v = saved[id];
    if (isBox(el)) {
      if (typeof v !== 'boolean' || el.checked === v) continue;
      el.checked = v;
    } else {
      // A value this build no longer offers is left at its default.
      if (el.tagName === 'SELECT' && ![...el.options].some((o) => o.value === String(v))) continue;
      el.value = String(v);
    }
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }
  if (has('SavePageChoices')) {
    for (const id of REMEMBERED) {
      const el = $(id);
      el?.addEventListener('change', saveSoon);
      if (el && el.type === 'range') el.addEventListener('input', saveSoon);
    }
  }
}
