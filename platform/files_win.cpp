#include "platform/files.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <string>

namespace Platform {

std::wstring installedFolder()
{
    // The installer is 64-bit; the 64-bit view is asked for so that a 32-bit reader agrees.
    const wchar_t* key = L"SOFTWARE\\Marivo";
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"InstallFolder", flags, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t))
        return std::wstring();
    std::wstring folder(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"InstallFolder", flags, nullptr, &folder[0],
                     &bytes) != ERROR_SUCCESS)
        return std::wstring();
    folder.resize(std::min(folder.find(L'\0'), folder.size()));
    return folder;
}

LockState lockFileState(const std::wstring& path)
{
    // A QLockFile holder keeps its file open sharing reads only: an open sharing nothing fails.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return LockState::Free;
    }
    switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
        return LockState::Held;
    case ERROR_FILE_NOT_FOUND:
        return LockState::Free;
    default:
        return LockState::Unknown;
    }
}

LockState ownLockFileState(const std::wstring&)
{
    // QLockFile creates its file sharing nothing but reading: no reader can come in between.
    return LockState::Held;
}

namespace {

// The accounts a private folder may belong to and give rights to: the user running the program
// and the system's own (SYSTEM, Administrators, TrustedInstaller), which every folder has.
class TrustedAccounts
{
public:
    TrustedAccounts()
    {
        HANDLE token = nullptr;
        DWORD size = sizeof(user);
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            if (!GetTokenInformation(token, TokenUser, user, size, &size))
                user[0] = 0;
            CloseHandle(token);
        }
        size = sizeof(system);
        CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size);
        size = sizeof(administrators);
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size);
        ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                               &installer);
    }
    ~TrustedAccounts() { LocalFree(installer); }
    TrustedAccounts(const TrustedAccounts&) = delete;
    TrustedAccounts& operator=(const TrustedAccounts&) = delete;

    bool has(PSID sid) const
    {
        const PSID self = reinterpret_cast<const TOKEN_USER*>(user)->User.Sid;
        for (PSID trusted : {self, PSID(system), PSID(administrators), installer}) {
            if (trusted && IsValidSid(trusted) && EqualSid(sid, trusted))
                return true;
        }
        return false;
    }

private:
    alignas(TOKEN_USER) BYTE user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    alignas(SID) BYTE system[SECURITY_MAX_SID_SIZE] = {};
    alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    PSID installer = nullptr;
};

// Rights that let their holder put, replace or remove entries of a folder, remove it, or give
// themselves such rights.
const ACCESS_MASK writeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE |
                                WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Whether the path belongs to a trusted account and its access list gives no write right to
// anyone else. Entries that only pass on to what is made inside it do not apply to it.
bool isClosed(const std::wstring& path, const TrustedAccounts& trusted)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool closed = owner && dacl && trusted.has(owner);
    for (DWORD i = 0; closed && dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            closed = false;
            break;
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if ((header->AceFlags & INHERIT_ONLY_ACE) ||
            (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
             header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE))
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & writeRights) && !trusted.has(const_cast<DWORD*>(&allowed->SidStart)))
            closed = false;
    }
    LocalFree(descriptor);
    return closed;
}

} // namespace

// Whoever may write into the parent may rename the folder away and put another in its place.
bool isPrivateFolder(const std::wstring& folder)
{
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4)
        return false;
    std::wstring path(full);
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    const TrustedAccounts trusted;
    if (!isClosed(path, trusted))
        return false;
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 >= path.size())
        return true;
    // A drive's root keeps its backslash.
    return isClosed(path.substr(0, cut == 2 ? 3 : cut), trusted);
}

} // namespace Platform
