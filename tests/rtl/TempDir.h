// A scratch directory for tests that touch real files, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "SysUtils.h"

class TTempDir {
  public:
    TTempDir() {
        std::random_device Seed;
        FPath = std::filesystem::temp_directory_path() / ("kestrow-rtl-" + std::to_string(Seed()));
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    String File(const String& Name) const {
#ifdef _WIN32
        return (FPath / Name).wstring();
#else
        // Natively a path converts from wide text through the C locale, which knows no Chinese.
        return Utf8ToString((FPath / StringToUtf8(Name)).string());
#endif
    }

  private:
    std::filesystem::path FPath;
};
