#include "Unit1.h"

#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QShortcut>
#include <QTextDocument>
#include <functional>

#include "DataFileName.h"
#include "ErrorReport.h"
#include "Escape.h"
#include "Failure.h"
#include "Probe.h"
#include "TextReport.h"
#include "Words.h"
#include "ui_Unit1.h"

namespace {

constexpr QPoint kDesignedPosition{192, 107};
constexpr int kFontPixelSize = 13;

// A label sizes itself to its text, whenever the text changes.
class LabelCaption final : public probe::Caption {
 public:
  explicit LabelCaption(QLabel* label) : label_(label) {}
  void SetText(std::string_view text) override {
    label_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    label_->adjustSize();
  }
  std::string Text() const override { return label_->text().toStdString(); }

 private:
  QLabel* label_;
};

// The designed face first, then faces drawn to its metrics, then other
// Japanese Gothic faces: one face for Latin and Japanese alike.
QFont GothicFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                    QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
  font.setPixelSize(kFontPixelSize);
  return font;
}

// The application-wide busy cursor, for as long as a click's work runs.
class OverrideCursor final : public session::Cursor {
 public:
  void Busy() override { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  void Default() override { QGuiApplication::restoreOverrideCursor(); }
};

// The user's locale's separators, which the figures are grouped with.
report::Numbers UserNumbers() {
  const QLocale locale = QLocale::system();
  return {locale.groupSeparator().toStdString(), locale.decimalPoint().toStdString()};
}

// The data file's path as the file system names it, else why it cannot be
// told, as the error report says it.
std::string DataFileNamed(const std::function<std::string()>& dataFile) {
  try {
    return QFile::decodeName(QByteArray::fromStdString(dataFile())).toStdString();
  } catch (...) {
    return report::TerminalText(words::NoDataFile(rtl::CaughtFailure()));
  }
}

// A tooltip shows Text as it is, even where Qt would take it for rich text
// (a path with "<b>" in it).
QString PlainToolTip(const std::string& text) {
  const QString tip = QString::fromStdString(text);
  if (!Qt::mightBeRichText(tip)) return tip;
  return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped());
}

// The buttons say which file they write and read: where that is depends on
// how the program was installed.
void NameDataFile(Ui::TForm1& ui, const std::function<std::string()>& dataFile) {
  const std::string path = DataFileNamed(dataFile);
  ui.Button1->setToolTip(PlainToolTip(words::WritesDataFile(path)));
  for (QPushButton* button : {ui.Button2, ui.Button3})
    button->setToolTip(PlainToolTip(words::ReadsDataFile(path)));
}

}  // namespace

TForm1::TForm1(QWidget* parent, std::string dataFile)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), clicks_(std::move(dataFile)) {
  ui->setupUi(this);
  setFont(GothicFont());
  for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4}) label->adjustSize();
  move(kDesignedPosition);
  NameDataFile(*ui, [this] { return clicks_.DataFile(); });
  connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
  connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(ui->Button2); });
  connect(ui->Button3, &QPushButton::clicked, this, [this] { Button3Click(ui->Button3); });
  connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this,
          &TForm1::CopyReport);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click(QObject*) {
  RunReported(this, [this] {
    OverrideCursor cursor;
    const session::Run& run = clicks_.Make(cursor, UserNumbers().group);
    if (run.failure) ShowFailure(this, *run.failure);
  });
}

void TForm1::Button2Click(QObject*) { ReadClick(session::Action::Stream, ui->Label1, ui->Label3); }

void TForm1::Button3Click(QObject*) { ReadClick(session::Action::Record, ui->Label2, ui->Label4); }

// The time label's tooltip holds the run's time in microseconds, even when
// the run's failure goes to the error report; a run without figures clears it.
void TForm1::ReadClick(session::Action action, QLabel* time, QLabel* heap) {
  RunReported(this, [&] {
    const report::Numbers numbers = UserNumbers();
    OverrideCursor cursor;
    LabelCaption timeCaption(time), heapCaption(heap);
    const std::optional<session::Run> run =
        clicks_.Read(action, cursor, timeCaption, heapCaption, numbers.group);
    if (!run) return;
    time->setToolTip(run->elapsedNs ? QString::fromStdString(report::Microseconds(
                                          static_cast<double>(*run->elapsedNs), numbers))
                                    : QString());
    if (run->failure && run->failure->reported) ShowFailure(this, *run->failure);
  });
}

void TForm1::CopyReport() const {
  if (clicks_.Runs().empty()) return;
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(report::TextReport(clicks_.Runs(), UserNumbers())));
}
