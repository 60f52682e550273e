// Checks that only the real engine can fail, run inside the page of the
// studio window: labels that wrap, elements that leave their card, native
// lists in light colours, emoji drawn as fallback boxes.

// Buttons (.btn) whose label runs over more than one line, and elements wider than
// the card that holds them. Answers a list of readable problems.
export function layoutProblems() {
  const problems = [];
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const name = (el) => {
    const id = el.id ? `#${el.id}` : '';
    const cls = typeof el.className === 'string' && el.className ? `.${el.className.trim().split(/\s+/).join('.')}` : '';
    return `${el.tagName.toLowerCase()}${id}${cls} "${(el.textContent || '').trim().slice(0, 40)}"`;
  };
  // Lines of a button's text: its text boxes that do not overlap vertically.
  const lineCount = (el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    const rects = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0).sort((a, b) => a.top - b.top);
    let lines = 0;
    let bottom = -Infinity;
    for (const r of rects) {
      if (r.top >= bottom - 1) {
        lines += 1;
        bottom = r.bottom;
      } else {
        bottom = Math.max(bottom, r.bottom);
      }
    }
    return lines;
  };
  for (const b of document.querySelectorAll('.btn')) {
    if (!shown(b) || !(b.textContent || '').trim()) continue;
    const lines = lineCount(b);
    if (lines > 1) problems.push(`label wraps onto ${lines} lines: ${name(b)}`);
  }
  for (const card of document.querySelectorAll('.card')) {
    if (!shown(card)) continue;
    const box = card.getBoundingClientRect();
    for (const el of card.querySelectorAll('button, input, select, textarea, label, h1, h2, h3, p, .pill, video, img')) {
      if (!shown(el)) continue;
      // Content inside a scrolling or clipping box is meant to scroll.
      let clipped = false;
      for (let p = el.parentElement; p && p !== card; p = p.parentElement) {
        if (getComputedStyle(p).overflowX !== 'visible') clipped = true;
      }
      if (clipped) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0) continue;
      if (r.left < box.left - 1 || r.right > box.right + 1) {
        problems.push(`leaves its card by ${Math.round(Math.max(box.left - r.left, r.right - box.right))} px: ${name(el)}`);
      }
    }
  }
  return problems;
}

// Lists whose colours are not the page's dark ones (the native GTK list
// would draw light on the dark page).
export function lightSelects() {
  const light = [];
  const luminance = (css) => {
    const m = css.match(/rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)/);
    if (!m) return 1;
    return (0.2126 * m[1] + 0.7152 * m[2] + 0.0722 * m[3]) / 255;
  };
  for (const s of document.querySelectorAll('select')) {
    if (s.getClientRects().length === 0) continue;
    const style = getComputedStyle(s);
    if (luminance(style.backgroundColor) > 0.3 || luminance(style.color) < 0.5) {
      light.push(`#${s.id}: ${style.backgroundColor} / ${style.color}`);
    }
    for (const o of s.options) {
      const os = getComputedStyle(o);
      if (luminance(os.backgroundColor) > 0.3) light.push(`#${s.id} option "${o.textContent}": ${os.backgroundColor}`);
    }
  }
  return light;
}

// Emoji the page uses that the engine draws as the fallback box of a
// missing glyph (or not at all): each is drawn on a canvas in the page's
// font and compared with a private-use character, which no font has.
export function emojiWithoutGlyph(list) {
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 64;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.font = `40px ${getComputedStyle(document.body).fontFamily}`;
  ctx.textBaseline = 'top';
  const draw = (text) => {
    ctx.clearRect(0, 0, 64, 64);
    ctx.fillStyle = '#000';
    ctx.fillText(text, 4, 4);
    return ctx.getImageData(0, 0, 64, 64).data;
  };
  const ink = (px) => px.filter((v, i) => i % 4 === 3 && v > 64).length;
  const box = draw('\u{E000}');
  const same = (a, b) => a.every((v, i) => v === b[i]);
  return list.filter((e) => {
    const px = draw(e);
    return ink(px) < 10 || same(px, box);
  });
}

// The emoji that stand in the page's own texts (navigation, buttons, titles).
export function pageEmoji() {
  const text = document.body.innerText + [...document.querySelectorAll('[title]')].map((e) => e.title).join(' ');
  const found = text.match(/\p{Extended_Pictographic}/gu) || [];
  return [...new Set(found)];
}
