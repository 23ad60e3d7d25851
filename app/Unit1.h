#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm1;
}

// The main window: three buttons and their result labels, laid out in Unit1.ui.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

 private:
  // Writes the 50-mebibyte data file beside the executable.
  void Button1Click(QObject* Sender);
  // Reads the data file's last mebibyte through a file stream.
  void Button2Click(QObject* Sender);
  // Reads the data file's last mebibyte through a record file.
  void Button3Click(QObject* Sender);

  std::unique_ptr<Ui::TForm1> ui;
};
