// cdp/pdf.h: the options of printing a page to PDF and the protocol
// parameters they become. The document always comes back as a stream, read in
// pieces, so a long guide never has to fit in one protocol message.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace korvel::cdp {

struct PrintOptions {
  bool landscape = false;
  bool displayHeaderFooter = false;
  bool printBackground = false;
  std::optional<double> scale;  // the browser's default when absent
  double paperWidth = 8.5;  // inches
  double paperHeight = 11;
  double marginTop = 0.4;
  double marginBottom = 0.4;
  double marginLeft = 0.4;
  double marginRight = 0.4;
  std::string headerTemplate;
  std::string footerTemplate;
};

// Page.printToPDF parameters, with transferMode "ReturnAsStream".
base::Json PrintToPDFParams(const PrintOptions& opts);

}  // namespace korvel::cdp
