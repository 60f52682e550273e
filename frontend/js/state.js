// The page's client state: one record for the page's lifetime, held by a
// store. Panels change it only through store.set()/update(); the navigation's
// badges, banners and buttons and the panels that show a part of it follow
// every change by subscribing.
import { createStore } from './store.js';

export const NO_PROJECT_META = Object.freeze({
  has_webcam: false,
  has_mic_track: false,
  has_system_track: false,
  clicks_count: 0,
});

export const store = createStore(
    {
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
      // Whether the connected tenant answered its last account request: "" not
      // asked yet (or not connected), "ok", or the failure's text.
      tenantAnswer: '',

      // Guide screen: the project its selector shows, the project the guide
      // belongs to and the studio selection the selector last followed; the
      // guide being edited (with a number that grows each time a guide is opened
      // and one that grows with each screenshot taken again), the open tab.
      eduShownDir: '',
      eduGuideDir: '',
      eduSeenSelected: '',
      eduGuide: null,
      eduGuideLoad: 0,
      eduShotsTaken: 0,
      eduTab: 'steps',
      eduExportResult: null,
      eduLiveAnswers: {},
      eduLiveGraded: false,

      // Dubbing screen: the project its selector shows and the studio selection
      // the selector last followed, the status line of each project (by folder),
      // the source and target languages, the account's voices, the sync mode the
      // pace pills follow, the project's dubs and the dub being edited (with a
      // number that grows each time a dub is opened).
      dubShownDir: '',
      dubSeenSelected: '',
      dubStatus: {},
      dubLanguages: [],
      dubSource: 'es',
      dubSelectedLangs: ['en'],
      dubAccountVoices: [],
      dubSyncMode: 'fit_speed',
      dubVersions: [],
      activeDub: null,
      activeDubLoad: 0,

      // The saved brand kit.
      brandKit: null,

      mediaDevices: {cameras: [], microphones: [], system_audios: [], all_audios: []},
      selectedProjectMeta: NO_PROJECT_META,

      // The first entry of the last project listing, or null.
      resumeProject: null,
      // What the loading overlay's stop button runs, or null.
      overlayCancel: null,
      // How many calls run under the overlay.
      runningJobs: 0,
      // The panel shown.
      panel: 'home',
      // Whether only the floating recording bar shows.
      floating: false,
      // What this desktop session lets a recording do (GetCaptureLimits), or null.
      captureLimits: null,
      // The recording under way: whether it runs and is paused, whether a pause
      // or resume call is on its way, the time recorded before the current
      // stretch and when that stretch began, and the clock's interval.
      // The notices of recordings finished at start already told.
      recoveriesTold: [],
      recording: {active: false, paused: false, busy: false, accumulatedMs: 0, stretchStart: 0, timer: null},
    },
    // Frozen all the way down: a panel that edits a nested record in place
    // throws instead of changing what the others see without telling them.
    {deep: true},
);

// The current record to read (`state.projectDir`); writing to it throws, so
// every change goes through the store and reaches its subscribers.
export const state = new Proxy(
  {},
  {
    get: (_, key) => store.get()[key],
    has: (_, key) => key in store.get(),
    set: () => false,
    deleteProperty: () => false,
    defineProperty: () => false,
  },
);

// Makes a video just made (a recording, an Autopilot run) the selected
// project; `meta` says which tracks it has.
export function selectNewVideo(r, sourceMode, meta) {
  store.set({
    sourceMode,
    projectDir: r.project_dir || '',
    rawVideoPath: r.raw_video_path || '',
    finalVideoPath: '',
    selectedProjectMeta: meta,
  });
}

// What the render options need to know of a project summary.
export function metaOf(p) {
  return {
    has_webcam: !!p.has_webcam,
    has_mic_track: !!p.has_mic_track,
    has_system_track: !!p.has_system_track,
    clicks_count: p.clicks_count || 0,
  };
}

// Forgets the selected project and its script.
export function clearSelection() {
  store.set({
    sourceMode: '',
    projectDir: '',
    rawVideoPath: '',
    finalVideoPath: '',
    segments: [],
    selectedProjectMeta: NO_PROJECT_META,
  });
}

export function allSegmentsVoiced(segments = state.segments) {
  return segments.length > 0 && segments.every((s) => !!s.audio_path);
}
