// Lists the controls the agent may act on, marks each with data-korvel-id and
// places it on the full-screen recording as fractions of the screen.
function () {
  // Marks left by an earlier listing would make a new id match a control
  // that is no longer listed (lookups take the first match in the document).
  for (const old of document.querySelectorAll('[data-korvel-id]')) old.removeAttribute('data-korvel-id');
  const candidates = document.querySelectorAll(
    'a, button, input, select, textarea, [role="button"], [role="menuitem"], [role="tab"]');
  const vw = window.innerWidth || 1280;
  const vh = window.innerHeight || 720;
  const sw = (window.screen && window.screen.width) || vw;
  const sh = (window.screen && window.screen.height) || vh;
  // The browser's frame: page coordinates to screen coordinates.
  const screenX = window.screenX || 0;
  const screenY = window.screenY || 0;
  const leftOffset = Math.max(0, screenX + Math.max(0, (window.outerWidth - vw) / 2));
  const topOffset = Math.max(0, screenY + Math.max(0, window.outerHeight - vh));
  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  const out = [];
  let id = 1;
  for (const el of candidates) {
    const r = el.getBoundingClientRect();
    if (r.width < 12 || r.height < 12) continue;
    if (r.bottom < 0 || r.top > vh || r.right < 0 || r.left > vw) continue;
    // A candidate wrapping a whole form or section is not a control.
    if (r.width > 0.65 * vw && r.height > 0.40 * vh) continue;
    const style = window.getComputedStyle(el);
    if (style.visibility === 'hidden' || style.display === 'none' || style.opacity === '0') continue;
    const sources = [el.innerText, el.value, el.getAttribute('aria-label'),
                     el.getAttribute('placeholder'), el.getAttribute('title')];
    let text = '';
    for (const s of sources) {
      if (typeof s === 'string' && s.trim() !== '') { text = s; break; }
    }
    // Cut by characters, never inside a surrogate pair.
    text = Array.from(text.trim().replace(/\s+/g, ' ')).slice(0, 70).join('');
    const tag = el.tagName;
    if (text === '' && tag !== 'INPUT' && tag !== 'TEXTAREA' && tag !== 'SELECT') continue;
    el.setAttribute('data-korvel-id', String(id));
    out.push({
      id: id,
      tag: tag.toLowerCase(),
      type: el.getAttribute('type') || '',
      text: text,
      x: clamp((leftOffset + r.left) / sw, 0, 0.98),
      y: clamp((topOffset + r.top) / sh, 0, 0.98),
      w: Math.min(1, r.width / sw),
      h: Math.min(1, r.height / sh),
    });
    id++;
    if (out.length >= 90) break;
  }
  return out;
}
