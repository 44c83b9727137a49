/*
 * Works on strings alone: the launcher's command line is cut down to its arguments, which are
 * later joined to the chosen program path. No file is looked at here, so the caller tests the
 * candidates in order. The first argument alone decides whether a failure may be shown.
 */
#include "launcher/LaunchRules.h"

#include <cwctype>

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring inFolder(const std::wstring& folder, const wchar_t* name)
{
    // back() needs a non-empty folder; programCandidates() skips empty ones before calling.
    const wchar_t last = folder.back();
    return last == L'\\' || last == L'/' ? folder + name : folder + L'\\' + name;
}

} // namespace

namespace LaunchRules {

std::wstring argumentsAfterProgramName(const std::wstring& commandLine)
{
    // Windows reads the first word its own way: up to the closing quote when it starts with a
    // quote, otherwise up to the first blank; quotes inside it are no escapes.
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        // Without a closing quote the whole line counts as the name and no arguments remain.
        at = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        while (at < commandLine.size() && !isBlank(commandLine[at]))
            ++at;
    }
    while (at < commandLine.size() && isBlank(commandLine[at]))
        ++at;
    return commandLine.substr(at);
}

std::vector<std::wstring> programCandidates(const std::wstring& registeredFolder,
                                            const std::wstring& launcherFolder)
{
    std::vector<std::wstring> candidates;
    for (const std::wstring* folder : {&registeredFolder, &launcherFolder})
        if (!folder->empty())
            candidates.push_back(inFolder(*folder, L"Marivo.scr"));
    return candidates;
}

std::wstring programCommandLine(const std::wstring& program, const std::wstring& arguments)
{
    const std::wstring quoted = L'"' + program + L'"';
    return arguments.empty() ? quoted : quoted + L' ' + arguments;
}

bool openedByUser(const std::wstring& arguments)
{
    // "/P 1234" is cut to "/P" and lowered to "/p", giving false; "/c:1234" or no arguments give
    // true.
    std::wstring mode = arguments.substr(0, arguments.find_first_of(L" \t"));
    for (wchar_t& c : mode)
        c = static_cast<wchar_t>(std::towlower(c));
    return mode != L"/s" && mode != L"/p";
}

} // namespace LaunchRules
