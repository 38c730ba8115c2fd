#pragma once

#include <QMarginsF>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace lm::print {

// Shows a print preview of what `paint` prints. Through a service, so that tests can render
// to a PDF file instead of opening the modal dialog.
class PreviewService
{
public:
    virtual ~PreviewService() = default;
    // The printer starts on A4 with these margins (millimetres); `paint` prints every page.
    virtual void preview(QWidget *parent, const QString &title, const QMarginsF &marginsMm,
                         const std::function<void(QPrinter &)> &paint) = 0;
};

PreviewService &previewService();
// Installs a service (nullptr: Qt's preview dialog again); returns the previous one.
PreviewService *setPreviewService(PreviewService *service);

// A preview that writes each request to a PDF file and remembers it; for tests.
class PdfPreviewService : public PreviewService
{
public:
    explicit PdfPreviewService(QString path) : m_path(std::move(path)) {}
    void preview(QWidget *parent, const QString &title, const QMarginsF &marginsMm,
                 const std::function<void(QPrinter &)> &paint) override;

    QString path() const { return m_path; }
    int previewCount() const { return m_count; }
    QString lastTitle() const { return m_title; }
    QMarginsF lastMarginsMm() const { return m_marginsMm; }

private:
    QString m_path;
    int m_count = 0;
    QString m_title;
    QMarginsF m_marginsMm;
};

// Sets a printer up to write a PDF file on A4 with these margins (millimetres).
void preparePdfPrinter(QPrinter &printer, const QString &path, const QString &title,
                       const QMarginsF &marginsMm);

// Number of pages of a PDF file that Qt wrote (counts its page objects); -1 when unreadable.
int pdfPageCount(const QString &path);

} // namespace lm::print
