// The page's client state: one record for the page's lifetime. Panels read
// and change it directly; after a change they call refreshUi() (nav.js) so the
// badges, banners and button states follow.

export const state = {
  connected: false,
  // "manual", "autopilot" or "" for the selected project.
  sourceMode: '',
  projectDir: '',
  rawVideoPath: '',
  finalVideoPath: '',
  // ScriptSegment records of the script being edited.
  segments: [],
  socialAccounts: [],
  projects: [],
  // The last GetStatus answer (null before the first one).
  status: null,

  // Guide screen.
  eduGuide: null,
  eduExportResult: null,
  eduLiveAnswers: {},
  eduLiveGraded: false,

  // Dubbing screen.
  dubLanguages: [],
  dubSelectedLangs: ['en'],
  dubVersions: [],
  activeDub: null,

  // The saved brand kit.
  brandKit: null,

  mediaDevices: { cameras: [], microphones: [], system_audios: [], all_audios: [] },
  selectedProjectMeta: { has_webcam: false, has_mic_track: false, has_system_track: false, clicks_count: 0 },

  // The first entry of the last project listing, or null.
  resumeProject: null,
  // What the loading overlay's stop button runs, or null.
  overlayCancel: null,
};

// Forgets the selected project and its script.
export function clearSelection() {
  state.sourceMode = '';
  state.projectDir = '';
  state.rawVideoPath = '';
  state.finalVideoPath = '';
  state.segments = [];
  state.selectedProjectMeta = { has_webcam: false, has_mic_track: false, has_system_track: false, clicks_count: 0 };
}

export function allSegmentsVoiced() {
  return state.segments.length > 0 && state.segments.every((s) => !!s.audio_path);
}
