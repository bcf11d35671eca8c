#pragma once

#include "DazizivTelemetry/CrashReportEvent.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace DazizivTelemetry::CrashRecord {

// Installs the process's crash handler. On a fatal signal it writes one
// record into `directory` with async-signal-safe calls only (named
// "<uuid>.crash", complete or absent), then lets the signal take its normal
// course. Returns false when the handler cannot be installed. The stack the
// handler runs on after a stack overflow is given to the calling thread only:
// an overflow on another thread leaves no record (README, Limits).
bool installHandler(const QString& directory, const QString& release, const QString& environment);
// Puts back the handlers that were there before.
void uninstallHandler();

// The complete records waiting in `directory`; records left incomplete by
// an earlier run are deleted.
QStringList pending(const QString& directory);
// The fatal event a record describes; nothing for a file that is no record.
std::optional<CrashReportEvent> read(const QString& path);

} // namespace DazizivTelemetry::CrashRecord
