#include "Libraries/OnUseLibraries.h"

#include <archive.h>
#include <archive_entry.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

// The file names below are those of the versions built against.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000);
// The -2.0 in the GIO and GObject file names below belongs to GLib 2; headers of another major
// version would not match those files.
static_assert(GLIB_MAJOR_VERSION == 2);

namespace Zozodadi::OnUseLibraries {

namespace {

// Returns a reference to a function-local static, so each library object lives for the whole
// process and every caller for the same enumerator shares one once-flag and one handle.
OnUseLibrary& libraryOf(Library library)
{
    // Constructing these only stores a file name; nothing is opened until a symbol is asked for,
    // and C++ makes each construction happen once even when threads race on the first call.
    static OnUseLibrary archive("libarchive.so.13");
    static OnUseLibrary gio("libgio-2.0.so.0");
    static OnUseLibrary gobject("libgobject-2.0.so.0");
    // Library::gobject breaks out to the return after the switch, so every path returns a library,
    // including any value the switch does not list, which gets GObject.
    switch (library) {
    case Library::archive:
        return archive;
    case Library::gio:
        return gio;
    case Library::gobject:
        break;
    }
    return gobject;
}

} // namespace

void* symbol(Library library, const char* name)
{
    return libraryOf(library).symbol(name);
}

// Answers without loading anything, since OnUseLibrary::isLoaded only probes, so asking never
// costs the start-up time the lazy loading saves.
bool isLoaded(Library library)
{
    return libraryOf(library).isLoaded();
}

} // namespace Zozodadi::OnUseLibraries

// ---- the stand-ins ----------------------------------------------------------
// Each calls the real function of its library, found on first use.

extern "C" {

ON_USE_STAND_IN(archive, int, archive_errno, (struct archive* a), (a))
ON_USE_STAND_IN(archive, const char*, archive_error_string, (struct archive* a), (a))
ON_USE_STAND_IN(archive, la_int64_t, archive_filter_bytes, (struct archive* a, int n), (a, n))
ON_USE_STAND_IN(archive, struct archive*, archive_read_new, (void), ())
ON_USE_STAND_IN(archive, int, archive_read_free, (struct archive* a), (a))
ON_USE_STAND_IN(archive, int, archive_read_support_format_zip, (struct archive* a), (a))
ON_USE_STAND_IN(archive, int, archive_read_open_filename, (struct archive* a, const char* filename, size_t block_size),
    (a, filename, block_size))
ON_USE_STAND_IN(archive, int, archive_read_next_header, (struct archive* a, struct archive_entry** entry), (a, entry))
ON_USE_STAND_IN(archive, int, archive_read_data_block,
    (struct archive* a, const void** buff, size_t* size, la_int64_t* offset), (a, buff, size, offset))
ON_USE_STAND_IN(archive, struct archive*, archive_write_new, (void), ())
ON_USE_STAND_IN(archive, struct archive*, archive_write_disk_new, (void), ())
ON_USE_STAND_IN(archive, int, archive_write_disk_set_options, (struct archive* a, int flags), (a, flags))
ON_USE_STAND_IN(archive, int, archive_write_free, (struct archive* a), (a))
ON_USE_STAND_IN(archive, int, archive_write_close, (struct archive* a), (a))
ON_USE_STAND_IN(archive, int, archive_write_set_format_zip, (struct archive* a), (a))
ON_USE_STAND_IN(archive, int, archive_write_set_options, (struct archive* a, const char* opts), (a, opts))
ON_USE_STAND_IN(archive, int, archive_write_open_filename, (struct archive* a, const char* file), (a, file))
ON_USE_STAND_IN(archive, int, archive_write_header, (struct archive* a, struct archive_entry* entry), (a, entry))
ON_USE_STAND_IN(archive, la_ssize_t, archive_write_data, (struct archive* a, const void* buff, size_t size),
    (a, buff, size))
ON_USE_STAND_IN(archive, la_ssize_t, archive_write_data_block,
    (struct archive* a, const void* buff, size_t size, la_int64_t offset), (a, buff, size, offset))
ON_USE_STAND_IN(archive, int, archive_write_finish_entry, (struct archive* a), (a))
ON_USE_STAND_IN(archive, struct archive_entry*, archive_entry_new, (void), ())
ON_USE_STAND_IN(archive, void, archive_entry_free, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, void, archive_entry_copy_pathname, (struct archive_entry* entry, const char* name),
    (entry, name))
ON_USE_STAND_IN(archive, __LA_MODE_T, archive_entry_filetype, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, const char*, archive_entry_hardlink, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, const char*, archive_entry_pathname, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, const char*, archive_entry_pathname_utf8, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, void, archive_entry_set_filetype, (struct archive_entry* entry, unsigned int type),
    (entry, type))
ON_USE_STAND_IN(archive, void, archive_entry_set_mtime, (struct archive_entry* entry, time_t sec, long nsec),
    (entry, sec, nsec))
ON_USE_STAND_IN(archive, void, archive_entry_set_perm, (struct archive_entry* entry, __LA_MODE_T perm), (entry, perm))
ON_USE_STAND_IN(archive, void, archive_entry_set_size, (struct archive_entry* entry, la_int64_t size), (entry, size))
ON_USE_STAND_IN(archive, la_int64_t, archive_entry_size, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, int, archive_entry_size_is_set, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, const char*, archive_entry_symlink, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, const char*, archive_entry_symlink_utf8, (struct archive_entry* entry), (entry))
ON_USE_STAND_IN(archive, int, archive_entry_update_pathname_utf8, (struct archive_entry* entry, const char* name),
    (entry, name))
ON_USE_STAND_IN(archive, int, archive_entry_update_symlink_utf8, (struct archive_entry* entry, const char* name),
    (entry, name))

ON_USE_STAND_IN(gio, GType, g_app_info_get_type, (void), ())
ON_USE_STAND_IN(gio, gboolean, g_app_info_launch,
    (GAppInfo * appinfo, GList* files, GAppLaunchContext* context, GError** error), (appinfo, files, context, error))
ON_USE_STAND_IN(gio, gboolean, g_app_info_launch_default_for_uri,
    (const char* uri, GAppLaunchContext* context, GError** error), (uri, context, error))
ON_USE_STAND_IN(gio, gboolean, g_desktop_app_info_get_is_hidden, (GDesktopAppInfo * info), (info))
ON_USE_STAND_IN(gio, GDesktopAppInfo*, g_desktop_app_info_new_from_filename, (const char* filename), (filename))
ON_USE_STAND_IN(gio, GFile*, g_file_new_for_path, (const char* path), (path))
ON_USE_STAND_IN(gio, gboolean, g_file_set_attribute_string,
    (GFile * file, const char* attribute, const char* value, GFileQueryInfoFlags flags, GCancellable* cancellable,
        GError** error),
    (file, attribute, value, flags, cancellable, error))

ON_USE_STAND_IN(gobject, void, g_object_unref, (gpointer object), (object))
ON_USE_STAND_IN(gobject, GTypeInstance*, g_type_check_instance_cast, (GTypeInstance * instance, GType iface_type),
    (instance, iface_type))

} // extern "C"
