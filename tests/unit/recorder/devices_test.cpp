/*
 * Checks how FFmpeg's device listings and the Linux video device tree become the lists of cameras,
 * microphones and system audio sources. Windows listings are parsed straight into those lists. On
 * Linux the sources and cameras are parsed first, shown by their descriptions, and mapped back to
 * device names when one is chosen.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "recorder/devices.h"
#include "support/test_support.h"

namespace korvel::recorder {
namespace {

using Names = std::vector<std::string>;

// The kind is read from the last parentheses, since names can contain some of their own, as in
// "(Realtek(R) Audio)". Alternative names, blank names and the repeated microphone add nothing,
// and the Windows line ends are tolerated.
TEST(ParseDShowDevices, ReadsTheOneLineLayout) {
  const char* text =
      "[dshow @ 000001] \"Integrated Webcam\" (video)\r\n"
      "[dshow @ 000001]   Alternative name \"@device_pnp_\\\\?\\usb#vid_0c45\"\r\n"
      "[dshow @ 000001] \"Micrófono (USB Audio)\" (audio)\r\n"
      "[dshow @ 000001]   Alternative name \"@device_cm_{33D9A762}\\wave_{A1}\"\r\n"
      "[dshow @ 000001] \"Mezcla estéreo (Realtek(R) Audio)\" (audio)\r\n"
      "[dshow @ 000001] \"CABLE Output (VB-Audio Virtual Cable)\" (audio)\r\n"
      "[dshow @ 000001] \"Micrófono (USB Audio)\" (audio)\r\n"
      "[dshow @ 000001] \"  \" (audio)\r\n"
      "dummy: Immediate exit requested\r\n";
  MediaDevices d = ParseDShowDevices(text);
  EXPECT_EQ(d.cameras, Names{"Integrated Webcam"});
  EXPECT_EQ(d.microphones, Names{"Micrófono (USB Audio)"});
  EXPECT_EQ(d.system_audios, (Names{"Mezcla estéreo (Realtek(R) Audio)", "CABLE Output (VB-Audio Virtual Cable)"}));
  EXPECT_EQ(d.all_audios, (Names{"Micrófono (USB Audio)", "Mezcla estéreo (Realtek(R) Audio)",
                                 "CABLE Output (VB-Audio Virtual Cable)"}));
}

// Here a header sets the kind for the bare names after it, in upper or lower case. The video
// header also mentions audio devices, so finding those words is not enough to switch. "HD Camera"
// appears in both layouts and is listed once.
TEST(ParseDShowDevices, ReadsTheSectionLayoutAndMergesRepeats) {
  const char* text =
      "[dshow @ 0x1] DirectShow video devices (some may be both video and audio devices)\n"
      "[dshow @ 0x1]  \"HD Camera\"\n"
      "[dshow @ 0x1]     Alternative name \"@device_pnp_\\\\?\\usb#vid\"\n"
      "[dshow @ 0x1] \"HD Camera\" (video)\n"
      "[dshow @ 0x1] DIRECTSHOW AUDIO DEVICES\n"
      "[dshow @ 0x1]  \"Stereo Mix (Realtek)\"\n"
      "[dshow @ 0x1]  \"Headset Microphone\"\n"
      "[dshow @ 0x1]  \"What U Hear (Sound Blaster)\"   \n"
      "not a device line\n";
  MediaDevices d = ParseDShowDevices(text);
  EXPECT_EQ(d.cameras, Names{"HD Camera"});
  EXPECT_EQ(d.microphones, Names{"Headset Microphone"});
  EXPECT_EQ(d.system_audios, (Names{"Stereo Mix (Realtek)", "What U Hear (Sound Blaster)"}));
  EXPECT_EQ(d.all_audios.size(), 3u);

  // Without a section header, a bare quoted name is not a device.
  EXPECT_TRUE(ParseDShowDevices("[dshow @ 0x1]  \"Orphan\"\n").all_audios.empty());
  EXPECT_TRUE(ParseDShowDevices("").cameras.empty());
}

// Matching ignores case, including the accented É, and accepts "estereo" without its accent. An
// unrecognised name counts as a microphone; either way the device also enters the full list.
TEST(ClassifyAudioDevice, RecognisesLoopbackNames) {
  const struct {
    const char* name;
    bool system;
  } cases[] = {{"Stereo Mix (Realtek)", true},
               {"Mezcla estéreo (Realtek)", true},
               {"MEZCLA ESTÉREO", true},
               {"Mezcla estereo", true},
               {"What U Hear", true},
               {"Loopback Audio", true},
               {"virtual-audio-capturer", true},
               {"CABLE Output (VB-Audio)", true},
               {"VoiceMeeter Output", true},
               {"Wave Out Mix", true},
               {"Micrófono (USB Audio)", false},
               {"Line In (Realtek)", false}};
  for (const auto& c : cases) {
    MediaDevices d;
    classifyAudioDevice(c.name, d);
    EXPECT_EQ(d.all_audios, Names{c.name});
    EXPECT_EQ(d.system_audios.size(), c.system ? 1u : 0u) << c.name;
    EXPECT_EQ(d.microphones.size(), c.system ? 0u : 1u) << c.name;
  }
}

// A list without devices must be [] and not null or absent, so a reader can loop over it without a
// check.
TEST(MediaDevices, EmptyListsAreWrittenAsArrays) {
  EXPECT_EQ(base::DumpJsonCompact(MediaDevices{}.toJson()),
            R"({"cameras":[],"microphones":[],"system_audios":[],"all_audios":[]})");
}

// A description runs to the last closing bracket, which keeps "[Front]" in the name. The leading
// "*" is dropped, and lines that are not sources are skipped.
TEST(LinuxDevices, ShowsDescriptionsAndMapsThemBack) {
  auto sources = ParsePulseSources(
      "Auto-detected sources for pulse:\n"
      "* auto_null.monitor [Monitor of Dummy Output] (none)\n"
      "  alsa_input.usb-mic.analog-mono [USB Microphone [Front]] (none)\n"
      "  bare_source [] (none)\n"
      "Cannot list sources: something\n");
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].name, "auto_null.monitor");
  EXPECT_EQ(sources[0].description, "Monitor of Dummy Output");
  EXPECT_EQ(sources[1].description, "USB Microphone [Front]");
  EXPECT_EQ(sources[2].description, "bare_source");  // no description: the name is shown

  testing::TempDir sys;
  testing::WriteFile(sys.file("video0/name"), "Integrated Camera: Integrated C\n");
  testing::WriteFile(sys.file("video1/name"), "Integrated Camera: Integrated C\n");  // its metadata node
  testing::WriteFile(sys.file("video10/name"), "Capture Card\n");
  testing::WriteFile(sys.file("video2/name"), "USB Cam\n");
  // Four nodes give three cameras because video1 repeats the name of video0. The order is by
  // number: sorted as text, video10 would come before video2.
  auto cams = ListV4L2Cameras(sys.path());
  ASSERT_EQ(cams.size(), 3u);
  EXPECT_EQ(cams[0].device, "/dev/video0");
  EXPECT_EQ(cams[1].device, "/dev/video2");
  EXPECT_EQ(cams[2].device, "/dev/video10");
  EXPECT_TRUE(ListV4L2Cameras(sys.file("missing")).empty());

  MediaDevices d = LinuxDevices(sources, cams);
  EXPECT_EQ(d.cameras, (Names{"Integrated Camera: Integrated C", "USB Cam", "Capture Card"}));
  EXPECT_EQ(d.system_audios, Names{"Monitor of Dummy Output"});
  EXPECT_EQ(d.microphones, (Names{"USB Microphone [Front]", "bare_source"}));
  EXPECT_EQ(d.all_audios.size(), 3u);

  // A description turns back into the source's name. Text that matches nothing is passed through,
  // so a device name given directly still works.
  EXPECT_EQ(ResolvePulseSource(sources, "Monitor of Dummy Output"), "auto_null.monitor");
  EXPECT_EQ(ResolvePulseSource(sources, "alsa_input.other"), "alsa_input.other");  // unknown: as given
  EXPECT_EQ(ResolveCamera(cams, "USB Cam"), "/dev/video2");
  EXPECT_EQ(ResolveCamera(cams, "/dev/video7"), "/dev/video7");
}

}  // namespace
}  // namespace korvel::recorder
