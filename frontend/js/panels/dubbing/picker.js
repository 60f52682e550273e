// The dubbing panel's choices above the workspace: the project selector, the
// target language chips with their counter, and the voice list.
import {refillSelect} from '../../choices.js';
import {state, store} from '../../state.js';
import {$, esc} from '../../util.js';
import {pickProject, projectChoices} from '../project_selector.js';

import {BUILT_IN_LANGUAGES, chipStatus, dubNote, keptVoice, selectionCounter, selectionForSource, toggleLanguage, voiceChoices,} from './logic.js';

// The project the selector should show now that the listing or the studio's
// selection may have changed.
export function followProjects() {
  const dir = pickProject(state.projects, state.projectDir, state.dubShownDir, state.dubSeenSelected);
  if (dir !== state.dubShownDir) store.set({dubShownDir: dir});
}

export function renderProjectSelect() {
  const select = $('dub-project');
  refillSelect(select, projectChoices(state.projects, dubNote));
  select.value = state.dubShownDir;
}

export function renderChips() {
  const box = $('dub-chips');
  if (!box) return;
  const source = state.dubSource;
  const languages =
      (state.dubLanguages.length ? state.dubLanguages : BUILT_IN_LANGUAGES).filter((l) => l.code !== source);
  box.replaceChildren(
      ...languages.map((l) => {
        const chip = document.createElement('button');
        chip.type = 'button';
        chip.className = 'dub-chip';
        chip.dataset.code = l.code;
        chip.classList.toggle('selected', state.dubSelectedLangs.includes(l.code));
        const summary = state.dubVersions.find((v) => v.language === l.code);
        const chipState = chipStatus(summary);
        chip.innerHTML = `<span class="dub-flag">${esc(l.flag)}</span>
        <span class="dub-chip-names"><strong>${esc(l.name)}</strong><small>${esc(l.native_name)}</small></span>
        ${chipState ? `<span class="dub-chip-status">${esc(chipState)}</span>` : ''}`;
        chip.addEventListener(
            'click', () => { store.update((s) => ({dubSelectedLangs: toggleLanguage(s.dubSelectedLangs, l.code)})); });
        return chip;
      }),
  );
  $('dub-counter').textContent = selectionCounter(state.dubSelectedLangs.length);
}

// A new source language leaves the targets (and the chips) without it.
export function changeSource(source) {
  store.update((s) => ({dubSource: source, dubSelectedLangs: selectionForSource(s.dubSelectedLangs, source)}));
}

// The account's voices replace the built-in ones.
export function renderVoices() {
  const select = $('dub-voice');
  const choices = voiceChoices(state.dubAccountVoices);
  refillSelect(select, choices, keptVoice(select.value, choices));
}
