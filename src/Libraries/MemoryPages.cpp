#include "Libraries/MemoryPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace Zozodadi::MemoryPages {

void mapAtOnce(const void* address, qsizetype bytes, Use use)
{
#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    if (!address || bytes <= 0 || page == 0)
        return;
    // Only the pages wholly inside: the system takes whole pages, and a
    // page shared with other memory is not this caller's to map.
    const auto start = (std::uintptr_t(address) + page - 1) / page * page;
    const auto end = (std::uintptr_t(address) + std::uintptr_t(bytes)) / page * page;
    if (end <= start)
        return;
    // Older systems refuse the advice; the pages then come as they are used.
    ::madvise(reinterpret_cast<void*>(start), end - start,
        use == Use::reading ? MADV_POPULATE_READ : MADV_POPULATE_WRITE);
#else
    Q_UNUSED(address);
    Q_UNUSED(bytes);
    Q_UNUSED(use);
#endif
}

} // namespace Zozodadi::MemoryPages
