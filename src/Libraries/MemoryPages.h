#pragma once

#include <QtGlobal>

namespace Zozodadi::MemoryPages {

enum class Use { reading, writing };

// Maps the whole pages of [address, address + bytes) into the process at
// once, ready for `use`, where the system can: a large picture read or
// written from end to end right after would otherwise fault each page in
// as the copy reaches it, one trap at a time, which on a virtual machine
// costs several times the copy itself. Nothing changes in the memory;
// where the system cannot, nothing is done.
void mapAtOnce(const void* address, qsizetype bytes, Use use);

} // namespace Zozodadi::MemoryPages
