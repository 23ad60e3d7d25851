// The least a window showing tailbench's face can cost to start: one button
// with a caption of the real window, in the face the real window ends up
// drawing with, under the real window's title, on the same allocator.
// scripts/startup-time measures the real program against it.
#include <QApplication>
#include <QFont>
#include <QPushButton>

#include "Heap.h"

int main(int argc, char** argv) {
  rtl::KeepHeapWarm();
  QApplication application(argc, argv);
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(13);
  QPushButton button(QStringLiteral("50MBのファイルを作る"));
  button.setFont(font);
  button.setWindowTitle(QStringLiteral("Form1"));
  button.show();
  return QApplication::exec();
}
