#pragma once

#include "Models/Contracts/Notebook.h"
#include "Models/Contracts/Production.h"

#include <QList>
#include <QtGlobal>
#include <type_traits>

namespace Zozodadi {

// The most bytes of one JSON answer the client reads, by what the answer
// holds. A service that sends more (or announces more) is not read on: the
// exchange is dropped there and the call fails with
// ServiceError::tooLarge(). The texts inside are cut much earlier, by the
// contract reader (Models/Contracts/ContractLimits.h); these caps bound what
// is held in memory on the way, whatever the body holds besides.
namespace AnswerLimits {

// One record: a notebook, a source, a job, an answer of the chat with its
// question, a passage. Its longest texts (an answer, a passage) are cut at
// half a million characters, at most a few MB even written as escapes.
inline constexpr qint64 record = 16 * 1024 * 1024;

// A list: notebooks, sources, conversations, messages, passages,
// productions, voices. A notebook of 100 000 sources, each with a title and
// an address of about 80 characters, answers 35 MB; this leaves room for
// more than three times that.
inline constexpr qint64 list = 128 * 1024 * 1024;

// A production's detail: a script of 24 000 turns is about 10 MB.
inline constexpr qint64 production = 64 * 1024 * 1024;

// The answer to a package's import: the notebook imported, whose title the
// package holds at whatever length it was written, and which the service
// echoes. A title of twenty million characters, each written as a six-byte
// escape, is 120 MB; the reader then cuts it as it cuts every title.
inline constexpr qint64 bundleImport = 128 * 1024 * 1024;

// An answer outside 2xx: the client reads only its "detail", a short text.
// A longer body is dropped and the status's own text stands in.
inline constexpr qint64 refusal = 256 * 1024;

// ---- downloads to a file ---------------------------------------------------
// A download is written to disk as it arrives, never held in memory; these
// caps bound what it may put there. Past its cap, announced or received,
// the transfer stops and what it wrote goes.

// A production's audio. The production form asks for 40 minutes at most,
// under 100 MB even at 320 kbit/s, far richer than a spoken piece needs;
// five times that leaves room for a production that runs long.
inline constexpr qint64 audio = 512 * 1024 * 1024;

// A notebook's bundle, a zip archive: as much as its unpacking takes
// (Models/PackageArchive.h: 2 GiB of files, 100 000 entries), stored without
// compression, and the headers of every entry.
inline constexpr qint64 bundle = (qint64(2) << 30) + 64 * 1024 * 1024;

template <class T> struct IsList : std::false_type {
};
template <class T> struct IsList<QList<T>> : std::true_type {
};

// The cap of a successful answer read as `Result`. An answer read as void is
// never read, and let go of past a record's cap all the same.
template <class Result> constexpr qint64 of()
{
    if constexpr (IsList<Result>::value)
        return list;
    else if constexpr (std::is_same_v<Result, ProductionDetail>)
        return production;
    else if constexpr (std::is_same_v<Result, BundleImport>)
        return bundleImport;
    else
        return record;
}

} // namespace AnswerLimits

} // namespace Zozodadi
