#include <gtest/gtest.h>

#include "recorder/pipewire_capture_args.h"
#include "recorder/portal_bus.h"
#include "recorder/portal_screencast.h"
#include "recorder/session_type.h"

namespace korvel::recorder {
namespace {

TEST(PipeWireCaptureArgs, ConstantRateH264InFragmentedMP4FromThePortalNode) {
  EXPECT_EQ(PipewireScreenArgs(3, 47, 30, "/p/o'k/capture_seg_001.mp4"),
            (std::vector<std::string>{"-e",
                                      "pipewiresrc",
                                      "fd=3",
                                      "path=47",
                                      "do-timestamp=true",
                                      "keepalive-time=100",
                                      "!",
                                      "videorate",
                                      "!",
                                      "video/x-raw,framerate=30/1",
                                      "!",
                                      "videoconvert",
                                      "!",
                                      "video/x-raw,format=I420",
                                      "!",
                                      "x264enc",
                                      "speed-preset=veryfast",
                                      "pass=qual",
                                      "quantizer=14",
                                      "key-int-max=60",
                                      "!",
                                      "h264parse",
                                      "!",
                                      "mp4mux",
                                      "fragment-duration=1000",
                                      "streamable=true",
                                      "!",
                                      "filesink",
                                      "buffer-mode=unbuffered",
                                      "location=/p/o'k/capture_seg_001.mp4"}));
  // The rate and the key-frame distance follow the recording's frame rate.
  const auto at24 = PipewireScreenArgs(5, 1, 24, "o.mp4");
  EXPECT_EQ(at24[2], "fd=5");
  EXPECT_EQ(at24[3], "path=1");
  EXPECT_EQ(at24[9], "video/x-raw,framerate=24/1");
  EXPECT_EQ(at24[19], "key-int-max=48");
}

// After a pause the cast may send nothing until the screen changes: the
// segment lays the cast over the last frame kept, so a still screen is
// recorded as it is instead of leaving an empty file.
TEST(PipeWireCaptureArgs, AfterAPauseTheCastIsLaidOverTheLastFrame) {
  EXPECT_EQ(PipewireScreenArgs(3, 47, 30, "/p/o'k/capture_seg_002.mp4", "/p/100%/capture_last_frame.png"),
            (std::vector<std::string>{
                "-e", "compositor", "name=mix", "sink_0::zorder=0", "sink_1::zorder=1",
                // After the cast's end its last frame stays above the picture.
                "sink_1::repeat-after-eos=true",
                // Output from the first picture on, never the empty background.
                "start-time-selection=first", "background=black", "!", "video/x-raw,format=I420,framerate=30/1", "!",
                "x264enc", "speed-preset=veryfast", "pass=qual", "quantizer=14", "key-int-max=60", "!", "h264parse",
                "!", "mp4mux", "fragment-duration=1000", "streamable=true", "!", "filesink", "buffer-mode=unbuffered",
                "location=/p/o'k/capture_seg_002.mp4",
                // The picture: its own source (an interrupt's end of stream reaches it),
                // its name escaped for the source's numbering pattern, at the cast's rate.
                "multifilesrc", "location=/p/100%%/capture_last_frame.png", "loop=true",
                "caps=image/png,framerate=30/1", "!", "pngdec", "!", "videoconvert", "!", "video/x-raw,format=I420",
                "!", "identity", "sync=true", "!", "mix.sink_0",
                // The cast, above it.
                "pipewiresrc", "fd=3", "path=47", "do-timestamp=true", "keepalive-time=100", "!", "videorate", "!",
                "video/x-raw,framerate=30/1", "!", "videoconvert", "!", "video/x-raw,format=I420", "!", "mix.sink_1"}));
  // Without a picture (the first segment) the cast goes straight to the encoder.
  EXPECT_EQ(PipewireScreenArgs(3, 47, 30, "o.mp4", ""), PipewireScreenArgs(3, 47, 30, "o.mp4"));
  const auto at24 = PipewireScreenArgs(3, 47, 24, "o.mp4", "s.png");
  EXPECT_EQ(at24[9], "video/x-raw,format=I420,framerate=24/1");
  EXPECT_EQ(at24[29], "caps=image/png,framerate=24/1");
}

TEST(PipeWireCaptureArgs, LastFrameOfASegment) {
  EXPECT_EQ(SegmentLastFrameArgs("/p/capture_seg_001.mp4", "/p/.capture_last_frame.png.tmp-1.png"),
            (std::vector<std::string>{"-hide_banner", "-y", "-sseof", "-0.3", "-i", "/p/capture_seg_001.mp4", "-an",
                                      "-update", "1", "/p/.capture_last_frame.png.tmp-1.png"}));
}

TEST(DisplaySession, WaylandWhenTheSessionSaysSoOrNoXDesktopIsThere) {
  const struct {
    const char* type;
    const char* wayland;
    bool xUsable;
    DisplaySession want;
  } cases[] = {
      {"wayland", "wayland-0", true, DisplaySession::Wayland},  // XWayland shows only its own windows
      {"Wayland", "", true, DisplaySession::Wayland},
      {" wayland ", "", false, DisplaySession::Wayland},
      {"", "wayland-1", false, DisplaySession::Wayland},  // a compositor without a session manager
      {"tty", "wayland-1", false, DisplaySession::Wayland},
      {"", "wayland-1", true, DisplaySession::X11},  // a nested compositor inside an X session
      {"x11", "", true, DisplaySession::X11},
      {"x11", "wayland-0", true, DisplaySession::X11},
      {"", "", false, DisplaySession::X11},  // nothing at all: the X11 error says why
      {"", "   ", false, DisplaySession::X11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectDisplaySession(SessionEnv{c.type, c.wayland}, c.xUsable), c.want)
        << "'" << c.type << "' '" << c.wayland << "' x=" << c.xUsable;
  }
}

TEST(CaptureLimits, WaylandAllowsNoWindowListNoGlobalKeysNoClickLog) {
  EXPECT_EQ(
      base::DumpJsonCompact(CaptureLimitsFor(DisplaySession::Wayland).toJson()),
      R"({"session":"wayland","window_list":false,"global_hotkeys":false,"click_tracking":false,"status_area":true})");
  EXPECT_EQ(base::DumpJsonCompact(CaptureLimitsFor(DisplaySession::X11).toJson()),
            R"({"session":"x11","window_list":true,"global_hotkeys":true,"click_tracking":true,"status_area":true})");
  // A portal that binds F9 and F10 gives the keys back, and nothing else.
  EXPECT_EQ(
      base::DumpJsonCompact(CaptureLimitsFor(DisplaySession::Wayland, true).toJson()),
      R"({"session":"wayland","window_list":false,"global_hotkeys":true,"click_tracking":false,"status_area":true})");
}

TEST(PortalScreenCast, SelectSourcesAsOffered) {
  ScreenCastChoice shown{false, "tok-1"};
  ScreenCastChoice hidden{true, ""};
  const struct {
    ScreenCastOffer offer;
    ScreenCastChoice choice;
    SelectSourcesOptions want;
  } cases[] = {
      // A current portal: monitors and windows, pointer drawn, kept until revoked with the old token.
      {{5, 3, 7}, shown, {3, kCursorEmbedded, kPersistUntilRevoked, "tok-1"}},
      {{4, 3, 7}, hidden, {3, kCursorHidden, kPersistUntilRevoked, ""}},
      // Monitors only (the wlr portal), pointer modes hidden and embedded.
      {{4, 1, 3}, shown, {1, kCursorEmbedded, kPersistUntilRevoked, "tok-1"}},
      // A virtual-source bit is not asked for; a portal offering nothing is asked for monitors.
      {{4, 7, 0}, shown, {3, 0, kPersistUntilRevoked, "tok-1"}},
      {{4, 0, 0}, shown, {1, 0, kPersistUntilRevoked, "tok-1"}},
      // A pointer mode not offered is not sent.
      {{4, 1, 2}, hidden, {1, 0, kPersistUntilRevoked, ""}},
      // Before version 4 there is no persistence: neither mode nor token.
      {{3, 3, 7}, shown, {3, kCursorEmbedded, 0, ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selectSourcesOptions(c.offer, c.choice), c.want)
        << "v" << c.offer.version << " types " << c.offer.source_types << " cursors " << c.offer.cursor_modes;
  }
}

TEST(PortalScreenCast, RequestPathAndResponseCodes) {
  EXPECT_EQ(PortalRequestPath(":1.42", "korvel7_1"), "/org/freedesktop/portal/desktop/request/1_42/korvel7_1");
  EXPECT_EQ(PortalRequestPath(":12.3004", "t"), "/org/freedesktop/portal/desktop/request/12_3004/t");

  EXPECT_FALSE(PortalResponseError("empezar la captura", 0));
  const auto cancelled = PortalResponseError("elegir la pantalla", 1);
  EXPECT_TRUE(cancelled.isCanceled());
  EXPECT_EQ(cancelled.text(), "se canceló la elección de la pantalla o ventana que grabar");
  EXPECT_EQ(PortalResponseError("empezar la captura", 2).text(),
            "el portal de captura de pantalla falló al empezar la captura (respuesta 2)");
}

}  // namespace
}  // namespace korvel::recorder
