// The card of the project's dubbed languages; the one being edited is marked.
import {state} from '../../state.js';
import {DUB_DRAFT} from '../../texts.js';
import {$, esc} from '../../util.js';

import {versionMeta, versionPill} from './logic.js';
import {lang} from './shared.js';

// onOpen(code) when a version is clicked.
export function renderVersions(onOpen) {
  const card = $('dub-versions-card');
  card.hidden = !state.dubVersions.length;
  $('dub-versions')
      .replaceChildren(
          ...state.dubVersions.map((v) => {
            const item = document.createElement('button');
            item.type = 'button';
            item.className = 'dub-version';
            item.dataset.code = v.language;
            const l = lang(v.language);
            const pill = versionPill(v);
            item.innerHTML = `<span class="dub-flag">${esc(v.flag || l.flag)}</span>
        <strong class="dub-version-label">${esc(v.label || l.name)}</strong>
        <span class="pill dub-version-pill${pill === DUB_DRAFT ? '' : ' ready'}">${esc(pill)}</span>
        <span class="dub-version-meta">${esc(versionMeta(v))}</span>`;
            item.addEventListener('click', () => onOpen(v.language));
            return item;
          }),
      );
  markActiveVersion();
}

export function markActiveVersion() {
  const dub = state.activeDub;
  for (const item of document.querySelectorAll('.dub-version')) {
    item.classList.toggle('active', !!dub && item.dataset.code === dub.target_language);
  }
}
