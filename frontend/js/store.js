// A small observable store: one record, replaced (never edited) by set() and
// update(); every change is told to the subscribers with the keys it named.
// Free of the DOM and the bridge.

// A change made by a listener is told once the current one has reached every
// listener, so all of them hear the changes in the order they were made.
export function createStore(initial) {
  let current = Object.freeze({ ...initial });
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
  // counts as changed even when it holds the same value, so an editor that
  // changed a nested record in place says so by naming it.
  function set(patch) {
    const keys = Object.keys(patch || {});
    if (!keys.length) return;
    current = Object.freeze({ ...current, ...patch });
    queue.push(new Set(keys));
    if (!telling) tell();
  }

  return {
    // The current record (frozen: change it with set or update).
    get: () => current,
    set,
    // set(fn(current)): for changes computed from the record.
    update: (fn) => set(fn(current)),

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
