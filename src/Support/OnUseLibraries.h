#pragma once

namespace Zozodadi::OnUseLibraries {

// Libraries that only some actions need are loaded on first use, not with
// the program, the way the FFmpeg libraries are (FFmpegLibraries.h):
// libarchive (notebook packages) and GIO with GObject (launching a desktop
// entry, a file's icon in the file manager), with what they bring along
// (libxml2, ACL, bzip2, libmount, libblkid, SELinux, libffi...), would add
// about a dozen libraries to every start. Every function of theirs the
// program calls goes through a stand-in of the same name (OnUseLibraries.cpp)
// that loads its library the first time and calls the real function. A
// library that cannot be loaded is a broken installation: the program stops
// with its name.
enum class Library { archive, gio, gobject };

// The address of `name` in `library`, loaded now if it is not yet.
void* symbol(Library library, const char* name);
// Whether `library` is loaded (by us or by anyone else in the process).
bool isLoaded(Library library);

} // namespace Zozodadi::OnUseLibraries
