// The command line, a picture named on it, and where the sounds are read from, on the test platform.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "platform/events.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::sendEvent;

// Worked rules from the table: "--" turns anything after it into a picture name, a help or version
// flag wins over a picture, the first of help and version wins, and the first unknown option makes
// misuse even before a later "--help".
TEST(CommandLine, ReadsAsAGnuProgramDoes) {
  using A = CommandAction;
  struct Case {
    std::vector<std::string> arguments;
    A action;
    bool pictureGiven;
    std::string picture;
    std::string problem;
  } cases[] = {
      {{}, A::Play, false, "", ""},
      {{"photo.jpg"}, A::Play, true, "photo.jpg", ""},
      {{"/home/ann/My Photos/é.JPEG"}, A::Play, true, "/home/ann/My Photos/é.JPEG", ""},
      {{""}, A::Play, true, "", ""},  // an empty name is a picture that is refused, not the dialog
      {{"-"}, A::Play, true, "-", ""},
      {{"--", "-x.jpg"}, A::Play, true, "-x.jpg", ""},
      {{"--", "--help"}, A::Play, true, "--help", ""},
      {{"--help"}, A::Help, false, "", ""},
      {{"-h"}, A::Help, false, "", ""},
      {{"photo.jpg", "--help"}, A::Help, false, "", ""},
      {{"--version"}, A::Version, false, "", ""},
      {{"--version", "--help"}, A::Version, false, "", ""},
      {{"--fullscreen"}, A::Misuse, false, "", "unrecognized option '--fullscreen'"},
      {{"-x", "--help"}, A::Misuse, false, "", "unrecognized option '-x'"},
      {{"a.jpg", "b.jpg"}, A::Misuse, false, "", "only one picture can be opened, not also 'b.jpg'"},
      {{"a.jpg", "--", "b.jpg"}, A::Misuse, false, "", "only one picture can be opened, not also 'b.jpg'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    // Failures are labelled by the first argument, or "(none)" for an empty line.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.pictureGiven, c.pictureGiven) << shown;
    EXPECT_EQ(line.picture, c.picture) << shown;
    EXPECT_EQ(line.problem, c.problem) << shown;
  }
}

// Help, version and play all return 0 and write nothing to standard error.
TEST(CommandLine, AnswersOnTheRightStreamWithTheRightCode) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(answerCommandLine({CommandAction::Help, false, "", ""}), 0);
  EXPECT_EQ(answerCommandLine({CommandAction::Version, false, "", ""}), 0);
  EXPECT_EQ(answerCommandLine({CommandAction::Play, true, "a.jpg", ""}), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // rfind at position 0 only matches at the start, so this checks that the usage line opens the
  // output.
  EXPECT_EQ(out.rfind("Usage: tilvara [PICTURE]\n", 0), 0u) << out;
  EXPECT_NE(out.find("--version"), std::string::npos);
  EXPECT_NE(out.find("  Space, Enter        pick or swap there"), std::string::npos) << out;
  // The version line ends the whole capture, so the play action printed nothing after it.
  EXPECT_TRUE(out.ends_with("\nTilvara 1.12\n")) << out;

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // An unknown option returns 2 and writes its three lines to standard error only.
  EXPECT_EQ(answerCommandLine(parseCommandLine({"--bogus"})), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tilvara: unrecognized option '--bogus'\n"
            "Usage: tilvara [--help] [--version] [PICTURE]\n"
            "Try 'tilvara --help' for more information.\n");
}

TEST(CommandLine, ProblemsAreSaidInThePlayersLanguage) {
  fake::reset();
  // The problem text is looked up as the untranslated format, with the option filled in after
  // translation.
  fake::state().translations["unrecognized option '%s'"] = "unbekannte Option »%s«";
  EXPECT_EQ(parseCommandLine({"-q"}).problem, "unbekannte Option »-q«");
}

TEST(CommandLine, APictureNamedByUriIsTakenAtItsPathOrRefused) {
  fake::reset();
  // namedFiles gives the local path for a URI; the empty path given for the web address leads to a
  // misuse that quotes the URI.
  fake::state().namedFiles["file:///tmp/my%20photo.jpg"] = "/tmp/my photo.jpg";
  fake::state().namedFiles["https://example.com/a.jpg"] = "";
  const CommandLine local = parseCommandLine({"file:///tmp/my%20photo.jpg"});
  EXPECT_EQ(local.action, CommandAction::Play);
  EXPECT_EQ(local.picture, "/tmp/my photo.jpg");
  const CommandLine remote = parseCommandLine({"https://example.com/a.jpg"});
  EXPECT_EQ(remote.action, CommandAction::Misuse);
  EXPECT_EQ(remote.problem, "only files on this computer can be opened, not 'https://example.com/a.jpg'");
}

class PictureFromCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    fake::state().pictures["photos/valley.jpg"] = {1600, 1200};
    // Control 4 on the first window is queued before each test, so the difficulty dialog that
    // setUpGame opens ends at once.
    sendEvent(ControlEvent, fake::FirstWindow, 4);  // "Easy" in the difficulty dialog
  }
};

TEST_F(PictureFromCommandLineTest, SkipsTheFileDialogAndGoesOnWithThePicture) {
  // The named picture is prepared before the difficulty dialog and decoded after it, with no file
  // dialog asked for.
  setUpGame({CommandAction::Play, true, "photos/valley.jpg", ""});
  EXPECT_TRUE(fake::callsOf("askOpenFile").empty());
  EXPECT_EQ(fake::callsOf("prepareImage").at(0).text, "photos/valley.jpg");
  EXPECT_EQ(fake::callsOf("makeWindow").at(0).text, "Select Difficulty");
  EXPECT_EQ(fake::callsOf("decodeImage").at(0).text, "photos/valley.jpg");
  EXPECT_EQ(game.tiles.size(), 20u);
}

TEST_F(PictureFromCommandLineTest, IsRefusedByNameAsAChosenOneIs) {
  // A missing file, or an empty name, is told after the difficulty choice, as from the dialog.
  for (const char* name : {"missing.jpg", ""}) {
    // The fixture ran SetUp only once, so each name gets fresh state and a freshly queued choice.
    SetUp();
    // The expected standard-error text is a regular expression, which is why the full stop is
    // escaped and the calls between prepareImage and decodeImage are matched by ".*".
    EXPECT_EXIT(setUpGame({CommandAction::Play, true, name, ""}), ::testing::ExitedWithCode(0),
                std::string("Tilvara cannot make a puzzle of \"") + name +
                    "\": the file does not exist\\.\ncalls: runWhenIdle runWhenIdle runWhenIdle prepareImage "
                    ".*decodeImage showErrorMessage");
  }
}

TEST(SoundFolder, IsTheWorkingFoldersWhenItHasOneElseTheInstalledOne) {
  struct Case {
    std::vector<std::string> folders;
    const char* expected;
  } cases[] = {
      {{"SOUNDS"}, "SOUNDS/"},
      {{}, "/usr/share/tilvara/SOUNDS/"},
  };
  // With a SOUNDS folder in the working folder the path stays relative; with none the installed
  // path is used.
  for (const Case& c : cases) {
    fake::reset();
    fake::state().folders = c.folders;
    EXPECT_EQ(soundFolder(), c.expected);
  }
}

TEST_F(PictureFromCommandLineTest, SoundsComeFromTheInstalledFolderWhenTheWorkingOneHasNone) {
  fake::state().folders = {};
  fake::state().dataFolder = "/opt/tilvara/share/tilvara";
  setUpGame({CommandAction::Play, true, "photos/valley.jpg", ""});
  std::vector<std::string> sounds;
  for (const auto& c : fake::callsOf("loadWave")) sounds.push_back(c.text);
  EXPECT_EQ(sounds,
            (std::vector<std::string>{
                "/opt/tilvara/share/tilvara/SOUNDS/click.wav", "/opt/tilvara/share/tilvara/SOUNDS/snap.wav",
                "/opt/tilvara/share/tilvara/SOUNDS/woosh.wav", "/opt/tilvara/share/tilvara/SOUNDS/swap.wav",
                "/opt/tilvara/share/tilvara/SOUNDS/success.wav"}));
  // The working folder is asked about first, and only its failure leads to the data folder.
  EXPECT_EQ(fake::callsOf("isFolder").at(0).text, "SOUNDS");
}

}  // namespace
}  // namespace tv
