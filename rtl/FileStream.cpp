#include "FileStream.h"

#include <fcntl.h>

#include "Exceptions.h"

namespace rtl {
namespace {

FileHandle OpenForReading(const std::string& fileName) {
  try {
    // O_NONBLOCK: a FIFO with no writer must not hang the program.
    return FileHandle(fileName, O_RDONLY | O_NONBLOCK);
  } catch (const EInOutError& e) {
    throw EFOpenError(fileName, e.ErrorCode());
  }
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName) : handle_(OpenForReading(fileName)) {}

}  // namespace rtl
