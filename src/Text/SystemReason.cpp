/*
 * Turns errno values and file-device failures into short Portuguese reasons for on-screen texts,
 * while the system's and Qt's own words go to the log category. ofError looks a number up in a
 * fixed table, and ofWriting and ofLastError both lead into it. ofFile first checks what stands at
 * the path on disk, and only then falls back to the device's kind of error.
 */
#include "Text/SystemReason.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace Zozodadi::SystemReason {

Q_LOGGING_CATEGORY(lcSystem, "studio.daziziv.zozodadi.System")

namespace {

// The failures a file, a folder or a launch can meet; the rest keep their
// number, which is all a user could pass on anyway.
constexpr std::array<std::pair<int, const char*>, 21> reasons { {
    { ENOENT, "arquivo ou pasta inexistente" },
    { EACCES, "permissão negada" },
    { EPERM, "operação não permitida" },
    { EEXIST, "já existe um item com esse nome" },
    { ENOTDIR, "um item do caminho não é uma pasta" },
    { EISDIR, "é uma pasta" },
    { ENOTEMPTY, "a pasta não está vazia" },
    { ENOSPC, "não há espaço no disco" },
    { EDQUOT, "a cota de disco acabou" },
    { EROFS, "o disco só permite leitura" },
    { EIO, "erro de leitura ou gravação no disco" },
    { ENAMETOOLONG, "nome longo demais" },
    { ELOOP, "atalhos demais no caminho" },
    { EMFILE, "arquivos abertos demais" },
    { ENFILE, "arquivos abertos demais no sistema" },
    { EXDEV, "os dois lugares estão em discos diferentes" },
    { EBUSY, "o item está em uso" },
    { EFBIG, "arquivo grande demais" },
    { ENOMEM, "memória insuficiente" },
    { EINVAL, "argumento inválido" },
    { ETXTBSY, "o arquivo está em uso por um programa" },
} };

} // namespace

QString ofError(int number)
{
    for (const auto& [known, reason] : reasons) {
        if (known == number)
            return QString::fromUtf8(reason);
    }
    // A number missing from the table, such as 9999, reads "erro do sistema 9999".
    return QStringLiteral("erro do sistema %1").arg(number);
}

QString ofWriting(int number)
{
    // Writing where a folder already stands reads as a name clash rather than the table's plain "é
    // uma pasta".
    return number == EISDIR ? QStringLiteral("já existe uma pasta com esse nome") : ofError(number);
}

QString ofLastError()
{
    // errno is read before the logging call below, which could itself change it.
    const int number = errno;
    qCInfo(lcSystem).noquote() << QString::fromLocal8Bit(std::strerror(number));
    return ofError(number);
}

QString ofFile(const QFileDevice& file, const QString& path)
{
    note(QStringLiteral("arquivo %1").arg(path), file.errorString());
    const QFileInfo info(path);
    // A folder at the path is reported before the device's error, whatever that error was.
    if (info.isDir())
        return QStringLiteral("já existe uma pasta com esse nome");
    // The parent folder is checked for being missing or not a folder, since either blocks the
    // file; for /a/b/c.txt that folder is /a/b.
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 não é uma pasta").arg(QDir::toNativeSeparators(folder.filePath()));
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("permissão negada");
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return QStringLiteral("a gravação falhou; o disco pode estar cheio");
    case QFileDevice::ReadError:
        return QStringLiteral("a leitura falhou");
    // Every other error kind, an open failure included, gets the generic phrase about opening for
    // writing.
    default:
        return QStringLiteral("o arquivo não pôde ser aberto para gravação");
    }
}

void note(const QString& doing, const QString& systemText)
{
    qCInfo(lcSystem).noquote() << doing + QStringLiteral(": ") + systemText;
}

} // namespace Zozodadi::SystemReason
