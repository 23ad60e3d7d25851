// What `tailbench --data-file PATH stream` does, as any Qt Core program would
// write it: an application object, the file opened, its size learnt, the last
// mebibyte read after a seek and split on CR, LF and NUL into a list of lines,
// one line of result on stdout. No code of tailbench's runs here.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr qint64 kTail = 1 << 20;

std::vector<std::string> SplitLines(const QByteArray& text) {
  std::vector<std::string> lines;
  const char* at = text.constData();
  const char* const end = at + text.size();
  while (at < end) {
    const char* stop = at;
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0') ++stop;
    lines.emplace_back(at, stop);
    if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') ++stop;
    at = stop + 1;
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA-FILE\n", argv[0]);
    return 2;
  }
  QElapsedTimer timer;
  timer.start();
  QFile file(QFile::decodeName(argv[1]));
  if (!file.open(QIODevice::ReadOnly) || !file.seek(std::max<qint64>(0, file.size() - kTail))) {
    std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(file.errorString()));
    return 1;
  }
  const std::vector<std::string> lines = SplitLines(file.read(kTail));
  std::printf("stream  run 1/1  %lld lines  %lld µs\n", static_cast<long long>(lines.size()),
              static_cast<long long>(timer.nsecsElapsed() / 1000));
  return 0;
}
