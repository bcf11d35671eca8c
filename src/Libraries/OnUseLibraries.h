#pragma once

#include "Libraries/OnUseLibrary.h"

namespace Zozodadi::OnUseLibraries {

// Libraries that only some actions need are loaded on first use, not with
// the program. The FFmpeg libraries (audio decoding and writing), with what
// they bring along, are more than half of the libraries the program would
// load, and the dynamic loader's time for them would be most of what a start
// spends before the window. Every function of theirs the program calls goes
// through a stand-in of the same name (FFmpegLibraries.cpp) that loads its
// library the first time and calls the real function. A library that cannot
// be loaded is a broken installation: the program stops with its name.
enum class Library { util, codec, format, resample };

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
