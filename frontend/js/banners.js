// Which prerequisite banner each work panel shows for a client state: what
// is missing before that panel's work can be done, with the step to go to.
// Free of the DOM (nav.js puts them in their slots).
import { BANNER_TEXTS as T, GO_TO_STEP_1, GO_TO_STEP_2, GO_TO_STEP_3 } from './texts.js';

const CONNECT_FIRST = { title: T.connectFirst, action: GO_TO_STEP_1, target: 'connect' };

// { record, script, publish, autopilot }: a banner ({ title, detail, variant,
// action, target }) or null for each.
export function bannersFor(state) {
  const hasProject = !!state.projectDir;
  const segments = state.segments;
  const unvoiced = segments.filter((s) => !s.audio_path).length;

  const record = state.connected ? null : { ...T.recordOffline, action: GO_TO_STEP_1, target: 'connect' };

  let script = null;
  if (!state.connected) script = { ...CONNECT_FIRST, detail: T.scriptOffline };
  else if (!hasProject) script = { ...T.scriptNoProject, action: GO_TO_STEP_2, target: 'record' };
  else if (segments.length > 0 && unvoiced > 0) {
    script = { title: T.scriptUnvoiced.title(unvoiced), detail: T.scriptUnvoiced.detail, variant: 'info' };
  }

  let publish = null;
  if (!hasProject) publish = { ...T.publishNoProject, action: GO_TO_STEP_2, target: 'record' };
  else if (segments.length === 0) publish = { ...T.publishNoScript, action: GO_TO_STEP_3, target: 'script' };
  else if (unvoiced === segments.length) publish = { ...T.publishNoVoice, target: 'script' };
  else if (!state.finalVideoPath) publish = { ...T.publishReady, variant: 'info' };

  const autopilot = state.connected ? null : { ...CONNECT_FIRST, detail: T.autopilotOffline };
  return { record, script, publish, autopilot };
}
