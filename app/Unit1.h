#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "Clicks.h"

class QLabel;
namespace Ui {
class TForm1;
}

// The main window: three buttons and their result labels, laid out in Unit1.ui.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // dataFile: the data file to write and read instead of the one beside the
  // executable, when not empty.
  explicit TForm1(QWidget* parent = nullptr, std::string dataFile = {});
  ~TForm1() override;

 private:
  // Writes the 50-mebibyte data file beside the executable.
  void Button1Click(QObject* Sender);
  // Reads the data file's last mebibyte through a file stream.
  void Button2Click(QObject* Sender);
  // Reads the data file's last mebibyte through a record file.
  void Button3Click(QObject* Sender);

  // Reads by Action's method, showing the figures in Time and Heap.
  void ReadClick(session::Action action, QLabel* time, QLabel* heap);
  // Puts the runs made in this window on the clipboard as a text report:
  // every click that made a run, in order, a failed one with its cause.
  void CopyReport() const;

  std::unique_ptr<Ui::TForm1> ui;
  session::Clicks clicks_;
};
