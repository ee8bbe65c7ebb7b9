// The version text shown in the main window's caption: four 16-bit numbers in plain decimal joined by ".".
#pragma once
#include <cstdint>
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
