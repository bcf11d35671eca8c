/*
 * Records a fatal signal to a file from inside the signal handler, and turns such files into crash
 * report events at a later start. installHandler fills every path and text the handler needs into
 * static buffers, runs one stack walk, and sets an alternate stack before it registers onSignal
 * for six signals. The handler writes with raw system calls into a ".partial" file, renames it to
 * ".crash" once it is complete, then restores the earlier action and raises the signal again.
 * pending deletes leftover partial files and lists the finished records, and read parses one
 * record into an event.
 */
#include "DazizivTelemetry/CrashRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <iterator>
#include <limits.h>
#include <sys/prctl.h>
#include <ucontext.h>
#include <unistd.h>

namespace DazizivTelemetry::CrashRecord {

namespace {

// The record format, shared by the writer (in the signal handler) and the
// reader (at the next start): a header line, "key value" lines, any number
// of "frame 0x..." lines (innermost first), then "maps" and a copy of the
// process's memory map.
constexpr char header[] = "daziziv-crash-record 1\n";
// Every line after this marker is read as memory map text, never as a key and value.
constexpr char mapsMarker[] = "maps";
// backtrace drops any frames beyond this count, so the deepest calls of a very deep stack are
// lost.
constexpr int maxFrames = 64;

// The same index ties each signal to its saved earlier action in previousActions.
constexpr int handledSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP };
struct sigaction previousActions[std::size(handledSignals)];

// Everything the handler touches is prepared at install time.
char recordPath[PATH_MAX];
// The handler writes here and renames the file to recordPath only when it is done, so a ".crash"
// file is never half written.
char partialPath[PATH_MAX];
// copyText keeps at most 255 bytes of the release and 127 of the environment.
char releaseText[256];
char environmentText[128];
// This 64 KiB stack is given to sigaltstack; SA_ONSTACK makes the handler run on it even when the
// thread's own stack has overflowed.
alignas(16) char alternateStack[64 * 1024];
// Makes a second install a no-op; uninstallHandler exchanges it back to false.
std::atomic<bool> installed { false };
// Only the first signal to arrive writes a record; a later one, from another thread or from a
// crash inside the writer, goes straight to restore and raise.
std::atomic<bool> handling { false };

void copyText(char* target, size_t size, const QByteArray& text)
{
    // Truncates to size - 1 bytes so the terminator always fits: a 300-byte release keeps 255
    // bytes in a 256-byte buffer.
    const size_t length = std::min(size - 1, size_t(text.size()));
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

// --- async-signal-safe writing --------------------------------------------

void writeText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; on an
    // error or a zero write it gives up silently.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void writeNumber(int fd, unsigned long long value, unsigned base)
{
    char digits[32];
    // Digits are built backwards from the end of the buffer, so no reversal is needed: 255 in base
    // 16 becomes "ff", then "0xff".
    int position = 31;
    digits[position] = '\0';
    do {
        // The digit table indexed by value % base limits base to 16.
        digits[--position] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && position > 0);
    if (base == 16) {
        digits[--position] = 'x';
        digits[--position] = '0';
    }
    writeText(fd, digits + position);
}

void writeLine(int fd, const char* key, const char* value)
{
    // Produces the "key value" line that read splits at its first blank.
    writeText(fd, key);
    writeText(fd, " ");
    writeText(fd, value);
    writeText(fd, "\n");
}

void writeNumberLine(int fd, const char* key, unsigned long long value, unsigned base)
{
    writeText(fd, key);
    writeText(fd, " ");
    writeNumber(fd, value, base);
    writeText(fd, "\n");
}

// A signal's code is negative when the signal was sent rather than caused
// (SI_TKILL for abort()).
void writeSignedLine(int fd, const char* key, long long value)
{
    writeText(fd, key);
    // The magnitude is taken as 0ULL minus the unsigned value, which stays defined even for the
    // most negative value: -6 is written as " -" then "6".
    writeText(fd, value < 0 ? " -" : " ");
    writeNumber(
        fd, value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value), 10);
    writeText(fd, "\n");
}

uintptr_t interruptedAddress(void* context)
{
    // The program counter saved in the context, on x86-64 and AArch64 only; elsewhere 0 makes
    // writeRecord keep the whole walk from its first frame.
    const auto* user = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uintptr_t(user->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(user->uc_mcontext.pc);
#else
    Q_UNUSED(user);
    return 0;
#endif
}

void writeRecord(int signal, const siginfo_t* info, void* context)
{
    // O_TRUNC clears a partial file left by an earlier attempt, and mode 0600 keeps the record
    // private to the user; if the open fails, no record is written.
    const int fd = ::open(partialPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeText(fd, header);
    writeNumberLine(fd, "signal", unsigned(signal), 10);
    writeSignedLine(fd, "code", info->si_code);
    writeNumberLine(fd, "address", uintptr_t(info->si_addr), 16);
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Milliseconds since the epoch: tv_sec 100 with tv_nsec 250000000 gives 100250, which read
    // turns back into a timestamp.
    writeNumberLine(fd, "time",
        static_cast<unsigned long long>(now.tv_sec) * 1000 + static_cast<unsigned>(now.tv_nsec / 1'000'000), 10);
    // PR_GET_NAME fills at most 16 bytes; the zeroed 17th keeps the name terminated.
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    writeLine(fd, "thread", threadName);
    writeLine(fd, "release", releaseText);
    writeLine(fd, "environment", environmentText);

    // The walk starts inside this handler; the interrupted instruction marks
    // where the crashed code begins.
    void* frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    const uintptr_t interrupted = interruptedAddress(context);
    // The frames up to the interrupted address belong to this handler and the signal trampoline,
    // so they are skipped.
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (uintptr_t(frames[i]) == interrupted) {
            first = i;
            break;
        }
    }
    // When the walk does not contain the interrupted address, that address is written first and
    // the whole walk follows it.
    if (first == 0 && interrupted != 0)
        writeNumberLine(fd, "frame", interrupted, 16);
    for (int i = first; i < count; ++i)
        writeNumberLine(fd, "frame", uintptr_t(frames[i]), 16);

    writeText(fd, mapsMarker);
    writeText(fd, "\n");
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char buffer[4096];
        ssize_t got = 0;
        // The map is copied as raw bytes until end of file; a short write ends the copy and leaves
        // the map cut.
        while ((got = ::read(maps, buffer, sizeof buffer)) > 0) {
            if (::write(fd, buffer, size_t(got)) != got)
                break;
        }
        ::close(maps);
    }
    ::close(fd);
    ::rename(partialPath, recordPath);
}

void restore(int signal)
{
    // Puts back the earlier action for this one signal only; the other handled signals keep
    // onSignal.
    for (size_t i = 0; i < std::size(handledSignals); ++i) {
        if (handledSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    }
}

void onSignal(int signal, siginfo_t* info, void* context)
{
    // Writes only if no other signal has begun handling; the restore and raise happen either way.
    if (!handling.exchange(true))
        writeRecord(signal, info, context);
    // With the earlier handler back, re-raising (or returning to a faulting
    // instruction) ends the process the way it would have ended without us.
    restore(signal);
    ::raise(signal);
}

// --- reading ---------------------------------------------------------------

QString signalName(int signal)
{
    static const QHash<int, QString> names {
        { SIGSEGV, QStringLiteral("SIGSEGV") },
        { SIGBUS, QStringLiteral("SIGBUS") },
        { SIGILL, QStringLiteral("SIGILL") },
        { SIGABRT, QStringLiteral("SIGABRT") },
        { SIGFPE, QStringLiteral("SIGFPE") },
        { SIGTRAP, QStringLiteral("SIGTRAP") },
    };
    // A signal not in the table is named from its number, so 42 becomes "SIG42".
    return names.value(signal, QStringLiteral("SIG%1").arg(signal));
}

// The loaded executable files of a memory map, each with the range it spans.
QList<CrashReportDebugImage> debugImages(const QList<QByteArray>& mapLines)
{
    // Start begins at the largest value so the first min over a path's lines takes that line's
    // start.
    struct Range {
        quint64 start = ~quint64(0);
        quint64 end = 0;
        bool executable = false;
    };
    QList<QString> order;
    QHash<QString, Range> ranges;
    for (const QByteArray& line : mapLines) {
        // "start-end perms offset device inode path"; the path may hold blanks.
        QList<QByteArray> fields;
        QByteArray rest = line.trimmed();
        // Splits off the first five fields at blanks and keeps the rest whole as the path.
        while (fields.size() < 5 && !rest.isEmpty()) {
            const qsizetype blank = rest.indexOf(' ');
            fields.append(rest.left(blank));
            rest = blank < 0 ? QByteArray() : rest.mid(blank + 1).trimmed();
        }
        // Lines without a path starting with '/', such as anonymous mappings, are skipped.
        if (fields.size() < 5 || !rest.startsWith('/'))
            continue;
        const QList<QByteArray> bounds = fields[0].split('-');
        bool startOk = false;
        bool endOk = false;
        const quint64 start = bounds.value(0).toULongLong(&startOk, 16);
        const quint64 end = bounds.value(1).toULongLong(&endOk, 16);
        if (!startOk || !endOk)
            continue;
        const QString path = QString::fromUtf8(rest);
        if (!ranges.contains(path))
            order.append(path);
        Range& range = ranges[path];
        // A path's span covers all its lines: "7f00-7f10 r--p" and "7f10-7f20 r-xp" for one file
        // give start 0x7f00 and size 0x20, executable because one line has 'x'.
        range.start = std::min(range.start, start);
        range.end = std::max(range.end, end);
        range.executable = range.executable || fields[1].contains('x');
    }
    QList<CrashReportDebugImage> images;
    // Images keep the order in which their paths first appear in the map.
    for (const QString& path : order) {
        const Range range = ranges.value(path);
        if (range.executable)
            images.append({ path, QStringLiteral("0x%1").arg(range.start, 0, 16), range.end - range.start });
    }
    return images;
}

} // namespace

bool installHandler(const QString& directory, const QString& release, const QString& environment)
{
    // A second call keeps the first call's paths and texts and reports success.
    if (installed)
        return true;
    // A fresh name for each install, so each process writes its own record; read uses the name as
    // the event id.
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray record = QFile::encodeName(QDir(directory).filePath(name + QStringLiteral(".crash")));
    const QByteArray partial = QFile::encodeName(QDir(directory).filePath(name + QStringLiteral(".partial")));
    // The handler is not installed when the record path does not fit a PATH_MAX buffer.
    if (record.size() >= PATH_MAX)
        return false;
    copyText(recordPath, sizeof recordPath, record);
    copyText(partialPath, sizeof partialPath, partial);
    // Newlines become blanks so a value cannot break the line format.
    copyText(releaseText, sizeof releaseText, release.toUtf8().replace('\n', ' '));
    copyText(environmentText, sizeof environmentText, environment.toUtf8().replace('\n', ' '));

    // The first walk loads the unwinder, which must not happen inside the
    // handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    // A crash from a stack overflow needs a stack of its own to run on.
    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = onSignal;
    // SA_SIGINFO passes the info and the context that writeRecord reads.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &action, &previousActions[i]);
    installed = true;
    return true;
}

void uninstallHandler()
{
    // Puts back each saved action; the alternate stack stays set.
    if (!installed.exchange(false))
        return;
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
}

QStringList pending(const QString& directory)
{
    const QDir dir(directory);
    // A record whose writing a crash of the handler itself cut short never
    // becomes complete: it only takes room.
    for (const QString& name : dir.entryList({ QStringLiteral("*.partial") }, QDir::Files))
        QFile::remove(dir.filePath(name));
    QStringList paths;
    // Finished records, sorted by file name.
    for (const QString& name : dir.entryList({ QStringLiteral("*.crash") }, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

std::optional<CrashReportEvent> read(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, or does not begin with the header, gives no event.
    if (!file.open(QIODevice::ReadOnly) || file.readLine() != header)
        return std::nullopt;

    QHash<QByteArray, QByteArray> values;
    QList<CrashReportFrame> frames;
    QList<QByteArray> mapLines;
    bool inMaps = false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (inMaps) {
            mapLines.append(line);
            continue;
        }
        if (line == mapsMarker) {
            inMaps = true;
            continue;
        }
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "frame") {
            CrashReportFrame frame;
            frame.instructionAddress = QString::fromLatin1(value);
            // Frames are written innermost first; prepending turns the list around so the
            // innermost frame comes last.
            frames.prepend(frame);
        } else
            values.insert(key, value);
    }
    bool signalOk = false;
    const int signal = values.value("signal").toInt(&signalOk);
    // A record without a readable signal number gives no event.
    if (!signalOk)
        return std::nullopt;

    CrashReportEvent event;
    event.eventId = QFileInfo(path).completeBaseName();
    // A missing time reads as 0, the epoch.
    event.timestamp = QDateTime::fromMSecsSinceEpoch(values.value("time").toLongLong(), Qt::UTC);
    event.level = CrashReportEvent::Level::Fatal;
    // An empty release or environment leaves the event's field unset.
    if (!values.value("release").isEmpty())
        event.release = QString::fromUtf8(values.value("release"));
    if (!values.value("environment").isEmpty())
        event.environment = QString::fromUtf8(values.value("environment"));

    CrashReportMechanism mechanism;
    mechanism.type = QStringLiteral("signal");
    mechanism.handled = false;
    mechanism.data = QJsonObject {
        { QStringLiteral("signal"), signal },
        { QStringLiteral("code"), values.value("code").toInt() },
        { QStringLiteral("address"), QString::fromLatin1(values.value("address")) },
    };
    CrashReportException exception;
    exception.type = signalName(signal);
    // The system's description of the signal, in the locale's encoding.
    exception.value = QString::fromLocal8Bit(::strsignal(signal));
    exception.mechanism = mechanism;
    exception.stackTrace = CrashReportStackTrace { frames };
    event.exceptions = QList<CrashReportException> { exception };

    CrashReportThread thread;
    thread.name = QString::fromUtf8(values.value("thread"));
    thread.crashed = true;
    event.threads = QList<CrashReportThread> { thread };
    event.debugImages = debugImages(mapLines);
    return event;
}

} // namespace DazizivTelemetry::CrashRecord
