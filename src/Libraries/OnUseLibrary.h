#pragma once

#include <mutex>
#include <string>

namespace Zozodadi {

// One shared library loaded on its first use rather than with the program,
// by the file name of the version built against. A library or a function
// of it that cannot be found is a broken installation: the program stops
// with its name.
class OnUseLibrary {
public:
    explicit OnUseLibrary(std::string file);
    OnUseLibrary(const OnUseLibrary&) = delete;
    OnUseLibrary& operator=(const OnUseLibrary&) = delete;

    // The library's handle, loaded now if it is not yet.
    void* handle();
    // The address of the function `name`, the library loaded now if it is
    // not yet.
    void* symbol(const char* name);
    // Whether the library is loaded (by us or by anyone else in the process).
    bool isLoaded() const;

private:
    const std::string m_file;
    std::once_flag m_once;
    void* m_handle = nullptr;
};

} // namespace Zozodadi

// Defines the function `name` of a library loaded on use, with the real
// function's declaration (from the library's header, so the compiler checks
// it): it calls the real one, whose address `found` gives, looked up once.
#define ON_USE_LIBRARY_STAND_IN(found, result, name, parameters, arguments)                                       \
    result name parameters                                                                                     \
    {                                                                                                          \
        static const auto real = reinterpret_cast<decltype(&name)>(found);                                     \
        return real arguments;                                                                                 \
    }
