// The brand kit panel ("brandkit"). It loads the saved brand kit into the
// client state at start, which the render request uses.
//
// To be filled: the editor, its preview card, saving, syncing and the file
// choices.
import { call } from '../bridge.js';
import { state } from '../state.js';

export async function loadBrandKit() {
  try {
    const kit = await call('GetBrandKit');
    if (kit) state.brandKit = kit;
  } catch (err) {
    console.warn('No se pudo leer el Kit de Marca:', err);
  }
}

export function initBrandKit() {}
