#include "Unit1.h"

#include <QFont>
#include <QLocale>

#include "BusyCursor.h"
#include "ErrorReport.h"
#include "Probe.h"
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

void RunReadMethod(tailread::ReadMethod method, QLabel* timeLabel, QLabel* heapLabel) {
  const std::string path = rtl::DataFilePath();
  if (!rtl::FileExists(path)) return;
  const BusyCursor busy;
  LabelCaption time(timeLabel);
  LabelCaption heap(heapLabel);
  probe::Probe probe(time, heap, QLocale::system().groupSeparator().toStdString());
  method(path, probe, {});
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  setFont(GothicFont());
  for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4}) label->adjustSize();
  move(kDesignedPosition);
  connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
  connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(ui->Button2); });
  connect(ui->Button3, &QPushButton::clicked, this, [this] { Button3Click(ui->Button3); });
}

TForm1::~TForm1() = default;

void TForm1::Button1Click(QObject*) {
  RunReported(this, [] {
    const BusyCursor busy;
    textutil::MakeTextFile(rtl::DataFilePath(), 50);
  });
}

void TForm1::Button2Click(QObject*) {
  RunReported(this, [this] { RunReadMethod(tailread::StreamTailRead, ui->Label1, ui->Label3); });
}

void TForm1::Button3Click(QObject*) {
  RunReported(this, [this] { RunReadMethod(tailread::RecordTailRead, ui->Label2, ui->Label4); });
}
