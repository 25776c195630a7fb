#pragma once

#include "WholeFileWriter.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QString>

// A PDF painted into memory and then saved whole: a file that cannot take it
// (a full disk, a FIFO, a device) keeps what it held, and the failure is
// told with its reason. Header only, like the writer, so that the companions
// can use it too.
namespace pdffile {

// paint draws the pages on the writer it is handed and answers whether it
// could; true when the PDF is now the file's content.
template <typename Paint>
bool Print(const QString& path, int resolution, Paint paint, QString* error = nullptr)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&bytes);
        writer.setResolution(resolution);
        painted = paint(writer);
    }
    if (!painted) {
        if (error)
            *error = QStringLiteral("the pages could not be drawn");
        return false;
    }
    return WholeFileWriter::Save(path, bytes.data(), error);
}

} // namespace pdffile
