// The least a window showing tailbench's face can cost to start: one button
// with a caption of the real window, its font asked for exactly as the real
// window asks (the same list of families, the same pixel size), under the
// real window's title. No code of tailbench's runs here, not even its
// allocator: scripts/startup-time measures the real program against it.
#include <QApplication>
#include <QFont>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                    QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
  font.setPixelSize(13);
  QPushButton button(QStringLiteral("50MBのファイルを作る"));
  button.setFont(font);
  button.setWindowTitle(QStringLiteral("Form1"));
  button.show();
  return QApplication::exec();
}
