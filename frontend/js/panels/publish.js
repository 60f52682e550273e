// The render and publication panel ("publish"). Its frame is in place: the
// banner slot, the render and publish buttons whose enabling the navigation
// computes (ids "btn-render", "btn-publish") and the final preview
// ("final-preview") that selecting a project fills.
//
// To be filled: the render options, the render request, the effect badges
// (follow onProjectSelected and onScriptLoaded of projects.js) and the
// publication form.

export function initPublish() {}
