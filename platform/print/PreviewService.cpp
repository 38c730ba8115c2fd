/*
 * Routes print previews through a replaceable service. previewService() returns whatever
 * setPreviewService installed, or else a built-in service that opens Qt's modal preview dialog on
 * an A4 printer. PdfPreviewService takes the same paint callback but writes straight to a PDF file
 * and records the request. pdfPageCount reads such a file back by counting its page objects, so a
 * test can install the PDF service, trigger a preview and inspect what was printed.
 */
#include "platform/print/PreviewService.h"

#include "platform/widgets/Guard.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace lm::print {
namespace {

void startOnA4(QPrinter &printer, const QString &title, const QMarginsF &marginsMm)
{
    // The size is set before the margins, so the margins are applied to the A4 page rather than to
    // whatever page the printer had before.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(marginsMm, QPageLayout::Millimeter);
    printer.setDocName(title);
}

// Paints into the printer the dialog hands over; an error while painting is shown.
class QtPreviewService : public PreviewService
{
public:
    void preview(QWidget *parent, const QString &title, const QMarginsF &marginsMm,
                 const std::function<void(QPrinter &)> &paint) override
    {
        QPrinter printer(QPrinter::HighResolution);
        startOnA4(printer, title, marginsMm);
        QPrintPreviewDialog dialog(&printer, parent ? parent : QApplication::activeWindow());
        dialog.setWindowTitle(title);
        // The lambda holds `paint` by reference, which stays valid because exec() blocks until the
        // dialog closes; the dialog may emit paintRequested more than once while it is open.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         widgets::guarded([&](QPrinter *target) { paint(*target); }));
        dialog.exec();
    }
};

PreviewService *installed = nullptr;

} // namespace

PreviewService &previewService()
{
    static QtPreviewService qtService;
    // The installed pointer is not owned here; whoever installs a service keeps it alive until it
    // is replaced.
    return installed ? *installed : qtService;
}

PreviewService *setPreviewService(PreviewService *service)
{
    PreviewService *previous = installed;
    installed = service;
    return previous;
}

void preparePdfPrinter(QPrinter &printer, const QString &path, const QString &title,
                       const QMarginsF &marginsMm)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    startOnA4(printer, title, marginsMm);
}

void PdfPreviewService::preview(QWidget *, const QString &title, const QMarginsF &marginsMm,
                                const std::function<void(QPrinter &)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePdfPrinter(printer, m_path, title, marginsMm);
    // Paints once, directly into the file, with no dialog; `parent` is not used.
    paint(printer);
    ++m_count;
    m_title = title;
    m_marginsMm = marginsMm;
}

int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    // The negative lookahead counts "/Type /Page" but not "/Type /Pages". The file is read as
    // Latin-1 so that each byte becomes exactly one character.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = pageObject.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace lm::print
