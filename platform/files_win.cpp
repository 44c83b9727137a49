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
// Rights on a folder above that let their holder take an entry on the way away (remove or
// rename it, then put another in its place) or give themselves such rights. Adding entries
// beside the way does not: a drive's root lets every user make folders of their own.
const ACCESS_MASK aboveRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// Whether the security descriptor names a trusted owner and its access list gives none of the
// rights to anyone else. Entries that only pass on to what is made inside do not apply to it.
bool isClosedBy(PSID owner, PACL dacl, ACCESS_MASK rights, const TrustedAccounts& trusted)
{
    if (!owner || !dacl || !trusted.has(owner))
        return false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            return false;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if ((header->AceFlags & INHERIT_ONLY_ACE) ||
            (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
             header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE))
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & rights) && !trusted.has(const_cast<DWORD*>(&allowed->SidStart)))
            return false;
    }
    return true;
}

// Whether the path belongs to a trusted account and its access list gives none of the rights
// to anyone else.
bool isClosed(const std::wstring& path, ACCESS_MASK rights, const TrustedAccounts& trusted)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool closed = isClosedBy(owner, dacl, rights, trusted);
    LocalFree(descriptor);
    return closed;
}

// Whether the open file belongs to the user or the system's accounts.
bool hasTrustedOwner(HANDLE file, const TrustedAccounts& trusted)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool own = owner && trusted.has(owner);
    LocalFree(descriptor);
    return own;
}

// Reads the whole file, refusing one longer than maxBytes.
bool readAll(HANDLE file, long long maxBytes, std::string& bytes)
{
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr) ||
            static_cast<long long>(bytes.size()) + got > maxBytes)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, got);
    }
}

} // namespace

// Whoever may take an entry away anywhere on the way may rename the folder, or one above it,
// away and put another in its place.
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
    if (!isClosed(path, writeRights, trusted))
        return false;
    for (;;) {
        const size_t cut = path.find_last_of(L"\\/");
        if (cut == std::wstring::npos || cut + 1 >= path.size())
            return true;
        // A drive's root keeps its backslash.
        path = path.substr(0, cut == 2 ? 3 : cut);
        if (!isClosed(path, aboveRights, trusted))
            return false;
    }
}

CopyResult copyOwnFile(const std::wstring& from, const std::wstring& to, long long maxBytes)
{
    // What is judged is what was opened: a link is opened as itself, not followed.
    const HANDLE in =
        CreateFileW(from.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? CopyResult::Missing
                                                                              : CopyResult::Refused;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    std::string bytes;
    const TrustedAccounts trusted;
    const bool own =
        GetFileType(in) == FILE_TYPE_DISK && GetFileInformationByHandle(in, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        info.nNumberOfLinks == 1 && info.nFileSizeHigh == 0 && info.nFileSizeLow <= maxBytes &&
        hasTrustedOwner(in, trusted) && readAll(in, maxBytes, bytes);
    CloseHandle(in);
    if (!own)
        return CopyResult::Refused;
    // A new file only, with the rights the folder passes on to what is made in it.
    const HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return CopyResult::Failed;
    DWORD put = 0;
    const bool written =
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
        put == bytes.size();
    if (!CloseHandle(out) || !written) {
        DeleteFileW(to.c_str());
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

} // namespace Platform
