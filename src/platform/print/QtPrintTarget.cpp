// The print support: a print target on a QPrinter, with Qt's print dialog.
#include "platform/PrintTarget.h"
#include "platform/RegularFile.h"
#include "platform/WholeFileWriter.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMetaObject>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace {
// A PDF is printed into memory and saved whole by Finish: painting straight
// into the file would leave a cut-off PDF in the place of an earlier one on
// a full disk, and would block on a FIFO.
class QtPrintTarget final : public PrintTarget
{
public:
    void ToPdfFile(const QString& path) override
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_pdfFile = path;
    }
    void ToPrinter(const QString& name) override
    {
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_pdfFile.clear();
        if (!name.isEmpty())
            m_printer.setPrinterName(name);
    }
    void SetRange(Range range) override
    {
        m_printer.setPrintRange(range == Range::Selection ? QPrinter::Selection : QPrinter::AllPages);
    }
    QString PdfFile() const override { return m_printer.outputFormat() == QPrinter::PdfFormat ? m_pdfFile : QString(); }
    QString PrinterName() const override { return m_printer.printerName(); }
    Range GetRange() const override
    {
        return m_printer.printRange() == QPrinter::Selection ? Range::Selection : Range::AllPages;
    }
    bool Ask(QWidget* owner, const QString& title, bool hasSelection) override
    {
        QPrintDialog dialog(&m_printer, owner);
        if (!title.isEmpty())
            dialog.setWindowTitle(title);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
        SetRange(hasSelection ? Range::Selection : Range::AllPages);
        LookBeforeTheDialogOpens(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The file the operator chose in the dialog is printed to as any
        // other PDF: into memory first.
        m_pdfFile = m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName() : QString();
        return true;
    }
    QPagedPaintDevice* Device() override
    {
        if (m_printer.outputFormat() != QPrinter::PdfFormat)
            return &m_printer;
        m_pdfWriter.reset();
        m_pdfBytes = std::make_unique<QBuffer>();
        m_pdfBytes->open(QIODevice::WriteOnly);
        m_pdfWriter = std::make_unique<QPdfWriter>(m_pdfBytes.get());
        m_pdfWriter->setPageLayout(m_printer.pageLayout());
        m_pdfWriter->setResolution(m_printer.resolution());
        m_pdfWriter->setCreator(m_printer.creator());
        m_pdfWriter->setTitle(m_printer.docName());
        return m_pdfWriter.get();
    }
    bool Finish(QString* error) override
    {
        if (m_printer.outputFormat() != QPrinter::PdfFormat)
            return true;
        // The writer ends its document as it goes.
        m_pdfWriter.reset();
        const QByteArray bytes = m_pdfBytes ? m_pdfBytes->data() : QByteArray();
        m_pdfBytes.reset();
        if (m_pdfFile.isEmpty()) {
            if (error)
                *error = QStringLiteral("no file was named");
            return false;
        }
        if (bytes.isEmpty()) {
            if (error)
                *error = QStringLiteral("nothing was printed");
            return false;
        }
        return WholeFileWriter::Save(m_pdfFile, bytes, error);
    }

private:
    // Qt's dialog opens the file the operator named (for appending, and
    // waiting) before it closes, to see that it can be written: a FIFO
    // would hold the station there for good. The name is looked at first:
    // what is not a regular file (a FIFO, a device, a folder) is not opened
    // by the dialog, which closes as confirmed; the print then refuses the
    // file, and its opener tells that in its box, with the reason. Anything
    // else takes the dialog's own way (its overwrite question included).
    static void LookBeforeTheDialogOpens(QPrintDialog& dialog)
    {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!buttons || !fileName || dialog.metaObject()->indexOfMethod("_q_checkFields()") < 0)
            return;
        QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, fileName] {
            // The dialog's own rule for a name without a folder.
            QString path = fileName->text();
            if (QDir::isRelativePath(path))
                path = QDir::homePath() + QDir::separator() + path;
            if (fileName->isEnabled() && !regularfile::RefusalOf(path).isEmpty())
                dialog.accept();
            else
                QMetaObject::invokeMethod(&dialog, "_q_checkFields");
        });
    }

    QPrinter m_printer;
    QString m_pdfFile;
    std::unique_ptr<QBuffer> m_pdfBytes;
    std::unique_ptr<QPdfWriter> m_pdfWriter;
};
} // namespace

extern "C" Q_DECL_EXPORT PrintTarget* TarvoCreatePrintTarget()
{
    return new QtPrintTarget;
}
