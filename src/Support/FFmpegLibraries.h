#pragma once

namespace Zozodadi::FFmpegLibraries {

// The FFmpeg libraries are loaded on first use, not with the program: with
// what they bring along they are more than half of the libraries the
// program would load, and the dynamic loader's time for them would be most
// of what a start spends before the window. Every FFmpeg function the
// program calls goes through a stand-in of the same name (FFmpegLibraries.cpp)
// that loads its library the first time and calls the real function. A
// library that cannot be loaded is a broken installation: the program stops
// with its name.
enum class Library { util, codec, format, resample };

// The address of `name` in `library`, loaded now if it is not yet.
void* symbol(Library library, const char* name);
// Whether `library` is loaded (by us or by anyone else in the process).
bool isLoaded(Library library);

} // namespace Zozodadi::FFmpegLibraries
