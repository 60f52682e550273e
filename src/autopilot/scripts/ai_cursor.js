// Shows the AI cursor dot moving to the control the agent acts on; with
// `pulse` it plays a short press.
function (elementId, pulse) {
  const el = document.querySelector('[data-korvel-id="' + elementId + '"]');
  if (!el) return;
  const r = el.getBoundingClientRect();
  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  // Near the right end of the control, centred vertically, off its text.
  const x = clamp(r.left + Math.min(0.85 * r.width, r.width - 10), 16, window.innerWidth - 16);
  const y = clamp(r.top + 0.5 * r.height, 16, window.innerHeight - 16);
  let dot = document.getElementById('korvel-ai-cursor');
  if (!dot) {
    dot = document.createElement('div');
    dot.id = 'korvel-ai-cursor';
    dot.style.cssText = [
      'position:fixed', 'left:50%', 'top:50%', 'width:22px', 'height:22px', 'border-radius:50%',
      'background:rgba(56,189,248,0.95)', 'border:3px solid #fff',
      'box-shadow:0 0 0 6px rgba(56,189,248,0.28), 0 4px 14px rgba(0,0,0,0.4)',
      'pointer-events:none', 'z-index:2147483647', 'transform:translate(-50%,-50%)',
      'transition:left 0.45s cubic-bezier(.22,1,.36,1), top 0.45s cubic-bezier(.22,1,.36,1), transform 0.18s ease',
    ].join(';');
    document.body.appendChild(dot);
    // Lay out the starting point first, so the move below is animated.
    void dot.offsetWidth;
  }
  dot.style.left = x + 'px';
  dot.style.top = y + 'px';
  if (pulse) {
    setTimeout(() => { dot.style.transform = 'translate(-50%,-50%) scale(0.76)'; }, 450);
    setTimeout(() => { dot.style.transform = 'translate(-50%,-50%) scale(1.08)'; }, 620);
    setTimeout(() => { dot.style.transform = 'translate(-50%,-50%) scale(1)'; }, 820);
  }
}
