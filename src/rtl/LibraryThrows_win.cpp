// The standard library reports a misused container (an index past the end, a size beyond the maximum) through
// the std::__throw_* helpers. libstdc++ keeps them all in one object whose standard exceptions carry their
// message in the old reference-counted string, and that string's instantiation drags random_device and a
// second string implementation along, for errors that only a programming fault can raise. Defined here, the
// linker takes these instead of the library's, as the library's own -fno-exceptions support intends. The
// handlers still see a std::exception whose what() is the library's message, formatted. Only the Windows
// build links libstdc++ statically; elsewhere the shared library keeps its own.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {
class TLibraryError final : public std::exception {
  public:
    // Args null: the text is taken as it stands. Otherwise it is a format with the only directives the
    // library's messages use: %zu, %s and %%.
    TLibraryError(const char* Text, va_list* Args) noexcept {
        for (const char* p = Text ? Text : "standard library error"; *p; ++p) {
            const bool directive = Args && p[0] == '%';
            if (directive && p[1] == 'z' && p[2] == 'u') {
                PutNumber(va_arg(*Args, std::size_t));
                p += 2;
            } else if (directive && p[1] == 's') {
                for (const char* s = va_arg(*Args, const char*); s && *s; ++s)
                    Put(*s);
                ++p;
            } else if (directive && p[1] == '%') {
                Put('%');
                ++p;
            } else {
                Put(*p);
            }
        }
        FText[FLength] = '\0';
    }
    const char* what() const noexcept override { return FText; }

  private:
    void Put(char C) noexcept {
        if (FLength + 1 < sizeof FText)
            FText[FLength++] = C;
    }
    void PutNumber(std::size_t Value) noexcept {
        char digits[20];
        int count = 0;
        do
            digits[count++] = char('0' + Value % 10);
        while ((Value /= 10) != 0);
        while (count > 0)
            Put(digits[--count]);
    }

    char FText[256];
    std::size_t FLength = 0;
};

[[noreturn]] void ThrowText(const char* Text) {
    throw TLibraryError(Text, nullptr);
}
} // namespace

namespace std {
#define KESTROW_THROW_TYPE(Name, Type)                                                                       \
    void Name() {                                                                                            \
        throw Type();                                                                                        \
    }
KESTROW_THROW_TYPE(__throw_bad_exception, bad_exception)
KESTROW_THROW_TYPE(__throw_bad_alloc, bad_alloc)
KESTROW_THROW_TYPE(__throw_bad_array_new_length, bad_array_new_length)
KESTROW_THROW_TYPE(__throw_bad_cast, bad_cast)
KESTROW_THROW_TYPE(__throw_bad_typeid, bad_typeid)
#undef KESTROW_THROW_TYPE

// The logic and runtime errors differ only in their type, which no handler of this program tells apart.
#define KESTROW_THROW_TEXT(Name)                                                                             \
    void Name(const char* Text) {                                                                            \
        ThrowText(Text);                                                                                     \
    }
KESTROW_THROW_TEXT(__throw_logic_error)
KESTROW_THROW_TEXT(__throw_domain_error)
KESTROW_THROW_TEXT(__throw_invalid_argument)
KESTROW_THROW_TEXT(__throw_length_error)
KESTROW_THROW_TEXT(__throw_out_of_range)
KESTROW_THROW_TEXT(__throw_runtime_error)
KESTROW_THROW_TEXT(__throw_range_error)
KESTROW_THROW_TEXT(__throw_overflow_error)
KESTROW_THROW_TEXT(__throw_underflow_error)
#undef KESTROW_THROW_TEXT

// The library's own name is what makes the linker take this definition.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
void __throw_out_of_range_fmt(const char* Format, ...) {
    va_list args;
    va_start(args, Format);
    TLibraryError error(Format, &args);
    va_end(args);
    throw error;
}
} // namespace std
