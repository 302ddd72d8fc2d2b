// Any file as teacher.def: read straight into the sets, or the program ends with a read error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/dos_files.h"
#include "platform/exit_chain.h"
#include "state/game_state.h"
#include "teacher/teacher_settings.h"

namespace {
// The folder is made once per process, on the first call, so each input overwrites the same file
// and fuzzers running side by side don't share one.
const std::string& FilePath() {
  static const std::string path = [] {
    char folder[] = "/tmp/zimrona-teacher-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    return std::string(folder) + "/teacher.def";
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    // The inner scope closes the stream, so the bytes have left its buffer before the load opens
    // the file.
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ResetTeacherSettings();
  // The input's length picks the open mode: 0 bytes opens read-write, 1 byte read-only.
  FileOpenMode = size % 2 == 0 ? kOpenReadWrite : kOpenReadOnlyDenyNone;
  TeacherFilePath = FilePath();
  int code = 0;
  try {
    LoadTeacherSettings();
  } catch (const ProgramHalt& halt) {
    code = halt.code;
  }
  ClearExitMessages();
  // One byte short must halt with the read error; bytes past kTeacherFileBytes are tolerated and
  // left out of the comparison.
  if (size < kTeacherFileBytes) {
    if (code != kDosReadError) std::abort();
  } else if (code != 0 || !TeacherFilePresent ||
             std::memcmp(&TeacherSettings, data, kTeacherFileBytes) != 0) {
    std::abort();
  }
  return 0;
}
