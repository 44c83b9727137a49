// Reads back, through the Windows API, the resources that resources/Marivo.rc compiles into a
// program: into the executable named as the first argument (the real Marivo.scr), or into this
// program itself, which has the script compiled in, when there is none. Checked: the version block
// (fixed numbers, the one U.S. English Unicode string table and its strings) and the icon
// "IDI_ICON1" (one 32 x 32 image at 32 bits per pixel showing the scene: black sky, blue sea below,
// the red balloon up to the right).
#include "tests/windows/report.h"

// The wide-character forms of the resource type names (RT_ICON and the like).
#define UNICODE
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The executable whose resources are read, as a path and as a module.
std::wstring targetPath;
HMODULE target = nullptr;

std::string text(long long v)
{
    return std::to_string(v);
}

std::string narrow(const std::wstring& w)
{
    std::string s;
    for (const wchar_t c : w)
        s += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    return s;
}

std::wstring trimNulls(std::wstring s)
{
    while (!s.empty() && s.back() == L'\0')
        s.pop_back();
    return s;
}

// One node of the version block: a 16-bit length, value length and type, a key of wide
// characters ending in zero, padding to 32 bits, the value, padding, then the child nodes up to
// the length. Text values count their length in characters, binary ones in bytes.
struct Node
{
    std::wstring key;
    const BYTE* value = nullptr;
    size_t valueBytes = 0;
    WORD type = 0;
    const BYTE* children = nullptr;
    const BYTE* end = nullptr;
};

size_t alignUp(size_t offset)
{
    return (offset + 3) & ~static_cast<size_t>(3);
}

// Reads the node at p, which must end by limit; false when it does not fit.
bool readNode(const BYTE* p, const BYTE* limit, Node& node)
{
    if (limit - p < 6)
        return false;
    const WORD* words = reinterpret_cast<const WORD*>(p);
    const size_t length = words[0];
    if (length < 6 || static_cast<size_t>(limit - p) < length)
        return false;
    node.type = words[2];
    node.end = p + length;
    size_t offset = 6;
    node.key.clear();
    for (;;) {
        if (offset + 2 > length)
            return false;
        const wchar_t c = *reinterpret_cast<const wchar_t*>(p + offset);
        offset += 2;
        if (c == L'\0')
            break;
        node.key += c;
    }
    offset = alignUp(offset);
    node.valueBytes = node.type == 1 ? words[1] * sizeof(wchar_t) : words[1];
    node.value = p + offset;
    if (offset + node.valueBytes > length && node.valueBytes > 0)
        return false;
    node.children = p + std::min(alignUp(offset + node.valueBytes), length);
    return true;
}

std::vector<Node> childrenOf(const Node& parent)
{
    std::vector<Node> out;
    const BYTE* p = parent.children;
    while (p < parent.end) {
        Node n;
        if (!readNode(p, parent.end, n))
            break;
        out.push_back(n);
        p = p + alignUp(static_cast<size_t>(n.end - p));
    }
    return out;
}

void testVersionBlock(Report& report)
{
    const wchar_t* path = targetPath.c_str();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<BYTE> block(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) {
        report.check("version block present", "GetFileVersionInfoW failed (error " +
                                                  text(static_cast<long long>(GetLastError())) +
                                                  ")");
        return;
    }
    report.check("version block present", "");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixedSize < sizeof(VS_FIXEDFILEINFO)) {
        report.check("fixed file information", "VerQueryValueW(\\) found nothing");
    } else {
        std::string why;
        if (fixed->dwSignature != 0xFEEF04BDu)
            why = "signature " + text(fixed->dwSignature);
        else if (fixed->dwFileVersionMS != 0 || fixed->dwFileVersionLS != 0)
            why = "file version is not 0,0,0,0";
        else if (fixed->dwProductVersionMS != 0 || fixed->dwProductVersionLS != 0)
            why = "product version is not 0,0,0,0";
        report.check("FILEVERSION and PRODUCTVERSION are 0,0,0,0", why);
    }

    WORD* translation = nullptr;
    UINT translationSize = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &translationSize)) {
        report.check("Translation is 0x409, 1200", "no \\VarFileInfo\\Translation");
    } else {
        std::string pairs;
        for (UINT i = 0; i + 1 < translationSize / sizeof(WORD); i += 2)
            pairs += " " + text(translation[i]) + "/" + text(translation[i + 1]);
        report.check("Translation is 0x409, 1200",
                     translationSize == 4 && translation[0] == 0x409 && translation[1] == 1200
                         ? ""
                         : "language/code page pairs:" + pairs);
    }

    struct Expected
    {
        const wchar_t* name;
        const wchar_t* value; // empty: absent or empty
    };
    const Expected strings[] = {
        {L"ProductName", L"Marivo"},  {L"OriginalFilename", L"Marivo.scr"},
        {L"FileVersion", L"0.0.0.0"}, {L"ProductVersion", L"0.0.0.0"},
        {L"Comments", L""},           {L"CompanyName", L""},
        {L"FileDescription", L""},    {L"InternalName", L""},
        {L"LegalCopyright", L""},     {L"LegalTrademarks", L""},
        {L"PrivateBuild", L""},       {L"SpecialBuild", L""},
    };
    for (const Expected& e : strings) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + e.name;
        wchar_t* value = nullptr;
        UINT length = 0;
        std::wstring got;
        if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value),
                           &length) &&
            value)
            got = trimNulls(std::wstring(value, length));
        const std::wstring want = e.value;
        const std::string name = narrow(e.name) + (want.empty() ? " is absent or empty"
                                                                : " is \"" + narrow(want) + "\"");
        report.check(name, got == want ? "" : "reads \"" + narrow(got) + "\"");
    }

    // Every string of every table, read from the block itself: only the four above are set,
    // and only in the one table.
    Node root;
    if (!readNode(block.data(), block.data() + block.size(), root) ||
        root.key != L"VS_VERSION_INFO") {
        report.check("string tables", "the block does not start with VS_VERSION_INFO");
        return;
    }
    std::vector<std::wstring> tables;
    std::map<std::wstring, std::wstring> set;
    for (const Node& info : childrenOf(root)) {
        if (info.key != L"StringFileInfo")
            continue;
        for (const Node& table : childrenOf(info)) {
            tables.push_back(table.key);
            for (const Node& s : childrenOf(table)) {
                const std::wstring value = trimNulls(std::wstring(
                    reinterpret_cast<const wchar_t*>(s.value), s.valueBytes / sizeof(wchar_t)));
                if (!value.empty())
                    set[table.key + L"\\" + s.key] = value;
            }
        }
    }
    std::string tableNames;
    for (const std::wstring& t : tables)
        tableNames += " " + narrow(t);
    report.check("one string table, 040904b0",
                 tables.size() == 1 && tables[0] == L"040904b0" ? "" : "tables:" + tableNames);
    const std::map<std::wstring, std::wstring> want = {
        {L"040904b0\\FileVersion", L"0.0.0.0"},
        {L"040904b0\\OriginalFilename", L"Marivo.scr"},
        {L"040904b0\\ProductName", L"Marivo"},
        {L"040904b0\\ProductVersion", L"0.0.0.0"},
    };
    std::string diff;
    for (const auto& [key, value] : set) {
        const auto w = want.find(key);
        if (w == want.end() || w->second != value)
            diff += (diff.empty() ? "set " : "; set ") + narrow(key) + "=\"" + narrow(value) + "\"";
    }
    for (const auto& [key, value] : want) {
        if (!set.count(key))
            diff += (diff.empty() ? "missing " : "; missing ") + narrow(key);
    }
    report.check("the block holds these four strings and no other", diff);
}

// The icon group as stored in the resource: a header and one entry per image.
#pragma pack(push, 2)
struct GroupHeader
{
    WORD reserved;
    WORD type;
    WORD count;
};
struct GroupEntry
{
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

const void* resourceData(LPCWSTR name, LPCWSTR type, DWORD* size)
{
    const HRSRC found = FindResourceW(target, name, type);
    if (!found)
        return nullptr;
    *size = SizeofResource(target, found);
    const HGLOBAL loaded = LoadResource(target, found);
    return loaded ? LockResource(loaded) : nullptr;
}

void testIcon(Report& report)
{
    DWORD groupSize = 0;
    const auto* group =
        static_cast<const BYTE*>(resourceData(L"IDI_ICON1", RT_GROUP_ICON, &groupSize));
    if (!group || groupSize < sizeof(GroupHeader)) {
        report.check("IDI_ICON1 present", "no icon group named IDI_ICON1");
        return;
    }
    report.check("IDI_ICON1 present", "");
    const auto* header = reinterpret_cast<const GroupHeader*>(group);
    const auto* entries = reinterpret_cast<const GroupEntry*>(group + sizeof(GroupHeader));
    const bool oneImage =
        header->count == 1 && groupSize >= sizeof(GroupHeader) + sizeof(GroupEntry);
    report.check("IDI_ICON1 holds one image", oneImage ? "" : "it holds " + text(header->count));
    if (!oneImage)
        return;
    const GroupEntry& e = entries[0];
    report.check("the image is 32 x 32 at 32 bits per pixel",
                 e.width == 32 && e.height == 32 && e.bitCount == 32
                     ? ""
                     : "listed as " + text(e.width) + " x " + text(e.height) + " at " +
                           text(e.bitCount) + " bits");

    // The image itself: a bitmap header over the colour rows and the mask, hence twice as high.
    DWORD imageSize = 0;
    const auto* bmp = static_cast<const BITMAPINFOHEADER*>(
        resourceData(MAKEINTRESOURCEW(e.id), RT_ICON, &imageSize));
    std::string why;
    if (!bmp || imageSize < sizeof(BITMAPINFOHEADER))
        why = "image " + text(e.id) + " missing";
    else if (bmp->biWidth != 32 || bmp->biHeight != 64 || bmp->biBitCount != 32)
        why = "header says " + text(bmp->biWidth) + " x " + text(bmp->biHeight / 2) + " at " +
              text(bmp->biBitCount) + " bits";
    report.check("the stored image is 32 x 32 at 32 bits per pixel", why);

    const HICON icon =
        static_cast<HICON>(LoadImageW(target, L"IDI_ICON1", IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info) || !info.hbmColor) {
        report.check("LoadImage gives the 32 x 32 colour icon",
                     "LoadImageW or GetIconInfo failed (error " +
                         text(static_cast<long long>(GetLastError())) + ")");
        return;
    }
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    report.check("LoadImage gives the 32 x 32 colour icon",
                 bm.bmWidth == 32 && bm.bmHeight == 32
                     ? ""
                     : "bitmap is " + text(bm.bmWidth) + " x " + text(bm.bmHeight));

    // The picture, top row first: black sky at the top left, blue sea across the bottom rows,
    // a red balloon in the upper right quarter.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> px(32 * 32);
    const HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, info.hbmColor, 0, 32, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    if (rows != 32) {
        report.check("the icon shows the scene", "GetDIBits read " + text(rows) + " rows");
        return;
    }
    auto red = [&](int x, int y) { return static_cast<int>((px[y * 32 + x] >> 16) & 0xFF); };
    auto green = [&](int x, int y) { return static_cast<int>((px[y * 32 + x] >> 8) & 0xFF); };
    auto blue = [&](int x, int y) { return static_cast<int>(px[y * 32 + x] & 0xFF); };
    int sky = 0;
    int sea = 0;
    int balloon = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int r = red(x, y);
            const int g = green(x, y);
            const int b = blue(x, y);
            if (y < 16 && x < 16 && r + g + b < 30)
                ++sky;
            if (y >= 18 && b > 80 && b > r + 30 && b > g)
                ++sea;
            if (y < 16 && x >= 16 && r > 150 && r > 2 * g && r > 2 * b)
                ++balloon;
        }
    }
    why.clear();
    if (sky < 16 * 16 * 9 / 10)
        why = "only " + text(sky) + " of 256 upper-left pixels are black";
    else if (sea < 14 * 32 * 9 / 10)
        why = "only " + text(sea) + " of 448 pixels below row 18 are sea blue";
    else if (balloon < 12)
        why = "only " + text(balloon) + " red pixels in the upper right quarter";
    report.check("the icon shows the scene", why);
}

// Loads the executable named by path for its resources only (none of its code runs).
bool openTarget(const char* path)
{
    if (!path) {
        wchar_t own[MAX_PATH];
        GetModuleFileNameW(nullptr, own, MAX_PATH);
        targetPath = own;
        target = GetModuleHandleW(nullptr);
        return true;
    }
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0)
        return false;
    targetPath = wide;
    target =
        LoadLibraryExW(wide, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    return target != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    Report report("resources_wine");
    const char* path = argc > 1 ? argv[1] : nullptr;
    if (!openTarget(path)) {
        report.check(std::string("open ") + path, "LoadLibraryExW failed (error " +
                                                      text(static_cast<long long>(GetLastError())) +
                                                      ")");
        return report.finish();
    }
    testVersionBlock(report);
    testIcon(report);
    return report.finish();
}
