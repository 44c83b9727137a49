#ifndef LAUNCHRULES_H
#define LAUNCHRULES_H

#include <string>
#include <vector>

// The rules of Marivo.scr in the Windows system folder, the small launcher the installer puts
// there so that the system's screensaver list shows Marivo without Qt's DLLs in that folder:
// - Arguments: everything after the launcher's own name on its command line reaches the
//   program unchanged ("/s", "/p HWND", "/c", "/c:HWND", nothing, or anything else, which the
//   program itself turns down or takes for the settings dialog).
// - Program: Marivo.scr in the folder the installer registered (Platform::installedFolder());
//   when that names no file, Marivo.scr beside the launcher, unless that file is the launcher.
// - The launcher waits for the program and ends with its exit code, or with noProgram when none
//   could be started. The program runs in a job that the system ends with the launcher, so a
//   launcher that is killed never leaves a saver running; it may take the foreground.
// - Only the modes a user opens (settings) say why nothing started; /s and /p end silently.
// Plain standard C++ so that the rules are tested on every platform.
namespace LaunchRules {

// The launcher's exit code when no program could be started.
constexpr int noProgram = 3;

// The part of a Windows command line after its first word (the program's name, quoted or
// not), without the blanks that separate them.
std::wstring argumentsAfterProgramName(const std::wstring& commandLine);

// Where to look for the program, in order. Empty folders are left out.
std::vector<std::wstring> programCandidates(const std::wstring& registeredFolder,
                                            const std::wstring& launcherFolder);

// The program's command line: its quoted path, then the arguments when there are any.
std::wstring programCommandLine(const std::wstring& program, const std::wstring& arguments);

// Whether the arguments ask for a mode that the user opened (the settings dialog), where a
// message may say that the program is missing; false for the saver and the preview.
bool openedByUser(const std::wstring& arguments);

} // namespace LaunchRules

#endif
