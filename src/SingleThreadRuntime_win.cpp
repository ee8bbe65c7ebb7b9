// The few thread functions that the C++ runtime's exception support asks for (its emergency allocation
// pool's lock and the per-thread exception state), on the Win32 primitives underneath. Without them the
// linker brings in the whole POSIX-threads library, a seventh of the executable, for a program that starts no
// threads of its own. The linker takes a definition found here before looking in that library.
#include <windows.h>
#include <cstdint>

extern "C" {
// A mutex is one pointer-sized slot: -1 as the library initialises it statically, else an SRW lock, whose
// unlocked state is 0.
int pthread_mutex_init(intptr_t* Mutex, const void*) {
    *Mutex = 0;
    return 0;
}
int pthread_mutex_destroy(intptr_t*) {
    return 0;
}
int pthread_mutex_lock(intptr_t* Mutex) {
    ::InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(Mutex), nullptr,
                                        reinterpret_cast<void*>(intptr_t(-1)));
    ::AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(Mutex));
    return 0;
}
int pthread_mutex_unlock(intptr_t* Mutex) {
    ::ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(Mutex));
    return 0;
}

// 0: not run; 1: running; 2: done.
int pthread_once(long* Once, void (*Routine)()) {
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
// main one, whose state goes with the process.
int pthread_key_create(unsigned* Key, void (*)(void*)) {
    const DWORD slot = ::TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES)
        return 11; // EAGAIN
    *Key = slot;
    return 0;
}
void* pthread_getspecific(unsigned Key) {
    return ::TlsGetValue(Key);
}
int pthread_setspecific(unsigned Key, const void* Value) {
    return ::TlsSetValue(Key, const_cast<void*>(Value)) ? 0 : 22; // EINVAL
}
}
