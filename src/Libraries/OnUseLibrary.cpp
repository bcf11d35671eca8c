/*
 * Opens the library once behind a once-flag with dlopen, looks functions up with dlsym, and ends
 * the program through qFatal when either fails.
 */
#include "Libraries/OnUseLibrary.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace Zozodadi {

OnUseLibrary::OnUseLibrary(std::string file)
    : m_file(std::move(file))
{
}

void* OnUseLibrary::handle()
{
    std::call_once(m_once, [this] {
        void* handle = dlopen(m_file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            qFatal("Biblioteca ausente: %s (%s)", m_file.c_str(), dlerror());
        m_handle = handle;
    });
    return m_handle;
}

void* OnUseLibrary::symbol(const char* name)
{
    void* address = dlsym(handle(), name);
    if (!address)
        qFatal("Função ausente: %s em %s", name, m_file.c_str());
    return address;
}

bool OnUseLibrary::isLoaded() const
{
    // RTLD_NOLOAD gives a handle only when the library is already present, raising its count,
    // hence the dlclose.
    void* handle = dlopen(m_file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace Zozodadi
