#include "LabelDocument.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPagedPaintDevice>

#include "simplan/PlainIni.h"

namespace {
const QString kGroup = QStringLiteral("Label");
} // namespace

// A label is a small settings file ("[Label]" Text, X, Y), read and written
// through the file layer: only a regular file is read, within a bound, and a
// save replaces the file whole or leaves it as it was.
bool LabelDocument::Load(const QString& name)
{
    QString reason;
    const simplan::PlainIni file = simplan::PlainIni::Read(name, &reason);
    if (!reason.isEmpty() || !QFileInfo(name).isFile())
        return false;
    fileName = QFileInfo(name).absoluteFilePath();
    text = file.Text(kGroup, QStringLiteral("Text"));
    position = QPoint(file.Int(kGroup, QStringLiteral("X"), 4), file.Int(kGroup, QStringLiteral("Y"), 10));
    return true;
}

bool LabelDocument::Save() const
{
    if (fileName.isEmpty())
        return false;
    simplan::PlainIni file = simplan::PlainIni::Read(fileName);
    file.Set(kGroup, QStringLiteral("Text"), text);
    file.SetInt(kGroup, QStringLiteral("X"), position.x());
    file.SetInt(kGroup, QStringLiteral("Y"), position.y());
    return file.Write(fileName);
}

bool LabelDocument::Print(QPagedPaintDevice& printer) const
{
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(kWidthMm, kHeightMm), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double dotsPerMm = printer.logicalDpiX() / 25.4;
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(QPointF(position.x() * dotsPerMm, position.y() * dotsPerMm), text);
    return painter.end();
}
