// What the dubbing panel's views share: the language records, the project the
// panel shows, its status line (kept per project) and the active dub's edits.
import {reportError} from '../../feedback.js';
import {state, store} from '../../state.js';
import {patchAt} from '../../store.js';

import {languageInfo} from './logic.js';

export const lang = (code) => languageInfo(code, state.dubLanguages);
export const flagName = (code) => `${lang(code).flag} ${lang(code).name}`;
export const seconds = (v) => `${(Number(v) || 0).toFixed(2)}s`;

// The project the panel's selector shows.
export const shownDir = () => state.dubShownDir;

// The status area belongs to a project: each project keeps its last status,
// shown again when it is chosen, so a finished batch never shows under another.
export function status(text, dir = shownDir()) { store.update('dubStatus', (all) => ({...all, [dir]: text})); }

// A failed call: an error toast, and its text as the project's status.
export function fail(err, dir = shownDir()) { status(reportError(err), dir); }

// Opens `dub` (null: none) as a newly loaded dub: the workspace's fields,
// segments and output are drawn from it anew.
export function setActiveDub(dub) {
  store.update((s) => ({
                 activeDub: dub ? {...dub, segments: Array.isArray(dub.segments) ? dub.segments : []} : null,
                 activeDubLoad: s.activeDubLoad + 1,
               }));
}

// The active dub with `patch` merged in.
export function editActiveDub(patch) { store.update('activeDub', (dub) => dub && {...dub, ...patch}); }

// The active dub's segment at `index` with `patch` merged in.
export function editDubSegment(index, patch) {
  store.update('activeDub', (dub) => dub && {...dub, segments: patchAt(dub.segments, index, patch)});
}
