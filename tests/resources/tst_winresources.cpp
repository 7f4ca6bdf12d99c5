/*
 * Inspects the resources of its own running executable through Win32 calls and checks them against
 * fixed expectations. main first compares the complete list of resources, then reads the program
 * name string, and hands the same Checks object on to iconGroup and versionBlock before returning
 * its result. A null module handle means this executable in the resource calls. Where later steps
 * depend on a check, the code tests what CHECK returns and skips them on failure.
 */
#include "Checks.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// The program file's resources, read back through Win32 the way the system reads them for
// the file's icon and its properties. This program carries the saver's resource script.
namespace {

// Cuts each character down to one byte, so ASCII text alone comes through unchanged.
std::string narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

// A resource is identified either by a string or by a number packed into the pointer. Such a
// number must not be dereferenced, so it is printed: 3 becomes "3", while the named icon group
// keeps "IDI_ICON1".
std::string idText(LPCWSTR id)
{
    return IS_INTRESOURCE(id) ? std::to_string(reinterpret_cast<std::uintptr_t>(id)) : narrow(id);
}

// Every resource of this program as "type/name/language".
struct ResourceList
{
    std::set<std::string> entries;
    // The type and name being enumerated. The Win32 enumerations run synchronously and nested,
    // type, then name, then language, so these still hold the right values when onLanguage joins
    // them into one entry.
    std::string type;
    std::string name;

    static BOOL CALLBACK onLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list)
    {
        auto *self = reinterpret_cast<ResourceList *>(list);
        self->entries.insert(self->type + "/" + self->name + "/" + std::to_string(language));
        return TRUE;
    }

    static BOOL CALLBACK onName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR list)
    {
        reinterpret_cast<ResourceList *>(list)->name = idText(name);
        EnumResourceLanguagesW(module, type, name, onLanguage, list);
        return TRUE;
    }

    static BOOL CALLBACK onType(HMODULE module, LPWSTR type, LONG_PTR list)
    {
        reinterpret_cast<ResourceList *>(list)->type = idText(type);
        EnumResourceNamesW(module, type, onName, list);
        return TRUE;
    }

    // Passes this object through the LONG_PTR parameter, as the callbacks are static and have no
    // object of their own. The list is complete when the constructor returns.
    ResourceList() { EnumResourceTypesW(nullptr, onType, LONG_PTR(this)); }
};

// A resource's bytes; empty when there is none.
std::vector<BYTE> resource(LPCWSTR name, LPCWSTR type)
{
    // A null from one step is passed along and ends as an empty vector. The bytes are copied; the
    // loaded resource belongs to the module and needs no release.
    HRSRC found = FindResourceW(nullptr, name, type);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const BYTE *bytes = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    return bytes ? std::vector<BYTE>(bytes, bytes + SizeofResource(nullptr, found))
                 : std::vector<BYTE>();
}

// Alpha of the middle pixel of the top row and of the middle row of a square of 32-bit pixels.
std::pair<int, int> alphaTopAndCentre(const BYTE *pixels, int size, bool bottomUp)
{
    const auto alpha = [&](int row) {
        // Turns a row counted from the top into its stored position. At size 16 and bottom-up, row
        // 0 is stored row 15, and its middle pixel has its alpha at byte (15 * 16 + 8) * 4 + 3 =
        // 995.
        const int stored = bottomUp ? size - 1 - row : row;
        return int(pixels[(stored * size + size / 2) * 4 + 3]);
    };
    return {alpha(0), alpha(size / 2)};
}

// The icon group: the image the system picks for each size, as stored and as loaded.
void iconGroup(Checks &checks)
{
    const std::vector<BYTE> group = resource(L"IDI_ICON1", RT_GROUP_ICON);
    checks.row("group");
    if (!CHECK(checks, group.size() >= 6))
        return;
    WORD header[3];
    std::memcpy(header, group.data(), sizeof(header));
    CHECK_EQ(checks, header[1], 1); // icons, not cursors
    CHECK_EQ(checks, header[2], 5);

    // Collects the image chosen for each size. Five different ids at the end show that no size had
    // to borrow another's image.
    std::set<int> ids;
    for (int size : {16, 24, 32, 48, 256}) {
        checks.row("image of " + std::to_string(size) + " pixels");
        const int id = LookupIconIdFromDirectoryEx(const_cast<BYTE *>(group.data()), TRUE, size, size,
                                                   LR_DEFAULTCOLOR);
        ids.insert(id);
        const std::vector<BYTE> image = resource(MAKEINTRESOURCEW(id), RT_ICON);
        // More than 40 bytes covers the bitmap header as well as the PNG fields read below, the
        // last at offset 25.
        if (!CHECK(checks, image.size() > 40))
            continue;
        if (size == 256) {
            // A PNG whose header chunk says 256 x 256, 8 bits per channel, RGBA.
            static const BYTE signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
            CHECK(checks, std::memcmp(image.data(), signature, 8) == 0);
            // After the 8-byte signature come a 4-byte length and the chunk type at 12, so width
            // lies at 16, height at 20, bit depth at 24 and colour type at 25.
            CHECK(checks, std::memcmp(image.data() + 12, "IHDR", 4) == 0);
            const auto big = [&](int at) {
                return (image[at] << 24) | (image[at + 1] << 16) | (image[at + 2] << 8) | image[at + 3];
            };
            CHECK_EQ(checks, big(16), 256);
            CHECK_EQ(checks, big(20), 256);
            CHECK_EQ(checks, int(image[24]), 8);
            CHECK_EQ(checks, int(image[25]), 6);
        } else {
            // A 32-bit uncompressed bitmap, twice as high for the colour and the mask.
            BITMAPINFOHEADER info;
            std::memcpy(&info, image.data(), sizeof(info));
            CHECK_EQ(checks, info.biSize, DWORD(sizeof(info)));
            CHECK_EQ(checks, info.biWidth, size);
            CHECK_EQ(checks, info.biHeight, 2 * size);
            CHECK_EQ(checks, info.biBitCount, 32);
            CHECK_EQ(checks, info.biCompression, DWORD(BI_RGB));
            if (!CHECK(checks, image.size() >= sizeof(info) + size * size * 4))
                continue;
            // Transparent above the picture, opaque in its middle.
            const std::pair<int, int> stored = alphaTopAndCentre(image.data() + sizeof(info), size,
                                                                 true);
            CHECK_EQ(checks, stored.first, 0);
            CHECK_EQ(checks, stored.second, 255);
        }

        // As the system loads it: the size asked for, with its alpha channel.
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON,
                                                   size, size, LR_DEFAULTCOLOR));
        ICONINFO iconInfo = {};
        if (!CHECK(checks, icon && GetIconInfo(icon, &iconInfo)))
            continue;
        BITMAP bitmap = {};
        GetObjectW(iconInfo.hbmColor, sizeof(bitmap), &bitmap);
        CHECK_EQ(checks, bitmap.bmWidth, size);
        CHECK_EQ(checks, bitmap.bmHeight, size);
        BITMAPINFO request = {};
        request.bmiHeader.biSize = sizeof(request.bmiHeader);
        request.bmiHeader.biWidth = size;
        request.bmiHeader.biHeight = -size; // top row first
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        request.bmiHeader.biCompression = BI_RGB;
        std::vector<BYTE> pixels(size * size * 4);
        HDC dc = GetDC(nullptr);
        CHECK_EQ(checks,
                 GetDIBits(dc, iconInfo.hbmColor, 0, size, pixels.data(), &request, DIB_RGB_COLORS),
                 size);
        ReleaseDC(nullptr, dc);
        // false matches the negative height above, which puts row 0 first in memory.
        const std::pair<int, int> loaded = alphaTopAndCentre(pixels.data(), size, false);
        CHECK_EQ(checks, loaded.first, 0);
        CHECK_EQ(checks, loaded.second, 255);
        // GetIconInfo hands out new bitmaps that the caller must delete, separately from the icon
        // itself.
        DeleteObject(iconInfo.hbmColor);
        DeleteObject(iconInfo.hbmMask);
        DestroyIcon(icon);
    }
    checks.row("one image per size");
    CHECK_EQ(checks, ids.size(), size_t(5));
}

// A node of the version block: key, value and children, 32-bit aligned.
struct VersionNode
{
    // These pointers lead into the caller's block, which must outlive the node; the key is a copy.
    const BYTE *start;
    const BYTE *end;
    std::wstring key;
    const BYTE *children;

    // Rounds up to a multiple of 4 counted from the start of the block: offset 38 becomes 40, and
    // 40 stays.
    static const BYTE *aligned(const BYTE *base, const BYTE *p) { return base + ((p - base + 3) & ~3); }

    VersionNode(const BYTE *base, const BYTE *at)
        : start(at)
    {
        WORD length, valueLength, type;
        std::memcpy(&length, at, 2);
        std::memcpy(&valueLength, at + 2, 2);
        std::memcpy(&type, at + 4, 2);
        end = at + length;
        key = reinterpret_cast<const wchar_t *>(at + 6);
        // The key follows three 16-bit fields and ends in a null character. For the root,
        // VS_VERSION_INFO has 15 characters, so 6 + 32 = 38 and the value starts at 40; its 52
        // bytes of fixed data put the first child at 92.
        const BYTE *value = aligned(base, at + 6 + (key.size() + 1) * 2);
        // Text values count characters, binary ones bytes.
        children = aligned(base, value + (type == 1 ? valueLength * 2 : valueLength));
    }

    std::vector<std::string> childKeys(const BYTE *base) const
    {
        std::vector<std::string> keys;
        for (const BYTE *p = children; p < end;) {
            const VersionNode child(base, p);
            // A child with length 0 would otherwise keep the loop in place for ever.
            if (child.end <= p)
                break;
            keys.push_back(narrow(child.key));
            p = aligned(base, child.end);
        }
        return keys;
    }

    VersionNode child(const BYTE *base, const std::wstring &wanted) const
    {
        // If no key matches, this node itself is returned. Its own children then differ from the
        // expected list, so the caller's comparison fails with no null case to handle.
        for (const BYTE *p = children; p < end;) {
            const VersionNode node(base, p);
            if (node.key == wanted || node.end <= p)
                return node;
            p = aligned(base, node.end);
        }
        return *this;
    }
};

void versionBlock(Checks &checks)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    // A size of 0 means no version data and leaves the block empty, which the next check catches.
    // VerQueryValueW later returns pointers into this buffer, so it must stay alive and must not
    // be resized.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(path, &ignored));
    checks.row("block");
    if (!CHECK(checks,
               !block.empty() && GetFileVersionInfoW(path, 0, DWORD(block.size()), block.data())))
        return;

    checks.row("fixed part");
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (CHECK(checks, VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length)
                          && length == sizeof(*fixed))) {
        CHECK_EQ(checks, fixed->dwSignature, DWORD(VS_FFI_SIGNATURE));
        // The project's version, major.minor.patch, with a build number of 0.
        unsigned major = 0, minor = 0, patch = 0;
        CHECK_EQ(checks, std::sscanf(VANTREL_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
        // Two 16-bit numbers share each 32-bit field: version 1.2.3 would give 0x00010002 here and
        // 0x00030000 in the LS field.
        CHECK_EQ(checks, fixed->dwFileVersionMS, DWORD(major << 16 | minor));
        CHECK_EQ(checks, fixed->dwFileVersionLS, DWORD(patch << 16));
        CHECK_EQ(checks, fixed->dwProductVersionMS, DWORD(major << 16 | minor));
        CHECK_EQ(checks, fixed->dwProductVersionLS, DWORD(patch << 16));
        CHECK_EQ(checks, fixed->dwFileFlagsMask, 0x3Fu);
        CHECK_EQ(checks, fixed->dwFileFlags, 0u);
        CHECK_EQ(checks, fixed->dwFileOS, DWORD(VOS__WINDOWS32));
        CHECK_EQ(checks, fixed->dwFileType, DWORD(VFT_APP));
        CHECK_EQ(checks, fixed->dwFileSubtype, 0u);
    }

    checks.row("translation");
    WORD *translation = nullptr;
    if (CHECK(checks, VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                     reinterpret_cast<void **>(&translation), &length))) {
        // Four bytes are one language and code page pair. 1200 is 0x04B0, so the pair matches the
        // table name 040904b0 used below.
        CHECK_EQ(checks, length, 4u);
        CHECK_EQ(checks, translation[0], 0x0409);
        CHECK_EQ(checks, translation[1], 1200);
    }

    // The order counts too: the names are collected in this order and compared with the string
    // table's keys at the end.
    const struct
    {
        const wchar_t *name;
        const wchar_t *value;
    } strings[] = {
        {L"CompanyName", L""},
        {L"FileDescription", L""},
        {L"FileVersion", L"" VANTREL_VERSION ".0"},
        {L"LegalCopyright", L""},
        {L"OriginalFilename", L"Vantrel.scr"},
        {L"ProductName", L"Vantrel"},
        {L"ProductVersion", L"" VANTREL_VERSION ".0"},
    };
    std::vector<std::string> names;
    for (const auto &string : strings) {
        names.push_back(narrow(string.name));
        checks.row(narrow(string.name));
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + string.name;
        wchar_t *text = nullptr;
        if (CHECK(checks, VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void **>(&text),
                                         &length))) {
            std::wstring value(text, length);
            // The reported length may include the terminating null, so the text is cut at the
            // first one.
            value.resize(value.find(L'\0') == std::wstring::npos ? length : value.find(L'\0'));
            CHECK_EQ(checks, narrow(value), narrow(string.value));
        }
    }

    // No entry, table or block beyond these.
    const BYTE *base = block.data();
    const VersionNode root(base, base);
    checks.row("blocks");
    CHECK_EQ(checks, narrow(root.key), std::string("VS_VERSION_INFO"));
    CHECK(checks, (root.childKeys(base) == std::vector<std::string>{"StringFileInfo", "VarFileInfo"}));
    const VersionNode stringInfo = root.child(base, L"StringFileInfo");
    CHECK(checks, stringInfo.childKeys(base) == std::vector<std::string>{"040904b0"});
    CHECK(checks,
          root.child(base, L"VarFileInfo").childKeys(base) == std::vector<std::string>{"Translation"});
    checks.row("string table");
    CHECK(checks, stringInfo.child(base, L"040904b0").childKeys(base) == names);
}

} // namespace

int main()
{
    Checks checks("tst_winresources");

    // The icon group, its five images, the first block of strings and the version block, in
    // US English; nothing else.
    checks.row("resource list");
    // Type 3 is an icon, 6 a string block, 14 an icon group and 16 the version; language 1033 is
    // 0x0409. A string block holds 16 ids, so string 1 falls in block 1.
    const std::set<std::string> expected = {
        "3/1/1033", "3/2/1033", "3/3/1033",          "3/4/1033",
        "3/5/1033", "6/1/1033", "14/IDI_ICON1/1033", "16/1/1033",
    };
    const auto joined = [](const std::set<std::string> &entries) {
        std::string text;
        for (const std::string &entry : entries)
            text += entry + " ";
        return text;
    };
    CHECK_EQ(checks, joined(ResourceList().entries), joined(expected));

    // String 1, the name the screen-saver settings show for the program.
    checks.row("name");
    wchar_t name[64] = {};
    CHECK_EQ(checks, LoadStringW(GetModuleHandleW(nullptr), 1, name, 64), 7);
    CHECK_EQ(checks, narrow(name), std::string("Vantrel"));

    iconGroup(checks);
    versionBlock(checks);
    return checks.result();
}
