#include "Services/ServiceLog.h"

Q_LOGGING_CATEGORY(serviceLog, "studio.daziziv.zozodadi.service", QtInfoMsg)
