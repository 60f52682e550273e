// Copying a text field's content for the user: the clipboard API, or the
// selection where the browser does not trust the page with it.
export async function copyText(area) {
  try {
    await navigator.clipboard.writeText(area.value);
    return true;
  } catch {
    area.focus();
    area.select();
    return document.execCommand('copy');
  }
}
