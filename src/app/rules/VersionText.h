// The version text shown in the main window's caption: four 16-bit numbers in plain decimal joined by ".".
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "SysUtils.h"

inline std::wstring FormatVersionText(uint16_t Major, uint16_t Minor, uint16_t Release, uint16_t Build) {
    return IntToStr(Major) + L'.' + IntToStr(Minor) + L'.' + IntToStr(Release) + L'.' + IntToStr(Build);
}

// The fixed file information carries the version as two 32-bit words, most significant first.
inline std::wstring FormatVersionText(uint32_t VersionMS, uint32_t VersionLS) {
    return FormatVersionText(uint16_t(VersionMS >> 16), uint16_t(VersionMS & 0xFFFF),
                             uint16_t(VersionLS >> 16), uint16_t(VersionLS & 0xFFFF));
}

inline const wchar_t* const NoVersionText = L"0.0.0.0";

// The two words of the file version in a version resource (VS_VERSIONINFO) as it lies in the executable:
// false when the block is too short, is not a version block, or has no fixed file information.
inline bool FileVersionFromResource(const uint8_t* Data, size_t Size, uint32_t& VersionMS,
                                    uint32_t& VersionLS) {
    auto word = [Data](size_t At) { return uint32_t(Data[At]) | uint32_t(Data[At + 1]) << 8; };
    auto dword = [&word](size_t At) { return word(At) | word(At + 2) << 16; };
    // wLength, wValueLength, wType, then the key in UTF-16 with its terminating zero, padded to four bytes.
    constexpr char16_t key[] = u"VS_VERSION_INFO";
    constexpr size_t keyAt = 6, valueAt = (keyAt + sizeof key + 3) / 4 * 4, fixedInfoSize = size_t(13) * 4;
    if (!Data || Size < valueAt + fixedInfoSize || word(0) > Size || word(2) < fixedInfoSize)
        return false;
    for (size_t i = 0; i < std::size(key); ++i)
        if (word(keyAt + 2 * i) != uint32_t(key[i]))
            return false;
    if (dword(valueAt) != 0xFEEF04BDu) // the fixed file information's signature
        return false;
    VersionMS = dword(valueAt + 8);
    VersionLS = dword(valueAt + 12);
    return true;
}
