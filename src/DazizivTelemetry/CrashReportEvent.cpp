/*
 * Turns crash-report events into the JSON object the client uploads. Each struct's toJson writes
 * its required members unconditionally and hands each optional one to put or putList, which omit
 * the key when the optional is empty. Nested structs serialize through their own toJson, so one
 * call on an event writes its exceptions, threads, stack traces, frames and debug images in a
 * single pass.
 */
#include "DazizivTelemetry/CrashReportEvent.h"

namespace DazizivTelemetry {

namespace {

// Chooses the JSON form from the type at compile time: a string list becomes an array of strings,
// a string map an object of string values, the JSON-compatible types go in as they are, and any
// other type must supply toJson, as the stack trace and mechanism do. An empty optional writes
// nothing, while a present but empty value is still written, an empty list as [].
template <typename T> void put(QJsonObject& object, const char* key, const std::optional<T>& value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QStringList>)
        object.insert(QLatin1String(key), QJsonArray::fromStringList(*value));
    else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        QJsonObject map;
        for (auto it = value->cbegin(); it != value->cend(); ++it)
            map.insert(it.key(), it.value());
        object.insert(QLatin1String(key), map);
    } else if constexpr (
        std::is_same_v<T,
            QString> || std::is_same_v<T, bool> || std::is_same_v<T, QJsonObject> || std::is_same_v<T, QJsonArray>)
        object.insert(QLatin1String(key), *value);
    else
        object.insert(QLatin1String(key), value->toJson());
}

// Each element goes through its own toJson; a present but empty list writes [].
template <typename T> void putList(QJsonObject& object, const char* key, const std::optional<QList<T>>& list)
{
    if (!list)
        return;
    QJsonArray array;
    for (const T& item : *list)
        array.append(item.toJson());
    object.insert(QLatin1String(key), array);
}

} // namespace

QJsonObject CrashReportFrame::toJson() const
{
    QJsonObject object;
    put(object, "function", function);
    put(object, "instruction_addr", instructionAddress);
    put(object, "filename", fileName);
    put(object, "package", package);
    put(object, "module", module);
    put(object, "context_line", contextLine);
    put(object, "pre_context", linesBefore);
    put(object, "post_context", linesAfter);
    put(object, "vars", variables);
    return object;
}

QJsonObject CrashReportStackTrace::toJson() const
{
    QJsonArray array;
    for (const CrashReportFrame& frame : frames)
        array.append(frame.toJson());
    // frames is always written, [] for a trace without frames.
    return QJsonObject { { QStringLiteral("frames"), array } };
}

QJsonObject CrashReportMechanism::toJson() const
{
    // type is required here and always written, even when empty.
    QJsonObject object { { QStringLiteral("type"), type } };
    put(object, "handled", handled);
    put(object, "description", description);
    put(object, "data", data);
    put(object, "help_link", helpLink);
    return object;
}

QJsonObject CrashReportException::toJson() const
{
    QJsonObject object;
    put(object, "type", type);
    put(object, "value", value);
    put(object, "module", module);
    put(object, "mechanism", mechanism);
    put(object, "stacktrace", stackTrace);
    return object;
}

QJsonObject CrashReportThread::toJson() const
{
    // crashed is always written, false unless set.
    QJsonObject object { { QStringLiteral("crashed"), crashed } };
    put(object, "name", name);
    put(object, "stacktrace", stackTrace);
    return object;
}

QJsonObject CrashReportDebugImage::toJson() const
{
    // The size is written as a decimal string, 4096 becoming "4096", not as a JSON number; the
    // address is always written too.
    QJsonObject object {
        { QStringLiteral("image_addr"), imageAddress },
        { QStringLiteral("image_size"), QString::number(imageSize) },
    };
    put(object, "code_file", codeFile);
    return object;
}

QString CrashReportEvent::levelName(Level level)
{
    switch (level) {
    case Level::Debug:
        return QStringLiteral("debug");
    case Level::Info:
        return QStringLiteral("info");
    case Level::Warning:
        return QStringLiteral("warning");
    case Level::Error:
        return QStringLiteral("error");
    case Level::Fatal:
        return QStringLiteral("fatal");
    }
    // Reached only for a value outside the five enumerators, which is written as error.
    return QStringLiteral("error");
}

QJsonObject CrashReportEvent::toJson() const
{
    // These four keys are always present; the timestamp is converted to UTC and written as ISO
    // 8601 with milliseconds, and platform is fixed to native.
    QJsonObject object {
        { QStringLiteral("event_id"), eventId },
        { QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODateWithMs) },
        { QStringLiteral("level"), levelName(level) },
        { QStringLiteral("platform"), QStringLiteral("native") },
    };
    // Nested as {"formatted": text} rather than written as a plain string.
    if (message)
        object.insert(QStringLiteral("message"), QJsonObject { { QStringLiteral("formatted"), *message } });
    put(object, "tags", tags);
    putList(object, "exceptions", exceptions);
    putList(object, "threads", threads);
    put(object, "stacktrace", stackTrace);
    putList(object, "debug_images", debugImages);
    put(object, "user", user);
    put(object, "request", request);
    put(object, "extra", extra);
    put(object, "breadcrumbs", breadcrumbs);
    put(object, "server_name", serverName);
    put(object, "transaction", transaction);
    put(object, "modules", modules);
    put(object, "error", error);
    put(object, "logger", logger);
    put(object, "type", type);
    // Written under the plural key contexts, one object per name; a present but empty map writes
    // {}.
    if (context) {
        QJsonObject contexts;
        for (auto it = context->cbegin(); it != context->cend(); ++it)
            contexts.insert(it.key(), it.value());
        object.insert(QStringLiteral("contexts"), contexts);
    }
    put(object, "fingerprint", fingerprint);
    put(object, "release", release);
    // distribution goes out under the key dist.
    put(object, "dist", distribution);
    put(object, "environment", environment);
    return object;
}

} // namespace DazizivTelemetry
