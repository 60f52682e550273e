// Scrolls the page, or its largest scrollable panel, by `distance` pixels over
// `duration` ms with an ease-in-out curve; resolves true when done.
function (distance, duration) {
  const scrollsWindow = () => {
    const root = document.scrollingElement || document.documentElement;
    return root.scrollHeight - root.clientHeight > 20;
  };
  const isScrollable = (el) => {
    const oy = window.getComputedStyle(el).overflowY;
    return (oy === 'auto' || oy === 'scroll') && el.scrollHeight - el.clientHeight > 20;
  };
  let target = null;
  if (!scrollsWindow()) {
    let best = 0;
    for (const el of document.querySelectorAll('main, [class*="content"], [class*="modal"], div')) {
      if (!isScrollable(el)) continue;
      const area = el.clientWidth * el.clientHeight;
      if (target === null || area > best) { target = el; best = area; }
    }
  }
  const ease = (t) => (t < 0.5 ? 4 * t * t * t : 1 - Math.pow(2 - 2 * t, 3) / 2);
  const start = target ? target.scrollTop : window.scrollY;
  const span = Math.max(200, duration);
  return new Promise((resolve) => {
    const t0 = performance.now();
    const frame = (now) => {
      // A frame time may fall just before t0.
      const progress = Math.min(1, Math.max(0, now - t0) / span);
      const pos = start + distance * ease(progress);
      if (target) target.scrollTop = pos; else window.scrollTo(0, pos);
      if (progress >= 1) resolve(true); else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}
