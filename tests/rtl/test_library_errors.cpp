// A container misused by a programming fault must still reach the error box as a std::exception carrying the
// standard library's own message, formatted: the Windows build supplies the library's throw helpers itself,
// and the native build (the library's own helpers) shows the texts to expect.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

TEST(LibraryErrors, ReachHandlersAsStdExceptionsWithTheLibrarysMessage) {
    struct Case {
        const char* Message;
        std::function<void()> Fault;
    };
    const char* volatile nullText = nullptr;
    const Case cases[] = {
        {"basic_string::at: __n (which is 7) >= this->size() (which is 2)",
         [] { (void)std::wstring(L"ab").at(7); }},
        {"basic_string::substr: __pos (which is 12345678901) > this->size() (which is 0)",
         [] { (void)std::string().substr(12345678901ULL); }},
        {"basic_string_view::substr: __pos (which is 5) > __size (which is 2)",
         [] { (void)std::string_view("ab").substr(5); }},
        {"vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)",
         [] { (void)std::vector<int>().at(0); }},
        {"vector::reserve",
         [] {
             std::vector<int> v;
             v.reserve(v.max_size() + 1);
         }},
        {"basic_string: construction from null is not valid", [&] { std::string s(nullText); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            c.Fault();
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}
