// Qt's own print dialog, printing to a PDF file the operator names in it:
// a name that stands for no regular file (a FIFO, a device, a folder) never
// holds the dialog, and the print refuses it with its kind.
#include "ChildRole.h"
#include "OddFiles.h"

#include "platform/PrintTarget.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Prints a line to the PDF file args[0], named in Qt's print dialog as an
// operator would: "Print to File (PDF)", the name typed, Print pressed.
// Prints what the dialog answered, the file printed to and the print's end.
const ChildRole kPrintTo("print-dialog-to", [](const QStringList& args) {
    const QString path = args.value(0);
    const std::unique_ptr<PrintTarget> target = CreatePrintTarget();
    if (!target)
        return 3;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Qt's print dialog, known by its class (the print support is a
            // plug-in this test does not link).
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || !dialog->inherits("QPrintDialog") || !dialog->isVisible())
                continue;
            operatorHand.stop();
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            printers->setCurrentIndex(printers->count() - 1);
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(path);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
    });
    operatorHand.start(20);
    const bool asked = target->Ask(nullptr, QStringLiteral("Print"), false);
    QString error;
    bool finished = false;
    if (asked) {
        QPainter painter(target->Device());
        painter.drawText(100, 100, QStringLiteral("Job Summary"));
        painter.end();
        finished = target->Finish(&error);
    }
    std::printf("asked %d\nfile %s\nfinished %d\nerror %s\n", int(asked), qPrintable(target->PdfFile()), int(finished),
                qPrintable(error));
    return 0;
});

class PrintDialogTest : public TarvoTest
{};

TEST_F(PrintDialogTest, APdfFileThatIsNoRegularFileNeverHoldsTheDialogAndIsRefusedWithItsKind)
{
    const OddFileCase cases[] = {
        {.name = "a FIFO", .make = MakeFifo, .kind = "a FIFO"},
        {.name = "a link to /dev/zero", .make = MakeDevZeroLink, .kind = "a character device"},
        {.name = "a directory", .make = MakeDirectory, .kind = "a directory"},
        {.name = "a new file", .make = [](const QString&) {}, .kind = nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tempPath(QStringLiteral("summary-%1.pdf").arg(&c - cases));
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        const QString before = KindOf(path);

        const ProcessResult printed =
            RunChildRole(childEnvironment(), QStringLiteral("print-dialog-to"), {path}, 20000);

        ASSERT_FALSE(printed.timedOut) << "the print dialog waited on " << c.name;
        EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
        const QStringList lines = printed.out.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), "asked 1") << printed.out.toStdString();
        EXPECT_EQ(lines.value(1), "file " + path);
        if (c.kind) {
            EXPECT_EQ(lines.value(2), "finished 0");
            EXPECT_EQ(lines.value(3), QStringLiteral("error it is not a regular file (it is %1)").arg(c.kind));
            EXPECT_EQ(KindOf(path), before);
        } else {
            EXPECT_EQ(lines.value(2), "finished 1") << printed.out.toStdString();
            QFile pdf(path);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
        }
    }
}

} // namespace
