/*
 * Drives the real window by mouse and keyboard and checks what a user would see of it: captions,
 * cursor, report boxes, tooltips, the clipboard and the data file on disk. All but one of the
 * window tests share a fixture that removes the data file before and after, so a test first puts
 * there the file it needs, then clicks, then reads the labels. A click answers with the report box
 * it opened, so EXPECT_FALSE around a click means that no error was shown. Injected faults live
 * outside the window and have to be cleared before later file work.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "DataFile.h"
#include "FormDriver.h"
#include "Support.h"
#include "SysFault.h"
#include "SysUtils.h"
#include "TextUtil.h"

using namespace testing_support;
using ::testing::MatchesRegex;

namespace {

// The window is a member, so it is built anew for each test, before SetUp runs, and is still there
// during TearDown.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveDataFile(); }
  // Runs even when an ASSERT has left the test early, so neither a pending fault nor an odd file
  // reaches the next test.
  void TearDown() override {
    rtl::sys::ClearFault();
    RemoveDataFile();
  }

  // remove_all, because tests also put a directory, a link or a FIFO under this name. It removes a
  // link itself, not its target, and a missing path is no error.
  static void RemoveDataFile() { std::filesystem::remove_all(dataFile); }

  QString Caption(const char* label) const { return window.Caption(label); }
  std::optional<Report> Click(const char* button) { return window.Click(button); }

  // Static, so that the lambdas in the case tables below can use it without capturing the fixture.
  static inline const std::string dataFile = rtl::DataFilePath();
  ShownForm window;
  // Refers into window, so it has to stay declared after it.
  TForm1& form = window.Form();
};

}  // namespace

TEST_F(FormTest, LaysOutTheWindowAsDesigned) {
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(form.size(), QSize(286, 164));
  // Equal limits mean the user cannot resize the window.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_EQ(form.pos(), QPoint(192, 107));
  // Three buttons and four labels; a further widget placed directly on the window fails here.
  EXPECT_EQ(form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 7);

  const std::tuple<const char*, QRect, const char*> buttons[] = {
      {"Button1", QRect(16, 16, 249, 25), "50MBのファイルを作る"},
      {"Button2", QRect(16, 48, 249, 25), "最後の1MBを読み込む(TFileStream版)"},
      {"Button3", QRect(16, 104, 249, 25), "最後の1MBを読み込む(FileSeek版)"},
  };
  for (const auto& [name, geometry, caption] : buttons) {
    const QPushButton* button = window.Button(name);
    EXPECT_EQ(button->geometry(), geometry) << name;
    EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << name;
  }
  const std::tuple<const char*, QPoint> labels[] = {
      {"Label1", {16, 80}}, {"Label2", {16, 136}}, {"Label3", {168, 80}}, {"Label4", {168, 136}}};
  for (const auto& [name, position] : labels) {
    const QLabel* label = window.Label(name);
    EXPECT_EQ(label->text(), name);
    EXPECT_EQ(label->pos(), position) << name;
    EXPECT_EQ(label->size(), label->sizeHint()) << name;  // sized to its text
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << name;
  }
}

TEST_F(FormTest, DrawsEverythingInOneGothicFaceAt13Pixels) {
  for (const char* name : {"Button1", "Label1"}) {
    // QFontInfo tells which font was really matched, where QFont would only repeat the request.
    // The first two names below are one face, in its Japanese and its English spelling.
    const QFontInfo font(window.Child<QWidget>(name)->font());
    EXPECT_THAT(font.family().toStdString(),
                ::testing::AnyOf("ＭＳ ゴシック", "MS Gothic", "IPAGothic"))
        << name;
    EXPECT_EQ(font.pixelSize(), 13) << name;
  }
}

TEST_F(FormTest, TabGoesFromButtonToButton) {
  std::vector<QString> order;
  QWidget* widget = window.Button("Button1");
  for (int i = 0; i < 3; ++i) {
    order.push_back(widget->objectName());
    // The focus chain also holds widgets that Tab passes over, such as the labels, so step on
    // until one accepts Tab. After three rounds the walk must be back at Button1.
    do widget = widget->nextInFocusChain();
    while (!(widget->focusPolicy() & Qt::TabFocus));
  }
  EXPECT_EQ(order, (std::vector<QString>{"Button1", "Button2", "Button3"}));
  EXPECT_EQ(widget->objectName(), "Button1");
}

// The cursor is sampled at each action's first open, well inside its work.
TEST_F(FormTest, EveryButtonShowsTheBusyCursorWhileItWorks) {
  textutil::MakeTextFile(dataFile, 1);
  // The read buttons go first, while the prepared file is there; Button1 then overwrites it.
  for (const char* button : {"Button2", "Button3", "Button1"}) {
    // Starts empty, so a callback that never ran fails the comparison below just as a wrong cursor
    // does. ArrowCursor stands for no override at all.
    std::optional<Qt::CursorShape> during;
    rtl::sys::Inject({rtl::sys::Call::Open, 1, 0, -1, [&] {
                        const QCursor* cursor = QGuiApplication::overrideCursor();
                        during = cursor ? cursor->shape() : Qt::ArrowCursor;
                      }});
    EXPECT_FALSE(Click(button)) << button;
    // The callback holds a reference to during, so it has to go before this round of the loop
    // ends.
    rtl::sys::ClearFault();
    EXPECT_EQ(during, Qt::WaitCursor) << button;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << button;
  }
}

TEST_F(FormTest, WithoutADataFileTheReadButtonsChangeNothing) {
  EXPECT_FALSE(Click("Button2"));
  EXPECT_FALSE(Click("Button3"));
  for (const char* name : {"Label1", "Label2", "Label3", "Label4"}) EXPECT_EQ(Caption(name), name);
  EXPECT_FALSE(std::filesystem::exists(dataFile));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormTest, Button1WritesTheDataFileBesideTheProgram) {
  // Start from a longer file of other bytes: if the writer did not cut it down, the size would be
  // 12345 too large, and the tail would show the letter o.
  WriteAll(dataFile, std::string(kDataFileSize + 12345, 'o'));
  EXPECT_FALSE(Click("Button1"));
  // An ASSERT, as the substr at the end of the file would throw on content that is too short.
  ASSERT_EQ(std::filesystem::file_size(dataFile), kDataFileSize);
  const std::string content = ReadAll(dataFile);
  // 1021 stars, the # and CR LF make 1024 bytes, so the file is 51,200 whole lines and both its
  // first and its last 1024 bytes are exactly one line.
  const std::string line = kDataLine + "\r\n";
  EXPECT_EQ(content.substr(0, 1024), line);
  EXPECT_EQ(content.substr(kDataFileSize - 1024), line);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  for (const char* name : {"Label1", "Label2", "Label3", "Label4"}) EXPECT_EQ(Caption(name), name);
}

TEST_F(FormTest, AFailedWriteIsReportedWithItsCauseAndTheWindowWorksOn) {
  // A directory under the file's name makes opening it for writing fail, even for root.
  ASSERT_TRUE(std::filesystem::create_directory(dataFile));
  auto report = Click("Button1");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->text, "File access denied.");
  EXPECT_EQ(report->title, QGuiApplication::applicationDisplayName());
  EXPECT_EQ(report->icon, QMessageBox::Critical);
  EXPECT_EQ(report->buttons, 1);
  EXPECT_TRUE(report->cursorBack);

  RemoveDataFile();
  // The hundredth write finds the disk full: what went before stays on disk.
  rtl::sys::Inject({rtl::sys::Call::Write, 100, ENOSPC});
  report = Click("Button1");
  rtl::sys::ClearFault();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->text, "Disk full.");
  // Holds only while each line goes out in a write call of its own: 99 calls of 1024 bytes succeed
  // before the hundredth fails. Gathering lines in a larger buffer would change this figure.
  EXPECT_EQ(std::filesystem::file_size(dataFile), 99u * 1024);

  // The same window, with the fault gone, must replace the partial file by a complete one.
  EXPECT_FALSE(Click("Button1"));
  EXPECT_EQ(std::filesystem::file_size(dataFile), kDataFileSize);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormTest, BothMethodsReadTheDataFileAndSetTheirFiguresSideBySide) {
  textutil::MakeTextFile(dataFile, 50);
  EXPECT_FALSE(Click("Button2"));
  EXPECT_THAT(Caption("Label1").toStdString(), MatchesRegex("[0-9,]+ msec"));
  EXPECT_THAT(Caption("Label3").toStdString(), MatchesRegex("1,0[0-9][0-9] kbyte"));
  // The stream button fills Label1 and Label3; the other pair still shows its initial text until
  // Button3 is clicked.
  EXPECT_EQ(Caption("Label2"), "Label2");
  EXPECT_EQ(Caption("Label4"), "Label4");

  EXPECT_FALSE(Click("Button3"));
  EXPECT_THAT(Caption("Label2").toStdString(), MatchesRegex("[0-9,]+ msec"));
  EXPECT_THAT(Caption("Label4").toStdString(), MatchesRegex("2,[01][0-9][0-9] kbyte"));
  // The record method holds the whole buffer besides the same lines.
  EXPECT_NEAR(KiB(Caption("Label4").toStdString()) - KiB(Caption("Label3").toStdString()), 1024, 8);
  // The captions have changed length since the window was laid out, so the labels must have been
  // resized to fit.
  for (const char* name : {"Label1", "Label2", "Label3", "Label4"}) {
    const QLabel* label = window.Label(name);
    EXPECT_EQ(label->size(), label->sizeHint()) << name;
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormTest, AnEmptyDataFileGivesTheStreamFiguresAndTheRecordFileDashes) {
  // With nothing to read, the stream method still counts as a run and shows its time, while the
  // record method fails without a box and leaves its memory label alone.
  WriteAll(dataFile, "");
  EXPECT_FALSE(Click("Button2"));
  EXPECT_THAT(Caption("Label1").toStdString(), MatchesRegex("[0-9]+ msec"));
  EXPECT_FALSE(Click("Button3"));
  EXPECT_EQ(Caption("Label2"), "---");
  EXPECT_EQ(Caption("Label4"), "Label4");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormTest, DataFilesOf2GiBPlus1MiBAndMoreFailTheStreamAndReportTheRangeError) {
  // In the first file the last mebibyte starts at 2,147,483,648, one past the largest signed
  // 32-bit value. In the second it starts at 4 GiB, whose low 32 bits are zero, so an offset cut
  // to 32 bits would pass for the start of the file. The shifts are done in 64 bits, as int could
  // not hold the results.
  for (std::int64_t size :
       {(std::int64_t{2} << 30) + (1 << 20), (std::int64_t{4} << 30) + (1 << 20)}) {
    MakeSparse(dataFile, size);
    // The two methods fail differently on the same file: the stream one quietly, with dashes, the
    // record one with a report box besides its dashes.
    EXPECT_FALSE(Click("Button2"));
    EXPECT_EQ(Caption("Label1"), "---");
    EXPECT_EQ(Caption("Label3"), "Label3");
    const auto report = Click("Button3");
    ASSERT_TRUE(report) << size;
    EXPECT_EQ(report->text, "Range check error.");
    EXPECT_TRUE(report->cursorBack);
    EXPECT_EQ(Caption("Label2"), "---");
    EXPECT_EQ(Caption("Label4"), "Label4");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

TEST_F(FormTest, AReadOnlyDataFileIsReadByTheStreamOnly) {
  textutil::MakeTextFile(dataFile, 1);
  ASSERT_EQ(::chmod(dataFile.c_str(), 0444), 0);
  // Root is not held back by permission bits, so the clicks run without privileges. The lambda
  // returns the number of the first check that failed, or 0. Mode 0444 still allows reading, so
  // the dashes expected of the record method mean that it asks for more than read access.
  const int result = RunUnprivileged([&] {
    if (Click("Button2")) return 1;
    if (!Caption("Label1").endsWith(" msec")) return 2;
    if (Click("Button3")) return 3;
    if (Caption("Label2") != "---" || Caption("Label4") != "Label4") return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(FormTest, DataFilesThatAreNoFilesChangeNothingOrFailQuietly) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* streamTime;  // what Label1 shows afterwards
    const char* recordTime;  // what Label2 shows afterwards
  };
  // The cases share one window, so their order matters: the first two expect the captions
  // untouched since the start, and the FIFO, which turns them into dashes, has to come last.
  const Case cases[] = {
      {"folder", [] { std::filesystem::create_directory(dataFile); }, "Label1", "Label2"},
      {"dangling link", [] { std::filesystem::create_symlink(dataFile + ".nowhere", dataFile); },
       "Label1", "Label2"},
      // A FIFO with no writer: nothing may wait on it.
      {"fifo", [] { ASSERT_EQ(::mkfifo(dataFile.c_str(), 0644), 0); }, "---", "---"},
  };
  for (const Case& c : cases) {
    // The name must be free again, or creating the link or the FIFO would fail because it already
    // exists.
    RemoveDataFile();
    c.make();
    EXPECT_FALSE(Click("Button2")) << c.name;
    EXPECT_FALSE(Click("Button3")) << c.name;
    EXPECT_EQ(Caption("Label1"), c.streamTime) << c.name;
    EXPECT_EQ(Caption("Label2"), c.recordTime) << c.name;
    EXPECT_EQ(Caption("Label3"), "Label3") << c.name;
    EXPECT_EQ(Caption("Label4"), "Label4") << c.name;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
  }
}

// Return, Enter and the keypad's Enter press the focused button, as Space
// does, and the focus (with its frame) stays on it.
TEST_F(FormTest, EnterPressesTheFocusedButton) {
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                            {Qt::Key_Enter, Qt::NoModifier},
                                                            {Qt::Key_Enter, Qt::KeypadModifier},
                                                            {Qt::Key_Space, Qt::NoModifier}};
  form.activateWindow();
  // Without an active window no widget has the focus, and the key clicks below would have no
  // target.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Start on the last button, so that the first Tab wraps round to Button1.
  window.Button("Button3")->setFocus();
  for (const char* name : {"Button1", "Button2", "Button3"}) {
    QPushButton* button = window.Button(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus()) << name;
    for (const auto& [key, modifiers] : keys) {
      // A new spy for each key counts from zero, so a key that pressed the button twice would fail
      // as well as one that did nothing.
      QSignalSpy clicked(button, &QAbstractButton::clicked);
      QTest::keyClick(button, key, modifiers);
      EXPECT_EQ(clicked.count(), 1) << name << " key " << key;
      EXPECT_TRUE(button->hasFocus()) << name;
      // Qt styles go by this attribute when they decide whether to draw the focus frame.
      EXPECT_TRUE(form.testAttribute(Qt::WA_KeyboardFocusChange)) << name;
    }
  }
  // The keys did real work: Button1 wrote the whole file, and the two read buttons left its size
  // alone.
  EXPECT_EQ(std::filesystem::file_size(dataFile), kDataFileSize);
}

// A button clicked with the mouse keeps the focus, and shows it: it is drawn
// with the frame of the button Enter presses.
TEST_F(FormTest, AClickedButtonKeepsAVisibleFocus) {
  textutil::MakeTextFile(dataFile, 1);
  for (const char* name : {"Button2", "Button3"}) {
    EXPECT_FALSE(Click(name));
    EXPECT_TRUE(window.Button(name)->hasFocus()) << name;
    EXPECT_TRUE(window.Button(name)->isDefault()) << name;
  }
  EXPECT_FALSE(window.Button("Button2")->isDefault());  // only the focused one
}

// Taking Enter changes nothing in how a button without the focus is drawn.
TEST_F(FormTest, ButtonsThatTakeEnterLookAsBefore) {
  QPushButton* button = window.Button("Button2");
  // The button is drawn with and without autoDefault; a margin or frame that the style added for
  // it would show as differing pixels.
  const QImage taking = button->grab().toImage();
  button->setAutoDefault(false);
  const QImage plain = button->grab().toImage();
  button->setAutoDefault(true);
  EXPECT_EQ(taking, plain);
}

TEST_F(FormTest, TheTimeLabelsTooltipHoldsTheRunInMicroseconds) {
  textutil::MakeTextFile(dataFile, 1);
  // The label must have no tooltip before its method's first run and a time in microseconds after
  // it.
  for (const auto& [button, label] : {std::pair{"Button2", "Label1"}, {"Button3", "Label2"}}) {
    EXPECT_EQ(window.Label(label)->toolTip(), "") << label;
    EXPECT_FALSE(Click(button));
    EXPECT_THAT(window.Label(label)->toolTip().toStdString(), MatchesRegex("[0-9,]+ µs"));
  }
  WriteAll(dataFile, "");  // the record method cannot read it: no figures, no tooltip
  EXPECT_FALSE(Click("Button3"));
  EXPECT_EQ(Caption("Label2"), "---");
  EXPECT_EQ(window.Label("Label2")->toolTip(), "");

  // A good run first fills the tooltip again, so that finding it empty afterwards proves the
  // failing click cleared it.
  textutil::MakeTextFile(dataFile, 1);
  EXPECT_FALSE(Click("Button3"));
  MakeSparse(dataFile, k2GiB + kMiB);  // the range error leaves the click
  EXPECT_TRUE(Click("Button3"));
  EXPECT_EQ(window.Label("Label2")->toolTip(), "");
}

TEST_F(FormTest, CtrlCCopiesTheRunsMadeInTheWindowAsATextReport) {
  // A marker text: with no runs to report, Ctrl+C must leave the clipboard as it was rather than
  // empty it.
  QGuiApplication::clipboard()->setText("untouched");
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");  // no runs yet

  textutil::MakeTextFile(dataFile, 1);
  for (const char* button : {"Button2", "Button3", "Button2"}) EXPECT_FALSE(Click(button));
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
  // Three runs and one summary line. Only the stream method ran more than once, so the record
  // method gets no summary.
  ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
  // Runs are numbered within their method, here 1 of 2. The second stream run has since replaced
  // this one's captions, so its figures can only be checked by pattern, while the later lines are
  // compared with the labels.
  EXPECT_THAT(lines[0].toStdString(),
              MatchesRegex("stream  run 1/2 +[0-9,]+ msec +1,0[0-9][0-9] kbyte +[0-9,]+ µs"));
  EXPECT_THAT(lines[1].toStdString(),
              MatchesRegex("record  run 1/1 +" + Caption("Label2").toStdString() + " +" +
                           Caption("Label4").toStdString() + " .* µs"));
  EXPECT_THAT(lines[2].toStdString(),
              MatchesRegex("stream  run 2/2 +" + Caption("Label1").toStdString() + " +" +
                           Caption("Label3").toStdString() + " .* µs"));
  EXPECT_THAT(lines[3].toStdString(), MatchesRegex("stream  2 runs  min .*"));
}

TEST_F(FormTest, TheReportListsEveryClickInOrderAFailedOneWithItsCause) {
  EXPECT_FALSE(Click("Button1"));
  EXPECT_FALSE(Click("Button2"));
  // The second make fails at its tenth line. It must keep its place in the list and count towards
  // the total, hence run 2/2 and, in the summary, 2 runs with 1 completed.
  rtl::sys::Inject({rtl::sys::Call::Write, 10, ENOSPC});
  EXPECT_TRUE(Click("Button1"));
  rtl::sys::ClearFault();
  MakeSparse(dataFile, k2GiB + kMiB);
  EXPECT_TRUE(Click("Button3"));
  form.activateWindow();  // the report box had it
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
  // Four clicks and the summary for make, the one action that was run twice.
  ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
  EXPECT_THAT(lines[0].toStdString(), MatchesRegex("make    run 1/2 +[0-9,]+ msec .* µs"));
  EXPECT_THAT(lines[1].toStdString(), MatchesRegex("stream  run 1/1 +[0-9,]+ msec .* µs"));
  EXPECT_THAT(lines[2].toStdString(), MatchesRegex("make    run 2/2 +--- +failed  Disk full\\."));
  EXPECT_THAT(lines[3].toStdString(),
              MatchesRegex("record  run 1/1 +--- +failed  Range check error\\."));
  EXPECT_THAT(lines[4].toStdString(), MatchesRegex("make    2 runs, 1 completed .*"));
}

TEST(FormDataFile, TheWindowWritesAndReadsTheDataFileItIsGiven) {
  TempDir dir;
  const std::string file = dir.Path("elsewhere.txt");
  // Built directly rather than through the fixture, because this window is given a path of its
  // own; it therefore has to be shown and waited for here.
  TForm1 form(nullptr, file);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* make = form.findChild<QPushButton*>("Button1");
  auto* stream = form.findChild<QPushButton*>("Button2");
  // AnswerReport closes a box that might open, so that a failure shows up as a failed check rather
  // than a test stuck behind a dialog.
  EXPECT_FALSE(AnswerReport([&] { QTest::mouseClick(make, Qt::LeftButton); }));
  EXPECT_EQ(std::filesystem::file_size(file), kDataFileSize);
  EXPECT_FALSE(AnswerReport([&] { QTest::mouseClick(stream, Qt::LeftButton); }));
  EXPECT_THAT(form.findChild<QLabel*>("Label3")->text().toStdString(),
              MatchesRegex("1,0[0-9][0-9] kbyte"));
}

TEST_F(FormTest, TheButtonsTooltipsNameTheDataFile) {
  const QString named = QString::fromStdString(dataFile);
  EXPECT_EQ(window.Button("Button1")->toolTip(), "Writes the data file: " + named);
  for (const char* button : {"Button2", "Button3"}) {
    EXPECT_EQ(window.Button(button)->toolTip(),
              "Reads the last mebibyte of the data file: " + named);
  }
  // This window is never shown, so its tooltips must be complete once it is constructed.
  const TForm1 given(nullptr, "/srv/data/given.txt");
  EXPECT_TRUE(
      given.findChild<QPushButton*>("Button1")->toolTip().endsWith(": /srv/data/given.txt"));
}

// What a tooltip shows: its text, or the text of its rich text.
std::string ShownToolTip(const QWidget& widget) {
  const QString tip = widget.toolTip();
  // Qt makes the same guess when it shows a tooltip. A path with tags in it, put in unescaped,
  // would lose them here; one that was escaped comes back from the document as it was.
  if (!Qt::mightBeRichText(tip)) return tip.toStdString();
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText().toStdString();
}

TEST_F(FormTest, TheButtonsTooltipsShowThePathAsItIsOrWhyThereIsNone) {
  const struct {
    const char* name;
    std::string dataFile;
    std::optional<rtl::sys::Fault> fault;
    std::string shown;
  } cases[] = {
      {"a path Qt would take for rich text", "/srv/<b>data</b>.txt", std::nullopt,
       "Writes the data file: /srv/<b>data</b>.txt"},
      // The program's own path cannot be read, so nor can the data file's
      // beside it: the failure as the error report says it.
      {"no data file", "", rtl::sys::Fault{rtl::sys::Call::Readlink, 1, EIO},
       "Writes the data file: none (I/O error 5.)"},
  };
  for (const auto& c : cases) {
    // The fault must be set before the window is built, since that is when the tooltips get their
    // text, and cleared straight after, before any other file work.
    if (c.fault) rtl::sys::Inject(*c.fault);
    const TForm1 form(nullptr, c.dataFile);
    rtl::sys::ClearFault();
    EXPECT_EQ(ShownToolTip(*form.findChild<QPushButton*>("Button1")), c.shown) << c.name;
  }
}
