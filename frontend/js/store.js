// A small observable store: one record, replaced (never edited) by set() and
// update(); every change is told to the subscribers with the keys it named.
// Free of the DOM and the bridge.

const isPlain = (v) => {
  if (Array.isArray(v)) return true;
  if (v === null || typeof v !== 'object') return false;
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null;
};

// Freezes a value and every plain object and array inside it, so an edit in
// place throws (modules run in strict mode) instead of going unheard.
// Functions, class instances and elements are left as they are.
export function deepFreeze(value) {
  if (!isPlain(value) || Object.isFrozen(value)) return value;
  Object.freeze(value);
  for (const v of Object.values(value)) deepFreeze(v);
  return value;
}

// A change made by a listener is told once the current one has reached every
// listener, so all of them hear the changes in the order they were made.
// With `deep`, the values put in the record are frozen all the way down: the
// page's store uses it, so a nested record cannot be changed behind it.
export function createStore(initial, {deep = false} = {}) {
  const freeze = (rec) => (deep ? deepFreeze(rec) : Object.freeze(rec));
  let current = freeze({...initial});
  const listeners = [];
  const queue = [];
  let telling = false;

  function tell() {
    telling = true;
    let failure = null;
    try {
      while (queue.length) {
        const changed = queue.shift();
        for (const entry of [...listeners]) {
          if (!listeners.includes(entry)) continue; // removed by an earlier listener
          if (entry.keys && !entry.keys.some((k) => changed.has(k))) continue;
          try {
            entry.listener(current, changed);
          } catch (err) {
            // The other listeners still follow; the first failure is thrown after.
            failure ??= { err };
          }
        }
      }
    } finally {
      telling = false;
    }
    if (failure) throw failure.err;
  }

  // Takes the keys of `patch` into a new record. A key named in the patch
  // counts as changed even when it holds the same value.
  function set(patch) {
    const keys = Object.keys(patch || {});
    if (!keys.length) return;
    current = freeze({...current, ...patch});
    queue.push(new Set(keys));
    if (!telling) tell();
  }

  return {
    // The current record (frozen: change it with set or update).
    get: () => current,
    set,
    // update(fn): set(fn(current)), for changes computed from the record.
    // update(key, fn): sets `key` to fn(its current value); fn answers a new
    // value (a copy with the change), never the old one edited.
    update(keyOrFn, fn) {
      if (typeof keyOrFn === 'function')
        set(keyOrFn(current));
      else
        set({[keyOrFn]: fn(current[keyOrFn])});
    },

    // listener(record, changedKeys) after every change, or only after changes
    // naming one of `keys`. Answers a function that unsubscribes.
    subscribe(listener, keys = null) {
      const entry = { listener, keys: keys ? [...keys] : null };
      listeners.push(entry);
      return () => {
        const i = listeners.indexOf(entry);
        if (i >= 0) listeners.splice(i, 1);
      };
    },
  };
}

// A copy of `list` with the item at `index` merged with `patch` (the list
// itself when there is no such item).
export function patchAt(list, index, patch) {
  if (index < 0 || index >= list.length) return list;
  return list.map((item, i) => (i === index ? {...item, ...patch} : item));
}

// A copy of `list` without the item at `index`.
export function removeAt(list, index) { return list.filter((_, i) => i !== index); }
