/*
 * Builds a multipart/form-data upload body with one "file" part, a boundary from a random UUID,
 * and the Content-Type value naming that boundary.
 */
#include "Services/MultipartForm.h"

#include <QUuid>

namespace Zozodadi {

namespace MultipartForm {

QByteArray makeBoundary()
{
    return "zozodadi-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

QByteArray contentType(const QByteArray& boundary)
{
    return "multipart/form-data; boundary=" + boundary;
}

QString announcedName(const QString& fileName)
{
    QString name = fileName;
    name.remove(u'"');
    name.remove(u'\r');
    name.remove(u'\n');
    return name;
}

QByteArray body(const QByteArray& boundary, const QString& fileName, const QByteArray& partType,
                const QByteArray& bytes)
{
    QByteArray form;
    // Room for the file and about 256 bytes of framing, so appending seldom reallocates.
    form.reserve(bytes.size() + 256);
    form += "--" + boundary + "\r\n";
    form += "Content-Disposition: form-data; name=\"file\"; filename=\"" + announcedName(fileName).toUtf8() + "\"\r\n";
    form += "Content-Type: " + partType + "\r\n";
    form += "\r\n";
    form += bytes;
    // The leading CRLF belongs to the closing delimiter, so the part ends exactly where the file's
    // bytes do.
    form += "\r\n--" + boundary + "--\r\n";
    return form;
}

}  // namespace MultipartForm

} // namespace Zozodadi
