// The diagnostics a user copies into a bug report: what they hold, and that
// the cloud token never appears, wherever it was quoted.
#include "app/diagnostics.h"

#include <gmock/gmock.h>

namespace korvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Compares the whole report for a filled set of facts, then checks the fallback texts when little
// is known.
TEST(DiagnosticsReport, VersionToolsConnectionAndJobsButNoToken) {
  DiagnosticFacts f;
  f.version = "1.0.0";
  f.system = "Debian GNU/Linux 12 (bookworm)";
  f.session = "x11";
  f.display = ":0";
  // Each tool has a name, a path, a version line and an install hint. The report shows path and
  // version for a tool that was found, and the hint for one that was not.
  f.tools = {{"FFmpeg", "/usr/bin/ffmpeg", "ffmpeg version 5.1.6-0+deb12u1", "instálalo con: sudo apt install ffmpeg"},
             {"Navegador (Autopilot y PDF)", "", "", "instálalo con: sudo apt install chromium"}};
  f.connected = true;
  f.tenant_url = "https://acme.korvel.app";
  f.projects_dir = "/home/ana/Videos/KORVEL Studio";
  // The token sits in the middle of an error text, so hiding it must work on the finished lines
  // and not just on a field of its own.
  f.job_lines = {"RenderSegmentedVideo: empieza", "RenderSegmentedVideo: error (3.1 s): 401 tok_SECRET_123 rechazado"};
  std::string text = DiagnosticsReport(f, {"tok_SECRET_123", ""});
  EXPECT_EQ(text,
            "KORVEL Studio 1.0.0\n"
            "Sistema: Debian GNU/Linux 12 (bookworm)\n"
            "Sesión: x11, :0\n"
            "FFmpeg: /usr/bin/ffmpeg (ffmpeg version 5.1.6-0+deb12u1)\n"
            "Navegador (Autopilot y PDF): no encontrado (instálalo con: sudo apt install chromium)\n"
            "Nube: https://acme.korvel.app\n"
            "Proyectos: /home/ana/Videos/KORVEL Studio\n"
            "Últimos trabajos:\n"
            "  RenderSegmentedVideo: empieza\n"
            "  RenderSegmentedVideo: error (3.1 s): 401 [oculto] rechazado\n");
  EXPECT_THAT(text, Not(HasSubstr("tok_SECRET")));

  // Only the version is set, so the system, connection and job lines must each print their
  // fallback.
  DiagnosticFacts none;
  none.version = "1.0.0";
  std::string empty = DiagnosticsReport(none, {});
  EXPECT_THAT(empty, HasSubstr("Sistema: desconocido\n"));
  EXPECT_THAT(empty, HasSubstr("Nube: sin conectar\n"));
  EXPECT_THAT(empty, HasSubstr("Últimos trabajos:\n  (ninguno desde que se abrió el estudio)\n"));
}

TEST(JobLines, KeepsTheLastForty) {
  JobLines lines;
  for (int i = 0; i < 45; ++i) lines.add("línea " + std::to_string(i));
  auto kept = lines.last();
  ASSERT_EQ(kept.size(), JobLines::kKept);
  EXPECT_EQ(kept.front(), "línea 5");
  EXPECT_EQ(kept.back(), "línea 44");
}

}  // namespace
}  // namespace korvel::app
