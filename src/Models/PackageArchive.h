#pragma once

#include <QString>
#include <QtGlobal>

// Moves a notebook package between a folder on disk and a zip archive, in
// process. Both calls are synchronous and may take long: run them off the
// main thread. Failures throw NotebookFileError (of the kind toolFailed:
// toolFailed() when unpacking, readFailed() when packing) with the archive
// library's own text, or ours.
//
// A package comes from the service or from the user's disk, and either may
// be hostile: nothing it holds may make us write or read outside its folder.
namespace Zozodadi::PackageArchive {

// The most an unpacking may make. A small archive can stand for an enormous
// folder: past any of these it is taken for too large or damaged.
struct Limits {
    // All files together, unpacked.
    qint64 bytes;
    // Entries of the archive, folders and links included.
    qint64 entries;
    // Unpacked bytes per stored byte of one entry, checked once that entry
    // has unpacked more than `ratioFrom` bytes.
    qint64 ratio;
    qint64 ratioFrom;
};
inline constexpr Limits standardLimits { qint64(2) << 30, 100'000, 1000, qint64(1) << 20 };

// The text after the archiver's lead when an archive passes a limit.
inline constexpr char16_t tooLargeText[] = u"o pacote é grande demais ou está danificado";

// Unpacks `zip` into the new folder `destination` (its parent must exist, it
// must not): the archive's entries become the folder's contents. Only plain
// files, folders and symbolic links are taken, without owners, extended
// attributes or the modes the archive stores: folders are made 0700 and files
// 0600, whatever the archive and the umask say. An entry whose name is
// absolute or holds a ".." component, a hard link, any other kind of entry,
// or a symbolic link whose target is absolute or leads out of the folder
// (also by way of other links of the archive) fails the whole unpacking, and
// nothing is ever written through a link; so does an archive that passes
// `limits`. A failed unpacking removes the folder and whatever it had
// written into it.
void unpack(const QString& zip, const QString& destination, const Limits& limits = standardLimits);

// Removes `path` and, when it is a folder, everything in it, whatever the
// modes of what it holds: a folder that denies its owner writing or
// searching is opened up first. Links are removed, never followed. What
// cannot be removed stays, without a word.
void removeAll(const QString& path);

// Packs the contents of the folder `folder` into the new zip archive `zip`,
// at its top level (not the folder itself): folders, plain files with their
// permissions and times, and symbolic links as links, never as the file they
// point to. Nothing else is stored: no extended attributes, no owners, and
// no pipes, sockets or devices, which are left out. A link whose target is
// absolute or leads out of the folder (also by way of other links) fails
// the whole packing, as it fails an unpacking: its target names a place on
// the user's disk. A failed packing leaves no archive.
void pack(const QString& folder, const QString& zip);

} // namespace Zozodadi::PackageArchive
