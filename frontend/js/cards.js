// Drawing a list of cards from the store: while the list keeps its shape
// (the same items in the same order, as `shape` names them) the cards stay
// and `refresh` brings their fields up to date, so a field being typed in
// keeps its focus and caret; another shape builds the cards anew.
export function drawCards(box, items, {shape, build, refresh, empty}) {
  if (!items.length && empty !== undefined) {
    box.dataset.shape = '';
    box.innerHTML = empty;
    return;
  }
  if (box.dataset.shape === shape) {
    [...box.children].forEach((card, i) => refresh(card, items[i], i));
    return;
  }
  box.dataset.shape = shape;
  box.replaceChildren(...items.map((item, i) => build(item, i)));
}
