#pragma once

#include "Libraries/OnUseLibrary.h"

namespace Zozodadi::OnUseLibraries {

// Libraries that only some actions need are loaded on first use, not with
// the program: libarchive (notebook packages) and GIO with GObject
// (launching a desktop entry, a file's icon in the file manager) would add
// about a dozen libraries to every start (libxml2, ACL, bzip2, libmount,
// libblkid, SELinux, libffi...). Every function of theirs the program calls
// goes through a stand-in of the same name (OnUseLibraries.cpp) that loads
// its library the first time and calls the real function. A library that
// cannot be loaded is a broken installation: the program stops with its
// name.
enum class Library { archive, gio, gobject };

// The address of `name` in `library`, loaded now if it is not yet.
void* symbol(Library library, const char* name);
// Whether `library` is loaded (by us or by anyone else in the process).
bool isLoaded(Library library);

} // namespace Zozodadi::OnUseLibraries

// Defines the stand-in `name` of a function of `library` (a name of
// OnUseLibraries::Library), with the real function's declaration from the
// library's header, which must be included.
#define ON_USE_STAND_IN(library, result, name, parameters, arguments)                                            \
    ON_USE_LIBRARY_STAND_IN(Zozodadi::OnUseLibraries::symbol(Zozodadi::OnUseLibraries::Library::library, #name), \
        result, name, parameters, arguments)
