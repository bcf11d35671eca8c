#pragma once

#include <QLoggingCategory>

namespace Zozodadi {

// The service client's diagnostics for developers ("studio.daziziv.zozodadi.service"):
// debug lines only, off unless the logging rules switch them on. Never a
// token, a key or a request body.
Q_DECLARE_LOGGING_CATEGORY(serviceLog)

} // namespace Zozodadi
