/*
 * Turns print options into the parameter object for Page.printToPDF, copying the values unchecked
 * and fixing the transfer mode itself.
 */
#include "cdp/pdf.h"

namespace korvel::cdp {

base::Json PrintToPDFParams(const PrintOptions& opts) {
  base::Json j = base::Json::object();
  base::put(j, "landscape", opts.landscape);
  base::put(j, "displayHeaderFooter", opts.displayHeaderFooter);
  base::put(j, "printBackground", opts.printBackground);
  // Only presence is tested: an absent scale leaves the key out, while a scale set to 0 is still
  // sent.
  if (opts.scale) base::put(j, "scale", *opts.scale);
  base::put(j, "paperWidth", opts.paperWidth);
  base::put(j, "paperHeight", opts.paperHeight);
  base::put(j, "marginTop", opts.marginTop);
  base::put(j, "marginBottom", opts.marginBottom);
  base::put(j, "marginLeft", opts.marginLeft);
  base::put(j, "marginRight", opts.marginRight);
  base::put(j, "headerTemplate", opts.headerTemplate);
  base::put(j, "footerTemplate", opts.footerTemplate);
  base::put(j, "transferMode", "ReturnAsStream");
  return j;
}

}  // namespace korvel::cdp
