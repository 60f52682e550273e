// The choices of the page's drop-down lists: the markup of a list's options,
// refilling a list while keeping the user's choice, and the lists offered in
// more than one panel.
import { esc } from './util.js';

// The narration tones, as the script and Autopilot panels offer them.
export const TONES = [
  ['didactico', 'Didáctico'],
  ['docente', 'Docente'],
  ['profesional', 'Profesional'],
  ['cercano', 'Cercano'],
];

// The same tones in the dubbing panel's order, which puts "profesional" second.
export const DUB_TONES = ['didactico', 'profesional', 'docente', 'cercano'].map((v) => TONES.find(([value]) => value === v));

// `<option>` markup for [value, label] pairs, `chosen` selected.
export function optionsHtml(list, chosen) {
  return list
    .map(([value, label]) => `<option value="${esc(value)}"${value === chosen ? ' selected' : ''}>${esc(label)}</option>`)
    .join('');
}

// Replaces the options of `select` with [value, label] pairs; the value shown
// before stays chosen when still offered, else `fallback` (when given).
export function refillSelect(select, list, fallback) {
  const previous = select.value;
  select.replaceChildren(...list.map(([value, label]) => new Option(label, value)));
  if (list.some(([value]) => value === previous)) select.value = previous;
  else if (fallback !== undefined) select.value = fallback;
}
