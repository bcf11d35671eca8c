/*
 * Declares one crash-report event as plain structs: an event holds optional lists of exceptions,
 * threads and debug images, and exceptions and threads each hold an optional stack trace of
 * frames. Members in std::optional are left out of the JSON when empty; the others are always
 * written. The sanitizer edits these structs in place before toJson turns them into the upload
 * body.
 */
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace DazizivTelemetry {

// One event of the crash-report client, written as JSON when it is uploaded.
// Optional members are left out of the JSON when absent.

struct CrashReportFrame {
    // The sanitizer keeps only function and instructionAddress of a frame.
    std::optional<QString> function;
    std::optional<QString> instructionAddress;
    std::optional<QString> fileName;
    std::optional<QString> package;
    std::optional<QString> module;
    std::optional<QString> contextLine;
    std::optional<QStringList> linesBefore;
    std::optional<QStringList> linesAfter;
    std::optional<QJsonObject> variables;

    QJsonObject toJson() const;
};

struct CrashReportStackTrace {
    QList<CrashReportFrame> frames;

    QJsonObject toJson() const;
};

struct CrashReportMechanism {
    QString type;
    std::optional<bool> handled;
    std::optional<QString> description;
    std::optional<QJsonObject> data;
    std::optional<QString> helpLink;

    QJsonObject toJson() const;
};

struct CrashReportException {
    std::optional<QString> type;
    std::optional<QString> value;
    std::optional<QString> module;
    std::optional<CrashReportMechanism> mechanism;
    std::optional<CrashReportStackTrace> stackTrace;

    QJsonObject toJson() const;
};

struct CrashReportThread {
    std::optional<QString> name;
    bool crashed = false;
    std::optional<CrashReportStackTrace> stackTrace;

    QJsonObject toJson() const;
};

struct CrashReportDebugImage {
    std::optional<QString> codeFile;
    // Always written; imageSize goes out as a decimal string.
    QString imageAddress;
    quint64 imageSize = 0;

    QJsonObject toJson() const;
};

struct CrashReportEvent {
    enum class Level { Debug, Info, Warning, Error, Fatal };

    // capture fills an empty id with a fresh UUID and an invalid timestamp with the current UTC
    // time.
    QString eventId;
    QDateTime timestamp;
    // Error unless set; the sanitizer treats any Fatal event as a crash whatever its content.
    Level level = Level::Error;
    std::optional<QString> message; // the message record's formatted text
    std::optional<QMap<QString, QString>> tags;
    std::optional<QList<CrashReportException>> exceptions;
    std::optional<QList<CrashReportThread>> threads;
    std::optional<CrashReportStackTrace> stackTrace;
    std::optional<QList<CrashReportDebugImage>> debugImages;
    std::optional<QJsonObject> user;
    std::optional<QJsonObject> request;
    std::optional<QJsonObject> extra;
    std::optional<QJsonArray> breadcrumbs;
    std::optional<QString> serverName;
    std::optional<QString> transaction;
    std::optional<QMap<QString, QString>> modules;
    std::optional<QJsonObject> error;
    std::optional<QString> logger;
    std::optional<QString> type;
    // Written under the key contexts.
    std::optional<QMap<QString, QJsonObject>> context;
    std::optional<QStringList> fingerprint;
    std::optional<QString> release;
    std::optional<QString> distribution;
    std::optional<QString> environment;

    static QString levelName(Level level);
    QJsonObject toJson() const;
};

} // namespace DazizivTelemetry
