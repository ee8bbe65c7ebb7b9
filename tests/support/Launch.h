// Starting another program from a test or a benchmark: the command line is built so that the child's C
// runtime splits it back into exactly the arguments given, and the process's handles belong to one object.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

// One argument as CommandLineToArgvW and the C runtime read it back. Backslashes are literal except before a
// quote, so only a run that ends at a quote (or at the closing quote) is doubled.
inline std::wstring QuotedArgument(const std::wstring& Argument) {
    if (!Argument.empty() && Argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return Argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : Argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

// The program's own name is read up to the next quote with no escapes, and a path holds no quotes.
inline std::wstring CommandLineOf(const std::wstring& Exe, const std::vector<std::wstring>& Arguments) {
    std::wstring line = L"\"" + Exe + L"\"";
    for (const std::wstring& argument : Arguments)
        line += L" " + QuotedArgument(argument);
    return line;
}

// Where a child's standard output and error go; both handles must be inheritable, and with them the child
// inherits every inheritable handle of this process.
struct TStdHandles {
    HANDLE Output;
    HANDLE Error;
};

// A started process; its handles close with the object, which leaves the process running. Move-only.
class TProcess {
  public:
    TProcess() = default;
    // Starts that very file (no search along the path). Empty when the system refuses: GetLastError says why.
    // A refusal is tried again, four times over one and a half seconds: on a busy machine Wine has been seen
    // to refuse one start in many (error 1359, an internal error) that it grants a moment later.
    static TProcess Start(const std::wstring& Exe, const std::vector<std::wstring>& Arguments = {},
                          const TStdHandles* Std = nullptr) {
        constexpr int attempts = 5;
        TProcess process = StartOnce(Exe, Arguments, Std);
        for (int attempt = 1; !process && attempt < attempts; ++attempt) {
            ::Sleep(50 * attempt * attempt);
            process = StartOnce(Exe, Arguments, Std);
        }
        return process;
    }
    TProcess(TProcess&& Other) noexcept : FInfo(std::exchange(Other.FInfo, {})) {}
    TProcess& operator=(TProcess&& Other) noexcept {
        if (this != &Other) {
            Close();
            FInfo = std::exchange(Other.FInfo, {});
        }
        return *this;
    }
    ~TProcess() { Close(); }

    explicit operator bool() const { return FInfo.hProcess != nullptr; }
    HANDLE Handle() const { return FInfo.hProcess; }
    DWORD Id() const { return FInfo.dwProcessId; }

    // True once the process has ended, waiting at most the time for it.
    bool Wait(DWORD TimeoutMs) const {
        return FInfo.hProcess && ::WaitForSingleObject(FInfo.hProcess, TimeoutMs) == WAIT_OBJECT_0;
    }
    bool Running() const { return FInfo.hProcess && !Wait(0); }
    // STILL_ACTIVE while it runs.
    DWORD ExitCode() const {
        DWORD code = STILL_ACTIVE;
        if (FInfo.hProcess)
            ::GetExitCodeProcess(FInfo.hProcess, &code);
        return code;
    }
    // Ends the process with the code unless it has ended already, then gives it up to the time to be gone.
    void Terminate(UINT Code, DWORD WaitMs) const {
        if (!Running())
            return;
        ::TerminateProcess(FInfo.hProcess, Code);
        ::WaitForSingleObject(FInfo.hProcess, WaitMs);
    }

  private:
    static TProcess StartOnce(const std::wstring& Exe, const std::vector<std::wstring>& Arguments,
                              const TStdHandles* Std) {
        std::wstring commandLine = CommandLineOf(Exe, Arguments);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (Std) {
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdOutput = Std->Output;
            si.hStdError = Std->Error;
        }
        TProcess process;
        if (!::CreateProcessW(Exe.c_str(), commandLine.data(), nullptr, nullptr, Std != nullptr, 0, nullptr,
                              nullptr, &si, &process.FInfo))
            process.FInfo = {};
        return process;
    }
    void Close() {
        if (FInfo.hProcess) {
            ::CloseHandle(FInfo.hThread);
            ::CloseHandle(FInfo.hProcess);
        }
        FInfo = {};
    }
    PROCESS_INFORMATION FInfo{};
};
