// The window's state and commands, with a scripted front end.
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

#include "fake_platform.h"
#include "report/rules/application.h"
#include "scripted_host.h"
#include "ui/about_box.h"
#include "ui/window_shell.h"

namespace veyrant {
namespace {

// The window is built from os and host, and members are constructed in the order they are
// declared, so these two must stay above it. The tests change os and host directly and then watch
// how the window reacts.
struct Shell : ::testing::Test {
  testing::FakePlatform os;
  testing::ScriptedHost host;
  WindowShell window{os, host};
};

TEST(TxtRule, AppendsUnlessExactlyDotTxt) {
  struct Case {
    // A chosen name is extended unless its last four characters are exactly ".txt".
    // "/r/notes.text" ends in "text", so it becomes "/r/notes.text.txt".
    const char *chosen, *written, *why;
  };
  const Case cases[] = {
      {"/r/ws01", "/r/ws01.txt", "no extension"},
      {"/r/ws01.txt", "/r/ws01.txt", "already .txt"},
      {"/r/WS01.TXT", "/r/WS01.TXT.txt", "case-sensitive"},
      {"/r/notes.text", "/r/notes.text.txt", "another extension"},
      {"txt", "txt.txt", "shorter than four characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithTxtExtension(c.chosen), c.written) << c.why;
}

// The steps build on each other: each one depends on the current file and the computer name that
// the steps before it left in the window.
TEST_F(Shell, DefaultNameFollowsComputerNameCurrentFileAndReportRuns) {
  // An answer of nullopt is a cancelled dialog. The host still records the name it was offered,
  // which is what this test reads.
  host.answers = {std::nullopt};
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "Computer.txt") << "no report run yet";

  window.BuildReport();
  // The chosen name lacks the extension, so the file written, and with it the current file, is
  // "/reports/ws01.txt" and not the name as typed.
  host.answers = {"/reports/ws01"};
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "WS01.txt");
  EXPECT_EQ(window.CurrentFile(), "/reports/ws01.txt");

  // The one scripted answer is used up by now, and a dialog without an answer counts as cancelled.
  // The name offered is the current file in full, no longer the computer's name.
  window.SaveReportAs();  // cancelled
  EXPECT_EQ(host.offeredNames.back(), "/reports/ws01.txt");

  // An opened file becomes the current file under its own name: the offer stays "a.log", with no
  // ".txt" added at this stage.
  os.files["/notes/a.log"] = "note";
  host.answers = {"/notes/a.log"};
  window.OpenReport();
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "/notes/a.log");

  // A new report belongs to no file, so the current file is cleared and the default falls back to
  // the computer's name.
  window.BuildReport();
  EXPECT_EQ(window.CurrentFile(), "");
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "WS01.txt");

  // From here the name lookup raises. The run must still finish, and the name learned by the
  // earlier run stays in use.
  os.computerName = testing::RaisesOnBuffer();
  window.BuildReport();
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "WS01.txt") << "a failed lookup keeps the earlier name";
}

TEST_F(Shell, LongCurrentFileIsOfferedWhole) {
  // The path has 1 + 300 + 6 = 307 characters, more than the 260 of the classic Windows path
  // limit, so a fixed buffer of that size would cut it.
  const std::string longPath = "/" + std::string(300, 'd') + "/r.txt";
  os.files[longPath] = "x";
  host.answers = {longPath};
  window.OpenReport();
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), longPath);
}

// Saving adds a closing CR LF to the text, and opening takes the bytes as they are, so each round
// grows by two: "abc" is saved as 5 bytes, read back as 5, and saved again as 7.
TEST_F(Shell, SavedBytesAndOpenedText) {
  host.text = "abc";
  window.WriteReport("/r/a.txt");
  EXPECT_EQ(os.files["/r/a.txt"], "abc\r\n");
  window.ReadReport("/r/a.txt");
  EXPECT_EQ(host.text, "abc\r\n") << "bytes as they are";
  window.WriteReport("/r/a.txt");
  EXPECT_EQ(os.files["/r/a.txt"].size(), 7u);
  EXPECT_EQ(host.busyDepth, 0);
}

// A report clears the current file, so a later Save does not offer the opened file's name. The
// text is set while the pointer is busy, and the depth must be back at zero afterwards.
TEST_F(Shell, ReportReplacesAnOpenedFileAndIsBuiltBusy) {
  os.files["/r/a.txt"] = "mine";
  window.ReadReport("/r/a.txt");
  window.BuildReport();
  EXPECT_TRUE(host.text.starts_with("[General]\r\n"));
  EXPECT_EQ(window.CurrentFile(), "");
  EXPECT_TRUE(host.busyDuringText);
  EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(Shell, FailedSaveShowsMessageAndKeepsEverything) {
  os.files["/ro/r.txt"] = "old";
  window.ReadReport("/ro/r.txt");
  // The failure is set only after the file has been read, since the test needs a current file and
  // an old content that the failed save could spoil.
  os.failingFiles["/ro/r.txt"] = "Permission denied";
  host.text = "edited";
  window.WriteReport("/ro/r.txt");
  // This has to be an ASSERT: the lines below index errors[0], which does not exist if no message
  // came.
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("/ro/r.txt"), std::string::npos);
  EXPECT_NE(host.errors[0].find("Permission denied"), std::string::npos);
  EXPECT_EQ(os.files["/ro/r.txt"], "old");
  EXPECT_EQ(window.CurrentFile(), "/ro/r.txt") << "the current file as before";
  EXPECT_EQ(host.text, "edited");
  EXPECT_EQ(host.busyDepth, 0) << "pointer restored";
  EXPECT_FALSE(host.busyDuringError) << "the message comes with the normal pointer";
}

TEST_F(Shell, FailedOpenKeepsTextAndCurrentFile) {
  host.text = "unsaved edits";
  // The fake file system holds no such path, so reading fails before there is any text to show.
  window.ReadReport("/gone.txt");
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.text, "unsaved edits");
  EXPECT_EQ(window.CurrentFile(), "");
  EXPECT_EQ(host.busyDepth, 0);
  EXPECT_FALSE(host.busyDuringError);
}

// What the next Save would write back must be the file's own bytes.
TEST_F(Shell, OpenTakesOnlyBytesThatConvertBackToThemselves) {
  // The fake code page maps the pair 0x81 0x41 to U+00C4, which is C3 84 in UTF-8, and back to the
  // same pair. Open compares the bytes after this round trip with those of the file.
  os.fromAnsi = testing::FromDoubleByteAnsi;
  os.toAnsi = testing::ToDoubleByteAnsi;
  os.files["/r/good.txt"] = "A\x81\x41\r\n";
  os.files["/r/bad.txt"] = "A\x83\x20\r\n";  // no such character: it would come back as U+FFFD
  window.ReadReport("/r/good.txt");
  EXPECT_EQ(host.text, "A\xC3\x84\r\n");
  EXPECT_TRUE(host.errors.empty());

  // The good file is open at this point, so the checks below show that a refused file leaves both
  // the earlier text and the earlier current file in place.
  window.ReadReport("/r/bad.txt");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("/r/bad.txt"), std::string::npos) << host.errors[0];
  EXPECT_EQ(host.text, "A\xC3\x84\r\n") << "the text box as it was";
  EXPECT_EQ(window.CurrentFile(), "/r/good.txt");
  // The one text set is that of the good file; the refused one never reached the text box.
  EXPECT_EQ(host.textsSet, 1);
}

TEST_F(Shell, EveryMenuCommandDoesItsOwnThingOnly) {
  struct Case {
    Command command;
    int texts, saveAsked, openAsked, closed, aboutShown;
    const char* why;
  };
  const Case cases[] = {
      {Command::Report, 2, 0, 0, 0, 0, "emptied, then the report in one piece"},
      {Command::Open, 0, 0, 1, 0, 0, "the Open dialog (cancelled here)"},
      {Command::Save, 0, 1, 0, 0, 0, "the Save dialog (cancelled here)"},
      {Command::Exit, 0, 0, 0, 1, 0, "the window closes"},
      {Command::About, 0, 0, 0, 0, 1, "the About box"},
      {Command::None, 0, 0, 0, 0, 0, "a separator does nothing"},
  };
  for (const auto& c : cases) {
    // Each command gets a new host and window, so every count starts at zero and no effect of one
    // command can hide in the next. No answers are scripted, so the dialogs end cancelled.
    testing::ScriptedHost fresh;
    WindowShell shell(os, fresh);
    shell.Run(c.command);
    EXPECT_EQ(fresh.textsSet, c.texts) << c.why;
    // The host records one offered name for each Save dialog, so the length of that list is the
    // number of dialogs.
    EXPECT_EQ(static_cast<int>(fresh.offeredNames.size()), c.saveAsked) << c.why;
    EXPECT_EQ(fresh.openAsked, c.openAsked) << c.why;
    EXPECT_EQ(fresh.closed, c.closed) << c.why;
    EXPECT_EQ(fresh.aboutShown, c.aboutShown) << c.why;
    EXPECT_EQ(fresh.busyDepth, 0) << c.why;
  }
}

// The comparison works both ways: an item with a caption must have a command, and an item without
// one must have none.
TEST(Menus, EveryItemButTheSeparatorsHasACommand) {
  for (const auto& menu : MainMenus())
    for (const auto& item : menu.items)
      EXPECT_EQ(item.command == Command::None, item.caption.empty()) << item.name;
}

// The rule takes 60 twips off each side, 120 in all: 7650 becomes 7530 and 4485 becomes 4365.
TEST(ResizeRule, KeepsTheMarginAndLeavesTinyWindowsAlone) {
  const auto normal = TextBoxSize({kWindowClientWidth, kWindowClientHeight});
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->width, 7530);
  EXPECT_EQ(normal->height, 4365);
  const auto maximised = TextBoxSize({1920 * 15, 1050 * 15});
  ASSERT_TRUE(maximised);
  EXPECT_EQ(maximised->width, 1920 * 15 - 120);
  // A width of 120 less the margins leaves 0, which gives no size at all rather than an empty box.
  EXPECT_FALSE(TextBoxSize({120, 4000}));
  EXPECT_FALSE(TextBoxSize({0, 0}));
  // An inch has 1440 twips, so 7650 * 96 / 1440 = 510 and 60 * 144 / 1440 = 6.
  EXPECT_EQ(TwipsToPixels(7650, 96), 510);
  EXPECT_EQ(TwipsToPixels(60, 144), 6);
}

TEST(ResizeRule, InPixels) {
  struct Case {
    int width, height;
    double dpi;
    std::optional<PixelRect> box;
    const char* why;
  };
  // The margin of 60 twips is 4 pixels at 96 dpi and 6 at 144. So 510 - 8 = 502 and 299 - 8 = 291,
  // while 765 - 12 = 753 and 449 - 12 = 437.
  const Case cases[] = {
      {510, 299, 96, PixelRect{4, 4, 502, 291}, "the window as it opens"},
      {765, 449, 144, PixelRect{6, 6, 753, 437}, "the same window at 150 %"},
      {8, 100, 96, std::nullopt, "no room left for the text box"},
  };
  for (const auto& c : cases) {
    const auto box = TextBoxPixels(c.width, c.height, c.dpi, c.dpi);
    // Once both sides agree on whether there is a box, a missing one ends the case, and c.box
    // below is known to hold a value.
    ASSERT_EQ(box.has_value(), c.box.has_value()) << c.why;
    if (!box) continue;
    EXPECT_EQ(std::tie(box->left, box->top, box->width, box->height),
              std::tie(c.box->left, c.box->top, c.box->width, c.box->height))
        << c.why;
  }
}

TEST(Menus, CaptionsInOrder) {
  std::vector<std::string> captions;
  for (const auto& menu : MainMenus()) {
    captions.emplace_back(menu.caption);
    // Items are indented by two blanks, so a separator, whose caption is empty, shows up in the
    // list as the two blanks alone.
    for (const auto& item : menu.items) captions.push_back("  " + std::string(item.caption));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"File", "  Veyrant", "  ", "  Open...", "  Save...",
                                                "  ", "  Exit", "Help", "  About"}));
}

TEST(AboutBox, TextsAndMemoryInKilobytes) {
  struct Case {
    uint64_t bytes;
    const char* label;
  };
  // The figure is the bytes divided by 1024 and rounded to the nearest: 4294967295 gives 4 194
  // 304, where cutting off the fraction would give 4 194 303. Below a million, two spaces precede
  // the number instead of one.
  const Case cases[] = {
      {536330240, "Total physical memory:  523 760 Kb"},
      {2147483648ULL, "Total physical memory: 2 097 152 Kb"},
      {4294967295ULL, "Total physical memory: 4 194 304 Kb"},
      {17179869184ULL, "Total physical memory: 16 777 216 Kb"},
  };
  for (const auto& c : cases) {
    testing::FakePlatform os;
    os.memoryStatus = [&](MemoryStatus& m) { m.ullTotalPhys = c.bytes; };
    EXPECT_EQ(Show_TotalMemory(os), c.label);
  }
  testing::FakePlatform os;
  // The suffix goes into the version line only; the caption quotes the bare name.
  const AboutTexts t = MakeAboutTexts(os, "Veyrant", ".exe");
  EXPECT_EQ(t.caption, "About \"Veyrant\"");
  EXPECT_EQ(t.version, "Veyrant.exe  Version " + VersionNumber());
  EXPECT_EQ(MakeAboutTexts(os, "veyrant", "").version, "veyrant  Version " + VersionNumber());
  // These are the Cyrillic letters U+041E and U+041A. They look like the Latin "OK" but do not
  // compare equal to it.
  EXPECT_EQ(t.button, "\u041E\u041A");
  EXPECT_EQ(MailToUrl(t.address), "mailto:" + t.address);
}

TEST(AboutBox, GrowsOnlyForALabelThatEndsBeyondIt) {
  struct Case {
    int layout;
    std::initializer_list<int> labelEdges;
    int width;
    const char* why;
  };
  // The result is the largest of the layout's width and the labels' right edges, so 266 against
  // 320 and 301 gives 320.
  const Case cases[] = {
      {266, {181, 230}, 266, "both labels inside: the layout's width"},
      {266, {181, 266}, 266, "a label that ends at the edge fits"},
      {266, {181, 301}, 301, "the memory figure of a large machine in a wide font"},
      {266, {320, 301}, 320, "the wider of two labels that stick out"},
  };
  for (const auto& c : cases) EXPECT_EQ(AboutBoxWidth(c.layout, c.labelEdges), c.width) << c.why;
}

// The rectangles overlap on purpose. At 96 dpi the shadow covers rows 127 and 128, and the
// highlight, drawn after it, covers row 128 again. What stays visible is one row of each, so the
// drawing order must not be swapped.
TEST(AboutBox, SeparatorIsTwoRowsOfShadowUnderOneOfHighlight) {
  struct Case {
    double dpi;
    PixelRect shadow, highlight;
    const char* why;
  };
  const Case cases[] = {
      {96, {68, 127, 188, 2}, {68, 128, 188, 1}, "15 twips a pixel"},
      {144, {102, 191, 282, 2}, {102, 192, 282, 1}, "150 %: longer, not thicker"},
  };
  for (const auto& c : cases) {
    const auto lines = SeparatorLines(c.dpi, c.dpi);
    EXPECT_EQ(lines[0].colour, SeparatorColour::ButtonShadow) << "drawn first";
    EXPECT_EQ(lines[1].colour, SeparatorColour::Highlight);
    const PixelRect& s = lines[0].place;
    const PixelRect& h = lines[1].place;
    EXPECT_EQ(std::tie(s.left, s.top, s.width, s.height),
              std::tie(c.shadow.left, c.shadow.top, c.shadow.width, c.shadow.height))
        << c.why;
    EXPECT_EQ(std::tie(h.left, h.top, h.width, h.height),
              std::tie(c.highlight.left, c.highlight.top, c.highlight.width, c.highlight.height))
        << c.why;
  }
}

// The exception must not leave MakeAboutTexts: the box still opens, with the error text in the
// place of the memory figure.
TEST(AboutBox, MemoryThatCannotBeReadGivesAnErrorLabel) {
  testing::FakePlatform os;
  os.memoryStatus = [](MemoryStatus&) { throw RuntimeError("not offered"); };
  EXPECT_EQ(MakeAboutTexts(os, "veyrant", "").memory, "Error Show_TotalMemory");
}

}  // namespace
}  // namespace veyrant
