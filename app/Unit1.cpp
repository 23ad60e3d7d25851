#include "Unit1.h"

#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QShortcut>
#include <functional>

#include "BusyCursor.h"
#include "ErrorReport.h"
#include "Failure.h"
#include "Output.h"
#include "Probe.h"
#include "Runs.h"
#include "SysUtils.h"
#include "TailRead.h"
#include "TextUtil.h"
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

// The run's time in microseconds, for the time label's tooltip; empty for a
// run that failed before it had figures.
QString MicrosText(const probe::Probe& probe, const std::string& separator) {
  const auto& figures = probe.Result();
  if (!figures) return {};
  return QString::fromStdString(
      rtl::FormatFloat("#,##0 µs", static_cast<double>(figures->elapsedUs), separator));
}

// A click that failed before it made a run.
cli::Run FailedRun(cli::Action action, std::string error) {
  cli::Run run;
  run.action = action;
  run.error = std::move(error);
  return run;
}

// Without a data file the click changes nothing and makes no run. The range
// error the record method lets out is kept with the run before it is reported.
void ReadClick(tailread::ReadMethod method, cli::Action action, const std::string& path,
               QLabel* timeLabel, QLabel* heapLabel, std::vector<cli::Run>& runs) {
  if (!rtl::FileExists(path)) return;
  const std::string separator = cli::GroupSeparator();
  const BusyCursor busy;
  LabelCaption time(timeLabel);
  LabelCaption heap(heapLabel);
  probe::Probe probe(time, heap, separator);
  std::exception_ptr failure, escaped;
  try {
    failure = method(path, probe, {});
  } catch (...) {
    failure = escaped = std::current_exception();
  }
  timeLabel->setToolTip(MicrosText(probe, separator));
  runs.push_back(cli::FromProbe(action, probe, timeLabel->text().toStdString(),
                                heapLabel->text().toStdString(), failure, path));
  if (escaped) std::rethrow_exception(escaped);
}

// The buttons say which file they write and read: where that is depends on
// how the program was installed.
void NameDataFile(Ui::TForm1& ui, const std::function<std::string()>& dataFile) {
  QString path;
  try {
    path = QFile::decodeName(QByteArray::fromStdString(dataFile()));
  } catch (const std::exception& failure) {
    path = QStringLiteral("none (%1)").arg(QString::fromLocal8Bit(failure.what()));
  }
  ui.Button1->setToolTip(QStringLiteral("Writes the data file: %1").arg(path));
  for (QPushButton* button : {ui.Button2, ui.Button3}) {
    button->setToolTip(QStringLiteral("Reads the last mebibyte of the data file: %1").arg(path));
  }
}

}  // namespace

TForm1::TForm1(QWidget* parent, std::string dataFile)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), dataFile_(std::move(dataFile)) {
  ui->setupUi(this);
  setFont(GothicFont());
  for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4}) label->adjustSize();
  move(kDesignedPosition);
  NameDataFile(*ui, [this] { return DataFile(); });
  connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
  connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(ui->Button2); });
  connect(ui->Button3, &QPushButton::clicked, this, [this] { Button3Click(ui->Button3); });
  connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this,
          &TForm1::CopyReport);
}

TForm1::~TForm1() = default;

std::string TForm1::DataFile() const { return dataFile_.empty() ? rtl::DataFilePath() : dataFile_; }

// The make-file action measures nothing it shows: its run is timed for the
// report alone.
void TForm1::Button1Click(QObject*) {
  Recorded(cli::Action::Make, [this] {
    const BusyCursor busy;
    std::exception_ptr failure;
    runs_.push_back(cli::Measure(cli::Action::Make, DataFile(), cli::GroupSeparator(), &failure));
    if (failure) std::rethrow_exception(failure);
  });
}

void TForm1::Button2Click(QObject*) {
  Recorded(cli::Action::Stream, [this] {
    ReadClick(tailread::StreamTailRead, cli::Action::Stream, DataFile(), ui->Label1, ui->Label3,
              runs_);
  });
}

void TForm1::Button3Click(QObject*) {
  Recorded(cli::Action::Record, [this] {
    ReadClick(tailread::RecordTailRead, cli::Action::Record, DataFile(), ui->Label2, ui->Label4,
              runs_);
  });
}

template <class Work>
void TForm1::Recorded(cli::Action action, Work work) {
  RunReported(this, [&] {
    const std::size_t before = runs_.size();
    try {
      work();
    } catch (...) {
      if (runs_.size() == before) {
        runs_.push_back(FailedRun(action, cli::MessageOf(std::current_exception())));
      }
      throw;
    }
  });
}

void TForm1::CopyReport() const {
  if (runs_.empty()) return;
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(cli::TextReport(runs_, cli::GroupSeparator())));
}
