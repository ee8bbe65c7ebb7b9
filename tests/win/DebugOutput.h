// Collects what the process writes with OutputDebugString while the object lives, as DebugView does: the
// system's monitor protocol (a shared buffer and two events), which Wine carries out as Windows does.
#pragma once
#include <windows.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TDebugOutput {
  public:
    TDebugOutput()
        : FBufferReady(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY")),
          FDataReady(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY")),
          FMapping(
              ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER")),
          FBuffer(FMapping ? static_cast<const char*>(::MapViewOfFile(FMapping, FILE_MAP_READ, 0, 0, 0))
                           : nullptr),
          FThread([this] { Run(); }) {}
    ~TDebugOutput() {
        FStop = true;
        ::SetEvent(FDataReady);
        FThread.join();
        if (FBuffer)
            ::UnmapViewOfFile(FBuffer);
        for (HANDLE h : {FMapping, FDataReady, FBufferReady})
            if (h)
                ::CloseHandle(h);
    }
    TDebugOutput(const TDebugOutput&) = delete;
    TDebugOutput& operator=(const TDebugOutput&) = delete;

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(FMutex);
        return FLines;
    }
    // The lines that contain every one of the parts. The writer returns once its line is in the buffer,
    // before this side has read it: the count waits up to a second for a first match, then a little for more.
    size_t Count(std::initializer_list<const char*> Parts) {
        auto count = [&] {
            size_t n = 0;
            for (const std::string& line : Lines()) {
                bool all = true;
                for (const char* part : Parts)
                    all = all && line.find(part) != std::string::npos;
                n += all;
            }
            return n;
        };
        for (int i = 0; i < 100 && count() == 0; ++i)
            ::Sleep(10);
        ::Sleep(50);
        return count();
    }

  private:
    void Run() {
        if (!FBuffer)
            return;
        for (;;) {
            ::SetEvent(FBufferReady);
            ::WaitForSingleObject(FDataReady, INFINITE);
            if (FStop)
                return;
            // The writer's process id, then its text.
            std::lock_guard<std::mutex> lock(FMutex);
            FLines.emplace_back(FBuffer + sizeof(DWORD));
        }
    }
    HANDLE FBufferReady, FDataReady, FMapping;
    const char* FBuffer;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::vector<std::string> FLines;
    std::thread FThread;
};
