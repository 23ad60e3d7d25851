#include "Unit1.h"

#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QShortcut>
#include <functional>
#include <optional>

#include "BusyCursor.h"
#include "ErrorReport.h"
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

// One click on a read button; nothing when there is no data file to read.
std::optional<cli::Run> RunReadMethod(tailread::ReadMethod method, cli::Action action,
                                      const std::string& path, QLabel* timeLabel,
                                      QLabel* heapLabel) {
  if (!rtl::FileExists(path)) return std::nullopt;
  const std::string separator = cli::GroupSeparator();
  const BusyCursor busy;
  LabelCaption time(timeLabel);
  LabelCaption heap(heapLabel);
  probe::Probe probe(time, heap, separator);
  const std::exception_ptr failure = method(path, probe, {});
  // The finer figure, where the label has room only for milliseconds.
  const auto& figures = probe.Result();
  timeLabel->setToolTip(figures
                            ? QString::fromStdString(rtl::FormatFloat(
                                  "#,##0 µs", static_cast<double>(figures->elapsedUs), separator))
                            : QString());
  return cli::FromProbe(action, probe, timeLabel->text().toStdString(),
                        heapLabel->text().toStdString(), failure, path);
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

void TForm1::Button1Click(QObject*) {
  RunReported(this, [this] {
    const BusyCursor busy;
    textutil::MakeTextFile(DataFile(), 50);
  });
}

void TForm1::Button2Click(QObject*) {
  RunReported(this, [this] {
    auto run = RunReadMethod(tailread::StreamTailRead, cli::Action::Stream, DataFile(), ui->Label1,
                             ui->Label3);
    if (run) runs_.push_back(std::move(*run));
  });
}

void TForm1::Button3Click(QObject*) {
  RunReported(this, [this] {
    auto run = RunReadMethod(tailread::RecordTailRead, cli::Action::Record, DataFile(), ui->Label2,
                             ui->Label4);
    if (run) runs_.push_back(std::move(*run));
  });
}

void TForm1::CopyReport() const {
  if (runs_.empty()) return;
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(cli::TextReport(runs_, cli::GroupSeparator())));
}
