/*
 * Shows license.htm in a browser inside a three by three grid whose outer eight cells are border
 * pictures, and prints it on request. The constructor builds the widgets, takes their texts from
 * languageChange and calls init last, because loading the page needs the finished browser.
 * Printing works on a clone of the browser's document and goes to the shared printer, with both
 * buttons off until it ends. The widgets hang below the dialog as Qt children, so the destructor
 * frees nothing itself.
 */
#include "vxlicenseviewerbase.h"

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "vximages.h"
#include "vxmainwidget.h"
#include "vxprinter.h"
#include "vxtextbrowser.h"

namespace {

// Width of the picture border around the document.
constexpr int kBorder = 24;

// The picture stretches to the size the grid gives the label. The explicit minimum of 1 by 1
// replaces the label's own size demand, so a large picture cannot hold its cell open.
QLabel *borderPiece(QWidget *parent, const char *name, const QString &picture)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(loadPixmap(picture));
    label->setScaledContents(true);
    label->setMinimumSize(1, 1);
    return label;
}

// Null when the main widget is missing or is not a QMainWindow, so callers test the result before
// they show or clear a message.
QStatusBar *mainStatusBar()
{
    auto *window = qobject_cast<QMainWindow *>(mainWidget());
    return window ? window->statusBar() : nullptr;
}

} // namespace

vxLicenseViewerBase::vxLicenseViewerBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxLicenseViewerBase") : name);
    setModal(modal);
    QFont dialogFont = font();
    dialogFont.setFamily(QStringLiteral("Verdana"));
    setFont(dialogFont);
    setSizeGripEnabled(true);

    imageFrame = new QFrame(this);
    imageFrame->setObjectName(QStringLiteral("imageFrame"));
    imageFrame->setFrameShape(QFrame::NoFrame);
    pixmapLabel1 = borderPiece(imageFrame, "pixmapLabel1", QStringLiteral("tl.png"));
    pixmapLabel2 = borderPiece(imageFrame, "pixmapLabel2", QStringLiteral("tm.png"));
    pixmapLabel3 = borderPiece(imageFrame, "pixmapLabel3", QStringLiteral("tr.png"));
    pixmapLabel4 = borderPiece(imageFrame, "pixmapLabel4", QStringLiteral("cl.png"));
    pixmapLabel8 = borderPiece(imageFrame, "pixmapLabel8", QStringLiteral("cr.png"));
    pixmapLabel5 = borderPiece(imageFrame, "pixmapLabel5", QStringLiteral("bl.png"));
    pixmapLabel6 = borderPiece(imageFrame, "pixmapLabel6", QStringLiteral("bm.png"));
    pixmapLabel7 = borderPiece(imageFrame, "pixmapLabel7", QStringLiteral("br.png"));
    // Corners are fixed both ways. The top and bottom edges fix only their height and the side
    // edges only their width, so they stretch along the document as the dialog grows.
    for (QLabel *corner : { pixmapLabel1, pixmapLabel3, pixmapLabel5, pixmapLabel7 })
        corner->setFixedSize(kBorder, kBorder);
    for (QLabel *edge : { pixmapLabel2, pixmapLabel6 })
        edge->setFixedHeight(kBorder);
    for (QLabel *edge : { pixmapLabel4, pixmapLabel8 })
        edge->setFixedWidth(kBorder);

    documentFrame = new QFrame(imageFrame);
    documentFrame->setObjectName(QStringLiteral("documentFrame"));
    documentFrame->setFrameShape(QFrame::NoFrame);
    licenseBrowser = new vxTextBrowser(documentFrame);
    licenseBrowser->setObjectName(QStringLiteral("licenseBrowser"));
    licenseBrowser->setFrameShape(QFrame::NoFrame);
    // A clicked link must not replace the agreement in the browser.
    licenseBrowser->setOpenLinks(false);
    auto *documentLayout = new QVBoxLayout(documentFrame);
    documentLayout->setContentsMargins(0, 0, 0, 0);
    documentLayout->addWidget(licenseBrowser);

    auto *grid = new QGridLayout(imageFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(pixmapLabel1, 0, 0);
    grid->addWidget(pixmapLabel2, 0, 1);
    grid->addWidget(pixmapLabel3, 0, 2);
    grid->addWidget(pixmapLabel4, 1, 0);
    grid->addWidget(documentFrame, 1, 1);
    grid->addWidget(pixmapLabel8, 1, 2);
    grid->addWidget(pixmapLabel5, 2, 0);
    grid->addWidget(pixmapLabel6, 2, 1);
    grid->addWidget(pixmapLabel7, 2, 2);
    // The middle row and column alone take extra space, so it goes to the document while the
    // border stays 24 pixels wide.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    line2 = new QFrame(this);
    line2->setObjectName(QStringLiteral("line2"));
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Plain);
    QPalette linePalette = line2->palette();
    // A plain line is drawn in the WindowText colour, which is why this role sets the line's
    // colour.
    linePalette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    line2->setPalette(linePalette);

    printButton = new QPushButton(this);
    printButton->setObjectName(QStringLiteral("printButton"));
    printButton->setAutoDefault(false);
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(8);
    layout->addWidget(imageFrame, 1);
    layout->addWidget(line2);
    layout->addLayout(buttons);

    // The texts come before the sizing, since they affect the minimum size. A hint of 700 by 300
    // would give 700 by 572.
    languageChange();
    resize(QSize(668, 572).expandedTo(minimumSizeHint()));

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(printButton, &QPushButton::clicked, this, &vxLicenseViewerBase::printLicenseClicked);

    init();
}

vxLicenseViewerBase::~vxLicenseViewerBase() = default;

QStringList vxLicenseViewerBase::searchPaths()
{
    // The agreement is installed beside the program; the working folder is
    // where the first release looked, and stays the second place.
    return { QCoreApplication::applicationDirPath(), QStringLiteral(".") };
}

void vxLicenseViewerBase::init()
{
    // The paths must be set first, because the relative name of the page is looked up in them.
    licenseBrowser->setSearchPaths(searchPaths());
    licenseBrowser->setSource(QUrl(QStringLiteral("license.htm")));
}

void vxLicenseViewerBase::printLicenseClicked()
{
    // These three changes are undone at the end on each path: no printer, a cancelled dialog or a
    // finished print.
    printButton->setEnabled(false);
    closeButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    if (sharedPrinter) {
        QPrintDialog dialog(sharedPrinter, this);
        if (dialog.exec() == QDialog::Accepted) {
            if (QStatusBar *bar = mainStatusBar())
                bar->showMessage(tr("Printing End-User License Agreement..."));
            // Lets the message appear before the printing occupies this thread. The disabled Print
            // button keeps a click handled here from starting a second run.
            QCoreApplication::processEvents();
            // A copy, so the paging leaves the shown document as it is; its
            // parent document gives it pictures as the view has them.
            const std::unique_ptr<QTextDocument> document(
                licenseBrowser->document()->clone(licenseBrowser->document()));
            // Text without a font of its own prints in the application's font, not in the dialog's
            // Verdana.
            document->setDefaultFont(QApplication::font());
            printRichText(sharedPrinter, document.get());
        }
    }

    QApplication::restoreOverrideCursor();
    printButton->setEnabled(true);
    closeButton->setEnabled(true);
    if (QStatusBar *bar = mainStatusBar())
        bar->clearMessage();
}

// When the constructor calls this, a subclass's override is not reached yet.
void vxLicenseViewerBase::languageChange()
{
    setWindowTitle(tr("Corvelle End-User License Agreement"));
    printButton->setText(tr("&Print"));
    closeButton->setText(tr("&Close"));
}
