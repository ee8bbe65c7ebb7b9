// Redirects a function of a loaded library to a replacement for the life of the object, by writing a jump
// over its first bytes (x86-64), so that a test can watch calls that have no effect it could observe
// otherwise. The code under test keeps calling the real entry point, found as it finds it.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstring>

class TFunctionPatch {
  public:
    TFunctionPatch(const wchar_t* Library, const char* Name, void* Replacement) {
        HMODULE module = ::GetModuleHandleW(Library);
        FTarget = module ? reinterpret_cast<uint8_t*>(reinterpret_cast<void*>(::GetProcAddress(module, Name)))
                         : nullptr;
        if (!FTarget)
            return;
        // mov rax, Replacement; jmp rax
        uint8_t jump[JumpSize] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
        std::memcpy(jump + 2, &Replacement, sizeof Replacement);
        std::memcpy(FSaved, FTarget, JumpSize);
        FApplied = Write(jump);
    }
    ~TFunctionPatch() {
        if (FApplied)
            Write(FSaved);
    }
    TFunctionPatch(const TFunctionPatch&) = delete;
    TFunctionPatch& operator=(const TFunctionPatch&) = delete;
    bool Applied() const { return FApplied; }

  private:
    static constexpr size_t JumpSize = 12;
    bool Write(const uint8_t* Bytes) {
        DWORD old = 0;
        if (!::VirtualProtect(FTarget, JumpSize, PAGE_EXECUTE_READWRITE, &old))
            return false;
        std::memcpy(FTarget, Bytes, JumpSize);
        ::VirtualProtect(FTarget, JumpSize, old, &old);
        ::FlushInstructionCache(::GetCurrentProcess(), FTarget, JumpSize);
        return true;
    }
    uint8_t* FTarget = nullptr;
    uint8_t FSaved[JumpSize] = {};
    bool FApplied = false;
};
