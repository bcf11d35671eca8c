#pragma once

#include <QString>

// Moves a notebook package between a folder on disk and a zip archive, in
// process. Both calls are synchronous and may take long: run them off the
// main thread. Failures throw NotebookFileError::toolFailed with the archive
// library's own text, or ours.
//
// A package comes from the service or from the user's disk, and either may
// be hostile: nothing it holds may make us write or read outside its folder.
namespace Zozodadi::PackageArchive {

// Unpacks `zip` into the new folder `destination` (its parent must exist, it
// must not): the archive's entries become the folder's contents. Only plain
// files, folders and symbolic links are taken, without owners or extended
// attributes. An entry whose name is absolute or holds a ".." component, a
// hard link, any other kind of entry, or a symbolic link whose target is
// absolute or leads out of the folder (also by way of other links of the
// archive) fails the whole unpacking, and nothing is ever written through a
// link. What was unpacked until then stays for the caller to remove.
void unpack(const QString& zip, const QString& destination);

// Packs the contents of the folder `folder` into the new zip archive `zip`,
// at its top level (not the folder itself): folders, plain files with their
// permissions and times, and symbolic links as links, never as the file they
// point to. Nothing else is stored: no extended attributes, no owners, and
// no pipes, sockets or devices, which are left out.
void pack(const QString& folder, const QString& zip);

} // namespace Zozodadi::PackageArchive
