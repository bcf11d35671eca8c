#pragma once

#include <QByteArray>
#include <QString>

namespace Zozodadi {

// A multipart/form-data body with exactly one part, the field "file".
namespace MultipartForm {

// "zozodadi-" and a fresh UUID in upper case; new for every upload.
QByteArray makeBoundary();

// The value of the request's Content-Type header for `boundary`.
QByteArray contentType(const QByteArray& boundary);

// The file name as the part announces it: the double quote, CR and LF would
// end the quoted name or the header line, so they are removed; everything
// else stays as it is.
QString announcedName(const QString& fileName);

// The whole body: delimiter, Content-Disposition, Content-Type, blank line,
// the file's bytes unchanged, closing delimiter.
QByteArray body(const QByteArray& boundary, const QString& fileName, const QByteArray& partType,
                const QByteArray& bytes);

}  // namespace MultipartForm

} // namespace Zozodadi
