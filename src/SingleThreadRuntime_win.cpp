// The few thread functions that the C++ runtime's exception support asks for (its emergency allocation pool's
// lock and the per-thread exception state), on the Win32 primitives underneath. Without them the linker
// brings in the whole POSIX-threads library for a program that starts no threads through it. The linker takes
// a definition found here before looking in that library.
//
// The program starts one thread besides the main one, the see-through unit's (CreateThread). The lock and the
// once flag below hold across threads (an SRW lock, interlocked exchanges), so whatever of the runtime that
// thread might reach is safe; what it relies on is less: it throws nothing and catches nothing, so it never
// asks for per-thread exception state, and it allocates only outside its lock, through the heap, which Win32
// makes safe for every thread.
#include <windows.h>
#include <pthread.h>
#include <cstdint>
#include <mutex>
#include <type_traits>

// What the functions below take for granted of the library they stand in for; a toolchain that changes any of
// it fails here, not in a user's exception. The definitions also repeat the declarations of <pthread.h>, so a
// changed signature is a compile error too.
// libstdc++ is built on these POSIX-thread types (the posix-threads GCC, not the win32-threads one).
static_assert(std::is_same_v<std::mutex::native_handle_type, pthread_mutex_t*>);
static_assert(sizeof(std::mutex) == sizeof(pthread_mutex_t));
// A mutex: the pointer-sized slot described below, with room for an SRW lock.
static_assert(std::is_same_v<pthread_mutex_t, intptr_t>);
static_assert(sizeof(SRWLOCK) == sizeof(pthread_mutex_t) && alignof(SRWLOCK) <= alignof(pthread_mutex_t));
static_assert(PTHREAD_MUTEX_INITIALIZER == intptr_t(-1));
// A once flag is a LONG that the Interlocked functions work on, 0 before the routine runs.
static_assert(std::is_same_v<pthread_once_t, LONG>);
static_assert(PTHREAD_ONCE_INIT == 0);
// A key holds a TLS index.
static_assert(std::is_same_v<pthread_key_t, unsigned> && sizeof(pthread_key_t) == sizeof(DWORD));

extern "C" {
// A mutex is one pointer-sized slot: -1 as the library initialises it statically, else an SRW lock, whose
// unlocked state is 0.
int pthread_mutex_init(pthread_mutex_t* Mutex, const pthread_mutexattr_t*) {
    *Mutex = 0;
    return 0;
}
int pthread_mutex_destroy(pthread_mutex_t*) {
    return 0;
}
int pthread_mutex_lock(pthread_mutex_t* Mutex) {
    ::InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(Mutex), nullptr,
                                        reinterpret_cast<void*>(intptr_t(-1)));
    ::AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(Mutex));
    return 0;
}
int pthread_mutex_unlock(pthread_mutex_t* Mutex) {
    ::ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(Mutex));
    return 0;
}

// 0: not run; 1: running; 2: done.
int pthread_once(pthread_once_t* Once, void (*Routine)()) {
    if (::InterlockedCompareExchange(Once, 1, 0) == 0) {
        Routine();
        ::InterlockedExchange(Once, 2);
    } else {
        while (::InterlockedCompareExchange(Once, 2, 2) != 2)
            ::SwitchToThread();
    }
    return 0;
}

// Per-thread slots. The destructor is not called at a thread's end: the only thread with state in them is the
// main one, whose state goes with the process (the see-through thread never throws, so it never has any).
int pthread_key_create(pthread_key_t* Key, void (*)(void*)) {
    const DWORD slot = ::TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES)
        return 11; // EAGAIN
    *Key = slot;
    return 0;
}
void* pthread_getspecific(pthread_key_t Key) {
    return ::TlsGetValue(Key);
}
int pthread_setspecific(pthread_key_t Key, const void* Value) {
    return ::TlsSetValue(Key, const_cast<void*>(Value)) ? 0 : 22; // EINVAL
}
}
