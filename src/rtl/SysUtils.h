// The runtime's floor: the string type, its UTF-8 bridge, the root object, the exception family and the
// message formatter that every other module of the program builds on.
#pragma once
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>

// UTF-16 on Windows, where every Win32 call takes it as it is; UTF-32 natively, which only the tests see.
using String = std::wstring;

// Ill-formed input (a lone surrogate, a broken UTF-8 sequence) becomes U+FFFD rather than failing: both are
// used to build messages, and a message must always come out.
std::string StringToUtf8(const String& S);
String Utf8ToString(const std::string& S);

// A class's identity for the checked conversion: the address of a variable of its own.
using TClassId = const void*;
template <class T> inline constexpr char ClassTag = 0;
template <class T> constexpr TClassId ClassIdOf() {
    return &ClassTag<T>;
}

class TObject {
  public:
    virtual ~TObject() = default;
    virtual const wchar_t* ClassName() const;
    // Whether the object is of the class Id names or of one derived from it. The Windows program is built
    // without the compiler's run-time type information (a record for every class and every event handler, a
    // sixteenth of the executable), so a class that CheckedCast may target answers for itself, chaining to
    // its base: `return Id == ClassIdOf<TMine>() || TBase::InheritsFrom(Id);`.
    virtual bool InheritsFrom(TClassId Id) const { return Id == ClassIdOf<TObject>(); }
};

// Plain decimal with a leading minus for negatives; no locale, no grouping. Hand-written because the standard
// library's conversions drag the whole wide printf, with its floating-point half, into the executable.
String IntToStr(int64_t Value);

// One argument of Format: %d takes an integer, %s a string.
using TFormatArg = std::variant<int64_t, String>;

// Knows %s, %d and %%, which is all the program's messages use; anything else, or an argument of the wrong
// kind or a missing one, raises EConvertError.
String Format(const String& Fmt, std::initializer_list<TFormatArg> Args);

class Exception : public std::exception {
  public:
    explicit Exception(String Message);
    const String& Message() const noexcept { return FMessage; }
    // UTF-8, so that a handler that only knows std::exception still prints something readable.
    const char* what() const noexcept override { return FWhat.c_str(); }
    virtual const wchar_t* ClassName() const { return L"Exception"; }

  private:
    String FMessage;
    std::string FWhat;
};

class EOutOfMemory : public Exception {
  public:
    EOutOfMemory() : Exception(L"Out of memory") {}
    const wchar_t* ClassName() const override { return L"EOutOfMemory"; }
};

class EConvertError : public Exception {
  public:
    using Exception::Exception;
    const wchar_t* ClassName() const override { return L"EConvertError"; }
};

class EInvalidCast : public Exception {
  public:
    EInvalidCast() : Exception(L"Invalid class typecast") {}
    const wchar_t* ClassName() const override { return L"EInvalidCast"; }
};

// The checked conversion of an object reference: null passes through as null, a wrong type is an error
// rather than a null the caller might not expect.
template <class T> T* CheckedCast(TObject* O) {
    static_assert(std::is_same_v<decltype(&T::InheritsFrom), bool (T::*)(TClassId) const>,
                  "a class that CheckedCast targets overrides InheritsFrom itself");
    if (O == nullptr)
        return nullptr;
    if (O->InheritsFrom(ClassIdOf<T>()))
        return static_cast<T*>(O);
    throw EInvalidCast();
}
