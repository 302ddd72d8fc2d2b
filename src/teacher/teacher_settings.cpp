#include "teacher/teacher_settings.h"

#include <string>

#include "platform/cp862.h"
#include "platform/dos_files.h"
#include "platform/exit_chain.h"
#include "state/game_state.h"

TeacherSettingsBlock TeacherSettings{};
bool TeacherFilePresent = false;

namespace {

// The run time's report of an I/O error, with the file named as the game names it:
// "teacher.def: read error (I/O error 100)".
[[noreturn]] void HaltOnFileError(std::string_view path, int error) {
  AddExitMessage(Utf8FromCp862(path) + ": " + DosErrorReason(error) + " (I/O error " +
                 std::to_string(error) + ")");
  Halt(error);
}

}  // namespace

bool TeacherFileExists(std::string_view path) {
  // The answer rests on this open alone: nothing remembers an earlier failure, such as a network
  // folder that could not be made. A file that cannot be opened in FileOpenMode, for whatever
  // reason, counts as absent; a read-only file in read-write mode is one of them.
  DosBlockFile file;
  if (file.Open(path, FileOpenMode) != kDosOk) return false;
  file.Close();
  return true;
}

void LoadTeacherSettings() {
  const std::string_view path = TeacherFilePath.view();
  if (!TeacherFileExists(path)) {
    ResetTeacherSettings();
    return;
  }
  TeacherFilePresent = true;
  // From here on the file counts as present, so any failure ends the program before the first
  // screen. The content is taken as it is; a longer file gives only its first block.
  DosBlockFile file;
  int error = file.Open(path, FileOpenMode);
  if (error == kDosOk) error = file.ReadExactly(&TeacherSettings, kTeacherFileBytes);
  if (error == kDosOk) error = file.Close();
  if (error != kDosOk) HaltOnFileError(path, error);
}

std::int16_t FirstEnabled(const NumberSet& disabled, int last) {
  for (int k = 1; k <= last; ++k) {
    if (!disabled.Contains(k)) return static_cast<std::int16_t>(k);
  }
  return 0;
}

void ResetTeacherSettings() {
  TeacherSettings = TeacherSettingsBlock{};
  TeacherFilePresent = false;
}
