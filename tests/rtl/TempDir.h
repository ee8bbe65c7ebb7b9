// A scratch directory for tests that touch real files, removed with everything in it afterwards.
#pragma once
#include "SysUtils.h"
#include <filesystem>
#include <random>
#include <string>

class TTempDir {
  public:
    TTempDir() {
        std::random_device seed;
        FPath = std::filesystem::temp_directory_path() / ("kestrow-rtl-" + std::to_string(seed()));
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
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
