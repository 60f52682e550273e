// The page's one way to the studio: bound method calls, the list of bound
// methods and the studio's events. Every panel talks to the backend only here.
import {once} from './util.js';

// The method names the studio wrote into the page when it served it, or null
// (a page served without them, or outside a page).
function embeddedMethodNames() {
  const slot = typeof document === 'undefined' ? null : document.getElementById('bridge-methods');
  try {
    const names = JSON.parse(slot?.textContent || 'null');
    return Array.isArray(names) && names.length ? names : null;
  } catch {
    return null;
  }
}

// Names of the methods the studio offers, known when the page starts: from
// the page itself, else asked once.
const methodNames = new Set(
  embeddedMethodNames() ??
    (await fetch('/bridge/methods')
      .then((r) => (r.ok ? r.json() : []))
      .catch(() => [])),
);

// Calls a bound method with its arguments in order; resolves with its result
// or rejects with the studio's error text. A method the studio does not offer
// is a mistake of the page: the call rejects, naming it, and sends nothing.
export async function call(method, ...args) {
  if (!methodNames.has(method)) throw new Error(`Función no disponible: ${method}`);
  const res = await fetch(`/bridge/call/${encodeURIComponent(method)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  if (!res.ok) {
    const text = await res.text().catch(() => '');
    throw new Error(text || `error ${res.status}`);
  }
  const envelope = await res.json();
  if (Object.prototype.hasOwnProperty.call(envelope, 'error')) throw new Error(envelope.error);
  return envelope.result;
}

// Whether the studio offers `method`.
export function has(method) {
  return methodNames.has(method);
}

// The studio's event stream, opened by the first listener.
const events = once(() => new EventSource('/bridge/events'));

// Calls `handler(payload)` for every event `event`; answers a function that
// stops listening.
export function on(event, handler) {
  const source = events();
  const listener = (e) => {
    let payload = null;
    try {
      payload = JSON.parse(e.data);
    } catch {
      payload = null;
    }
    handler(payload);
  };
  source.addEventListener(event, listener);
  return () => source.removeEventListener(event, listener);
}
