// Small helpers every screen uses: escaping text for markup, the cleaned text
// of an error, the page address of a local media file, formatting, filling a
// form field, and calling a function later, once or one at a time.

const entities = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

// Text safe to put inside markup (element content or a double-quoted attribute).
export function esc(value) {
  return String(value ?? '').replace(/[&<>"]/g, (c) => entities[c]);
}

// An error's message (or the value itself) as text, trimmed, without a
// leading "Error:" the backend or the browser may have put in front.
export function errorText(err) {
  const raw = err && typeof err === 'object' && 'message' in err ? err.message : err;
  return String(raw ?? '').trim().replace(/^error:\s*/i, '');
}

// The page address of a local file; the time stamp defeats caching so a file
// rewritten under the same name shows anew.
export function mediaUrl(path) {
  if (!path) return '';
  return `/local-media?path=${encodeURIComponent(path)}&t=${Date.now()}`;
}

// "%.1f" / "%.2f" style formatting of a number.
export function fixed(value, digits) {
  const n = Number(value);
  return (Number.isFinite(n) ? n : 0).toFixed(digits);
}

const two = (n) => String(n).padStart(2, '0');

// Milliseconds as "HH:MM:SS".
export function clock(ms) {
  const total = Math.max(0, Math.floor(ms / 1000));
  return `${two(Math.floor(total / 3600))}:${two(Math.floor((total % 3600) / 60))}:${two(total % 60)}`;
}

// A moment as the studio shows time stamps: "dd/mm/yyyy hh:mm", local time.
export function localStamp(date) {
  const d = date instanceof Date ? date : new Date(date);
  if (Number.isNaN(d.getTime())) return '';
  return `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

// "a, b ,, c" → ["a", "b", "c"].
export function splitTags(text) {
  return String(text ?? '')
    .split(',')
    .map((t) => t.trim())
    .filter((t) => t !== '');
}

export const $ = (id) => document.getElementById(id);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Sets an element's text when the element exists (panels filled later may lack it).
export function setText(id, text) {
  const el = $(id);
  if (el) el.textContent = text;
}

// Puts `value` in a form field unless it already shows it or the user is
// typing in it (a redraw while typing keeps the caret where it is).
export function showValue(field, value) {
  const text = String(value ?? '');
  if (field.value !== text && document.activeElement !== field) field.value = text;
}

// fn(), run `ms` after the last of a burst of calls.
export function debounce(fn, ms) {
  let timer = null;
  return () => {
    clearTimeout(timer);
    timer = setTimeout(fn, ms);
  };
}

// fn()'s answer, made on the first call and kept.
export function once(fn) {
  let made = false;
  let value;
  return () => {
    if (!made) {
      value = fn();
      made = true;
    }
    return value;
  };
}

// fn() (which answers a promise), never twice at once: a call while one runs
// waits for the same answer.
export function oneAtATime(fn) {
  let running = null;
  return () => {
    if (!running) {
      running = fn().finally(() => { running = null; });
    }
    return running;
  };
}
